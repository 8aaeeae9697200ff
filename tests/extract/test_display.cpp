// The sequence-number boxes of the extraction panel by name and by rule field.
#include "extract/display.h"

#include <gtest/gtest.h>

namespace lumenra::extract {
namespace {

// Name lookup, reverse lookup and field access must agree for each box, since the picker finds its
// box by name alone. A mix-up would write a column number into another field of the rule.
TEST(SequenceFieldTest, NamesAndRuleFieldsBelongTogether)
{
    const struct {
        SequenceField field;
        const char16_t *name;
        // A pointer to member lets the row name the expected field independently of FieldText.
        QString collect::RuleRecord::*text;
    } rows[] = {
        {SequenceField::Code, u"代码序号", &collect::RuleRecord::codeIndex},
        {SequenceField::Time, u"时间序号", &collect::RuleRecord::timeIndex},
        {SequenceField::String, u"字符串序号", &collect::RuleRecord::stringIndex},
        {SequenceField::Value, u"数值序号", &collect::RuleRecord::valueIndex},
    };
    for (const auto &row : rows) {
        const QString name = QString::fromUtf16(row.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(FieldName(row.field), name);
        EXPECT_EQ(FieldByName(name), row.field);
        collect::RuleRecord rule;
        FieldText(rule, row.field) = QStringLiteral("7");
        EXPECT_EQ(rule.*row.text, QStringLiteral("7")) << "the box writes its own field";
        const collect::RuleRecord &shown = rule;
        // Comparing addresses shows that the const overload refers to the rule's own field and not
        // to a copy or another field with equal text.
        EXPECT_EQ(&FieldText(shown, row.field), &(rule.*row.text));
    }
    // Unknown and empty names give no value, so callers must test the result before using it.
    EXPECT_EQ(FieldByName(QStringLiteral("Text4")), std::nullopt);
    EXPECT_EQ(FieldByName(QString()), std::nullopt);
}

}  // namespace
}  // namespace lumenra::extract
