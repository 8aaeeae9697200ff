// The sequence-number boxes of the extraction panel by name and by rule field.
#include "extract/display.h"

namespace lumenra::extract {

// The picker keeps this name as its tag and FieldByName turns it back into a field, so each name
// must stay unique.
QString FieldName(SequenceField field)
{
    switch (field) {
    case SequenceField::Code:
        return QStringLiteral("代码序号");
    case SequenceField::Time:
        return QStringLiteral("时间序号");
    case SequenceField::String:
        return QStringLiteral("字符串序号");
    case SequenceField::Value:
        return QStringLiteral("数值序号");
    }
    return {};
}

std::optional<SequenceField> FieldByName(const QString &name)
{
    // A new field must be added to this list as well, or its name is not found.
    for (SequenceField f : {SequenceField::Code, SequenceField::Time, SequenceField::String, SequenceField::Value})
        if (FieldName(f) == name)
            return f;
    return std::nullopt;
}

// The reference points into the rule, so writing through it changes the rule.
QString &FieldText(collect::RuleRecord &rule, SequenceField field)
{
    switch (field) {
    case SequenceField::Code:
        return rule.codeIndex;
    case SequenceField::Time:
        return rule.timeIndex;
    case SequenceField::String:
        return rule.stringIndex;
    case SequenceField::Value:
        // Value shares the final return, which gives every path a reference.
        break;
    }
    return rule.valueIndex;
}

const QString &FieldText(const collect::RuleRecord &rule, SequenceField field)
{
    // The cast only reuses the switch above, which writes nothing.
    return FieldText(const_cast<collect::RuleRecord &>(rule), field);
}

}  // namespace lumenra::extract
