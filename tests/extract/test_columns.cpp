// The column rules: which column a sequence number names, and the market marks of a code.
#include "extractfixture.h"

#include <vector>

namespace lumenra::extract {
namespace {

using collect::CollectionState;
using collect::RuleRecord;

TEST(ColumnChoiceTest, RangeCheckedBeforeConversionWithBankersRounding)
{
    struct Row {
        const char *what;
        QString text;
        ColumnChoice::Kind kind;
        qsizetype column;
    };
    const std::vector<Row> rows = {
        {"plain", QStringLiteral("2"), ColumnChoice::Column, 2},
        {"leading blanks and text after", QStringLiteral(" 3abc"), ColumnChoice::Column, 3},
        {"none is 0", QStringLiteral("x"), ColumnChoice::Column, 0},
        {"half to even down", QStringLiteral("2.5"), ColumnChoice::Column, 2},
        {"half to even up", QStringLiteral("3.5"), ColumnChoice::Column, 4},
        {"above the highest", QStringLiteral("6"), ColumnChoice::AboveHighest, 0},
        {"fraction above the highest", QStringLiteral("5.2"), ColumnChoice::AboveHighest, 0},
        {"too large for an integer", QStringLiteral("99999999999999999999"), ColumnChoice::AboveHighest, 0},
        {"negative", QStringLiteral("-1"), ColumnChoice::Negative, 0},
        {"small negative", QStringLiteral("-0.4"), ColumnChoice::Negative, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const ColumnChoice c = ChooseColumn(row.text, 5);
        EXPECT_EQ(c.kind, row.kind);
        if (row.kind == ColumnChoice::Column) {
            EXPECT_EQ(c.column, row.column);
        }
    }
}

// "sh", "sz", ".", "SH" and "SZ" are removed one after the other, each from the text
// the removal before it left: what a removal joins is not looked at again.
TEST(MarketMarksTest, RemovedInTurnFromWhatTheLastRemovalLeft)
{
    const struct {
        const char *text, *result;
    } rows[] = {
        {"600000", "600000"},         {"shsh600000", "600000"},  {"sshh600000", "sh600000"},
        {"s.h600000", "sh600000"},    {"SHsh600000.SZ", "600000"}, {"sz.SH", ""},
        {"SsHh", "SsHh"},             {"a.b..c", "abc"},         {"SSHH", "SH"},
        {"浦发.sh", "浦发"},          {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(StripMarketMarks(QString::fromUtf8(row.text)).toStdString(), row.result) << row.text;
}

}  // namespace
}  // namespace lumenra::extract
