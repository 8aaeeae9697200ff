// The sequence test of one list item: its columns, picker, and the code, time, value and
// string it gives.
#include "extractfixture.h"

#include <vector>

namespace lumenra::extract {
namespace {

using collect::CollectionState;
using collect::RuleRecord;

TEST_F(ExtractTest, SequenceTestCodeColumn)
{
    write(QStringLiteral("stock.dat"), QStringLiteral("[名称]\r\n浦发银行=sh600000\r\n长名=12345\r\n"));
    struct Row {
        const char *what;
        QString column;
        QString code;
    };
    const std::vector<Row> rows = {
        {"sh prefix", QStringLiteral("sh600000"), QStringLiteral("600000")},
        {"suffix with a point", QStringLiteral("600000.SH"), QStringLiteral("600000")},
        {"upper-case prefix", QStringLiteral("SZ000001"), QStringLiteral("000001")},
        {"name in stock.dat", QStringLiteral("浦发银行"), QStringLiteral("600000")},
        {"name with a stored code of five digits stays decoded", QStringLiteral("长名"), QStringLiteral("长名")},
        {"name not found stays decoded", QStringLiteral("无此股"), QStringLiteral("无此股")},
        {"tagged code is cleaned", QStringLiteral("<b>600519</b>"), QStringLiteral("600519")},
        {"code after a name", QStringLiteral("茅台600519"), QStringLiteral("600519")},
        {"escaped name", QStringLiteral("\\u6d66\\u53d1\\u94f6\\u884c"), QStringLiteral("600000")},
    };
    rule.codeIndex = QStringLiteral("1");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        test(QStringLiteral("head") + CRLF + QStringLiteral("x|") + row.column + QStringLiteral("|2"));
        EXPECT_EQ(display.codeResult, row.code);
    }
}

TEST_F(ExtractTest, SequenceTestTimeColumn)
{
    struct Row {
        const char *what;
        QString column;
        QString fixed;
        QString time;
    };
    const std::vector<Row> rows = {
        {"seconds", QStringLiteral("1567987200"), {}, QStringLiteral("20190909")},
        {"milliseconds", QStringLiteral("1567987200123"), {}, QStringLiteral("20190909")},
        {"quoted seconds in brackets", QStringLiteral("[\"1567987200\"]"), {}, QStringLiteral("20190909")},
        {"date number stays", QStringLiteral("20190909"), {}, QStringLiteral("20190909")},
        {"date and time", QStringLiteral("2019-09-09 15:30:00"), {}, QStringLiteral("20190909")},
        {"slashed date", QStringLiteral("2019/9/9"), {}, QStringLiteral("20190909")},
        {"date with text after", QStringLiteral("2019-09-09星期一"), {}, QStringLiteral("20190909")},
        {"threshold itself stays", QStringLiteral("946659661"), {}, QStringLiteral("946659661")},
        {"text is cut to ten", QStringLiteral("abcdefghijklm"), {}, QStringLiteral("abcdefghij")},
        {"fixed today", QStringLiteral("1567987200"), QStringLiteral("[当日]"), QStringLiteral("20190910")},
        {"fixed text", QStringLiteral("1567987200"), QStringLiteral("20180102"), QStringLiteral("20180102")},
        {"fixed date variable", QStringLiteral("x"), QStringLiteral("【时间2】"), QStringLiteral("20190910")},
    };
    rule.timeIndex = QStringLiteral("2");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        rule.fixedTime = row.fixed;
        test(QStringLiteral("head") + CRLF + QStringLiteral("x|600000|") + row.column + QStringLiteral("|1"));
        EXPECT_EQ(display.timeResult, row.time);
    }
}

TEST_F(ExtractTest, SequenceTestValueColumnKeepsOneLeadingMinus)
{
    struct Row {
        const char *what;
        QString column;
        QString valueList;
        QString value;
    };
    const std::vector<Row> rows = {
        {"negative with thousands", QStringLiteral("-1,234.50"), {}, QStringLiteral("-1234.5")},
        {"blank before the minus", QStringLiteral("  -3.2%"), {}, QStringLiteral("-3.2")},
        {"placeholder", QStringLiteral("--"), {}, QStringLiteral("0")},
        {"minus not before a digit", QStringLiteral("-.5"), {}, QStringLiteral("0.5")},
        {"inner minus dropped", QStringLiteral("12-3"), {}, QStringLiteral("123")},
        {"double minus", QStringLiteral("--5"), {}, QStringLiteral("5")},
        {"currency and unit", QStringLiteral("¥1,234.5元"), {}, QStringLiteral("1234.5")},
        {"tag cuts first", QStringLiteral("<b>12.5</b>"), {}, QStringLiteral("0")},
        {"value list replaces", QStringLiteral("12万"), QStringLiteral("万{h}0000"), QStringLiteral("120000")},
    };
    rule.valueIndex = QStringLiteral("3");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        rule.valueFilter = row.valueList;
        test(QStringLiteral("head") + CRLF + QStringLiteral("x|600000|20190909|") + row.column);
        EXPECT_EQ(display.valueResult, row.value);
    }
    rule.valueIndex.clear();
    test(QStringLiteral("head") + CRLF + QStringLiteral("x|600000|20190909|5"));
    EXPECT_EQ(display.valueResult, QStringLiteral("0.00"));
    rule.valueIndex = QStringLiteral("4");
    test(QStringLiteral("head") + CRLF + QStringLiteral("x|600000|20190909|5"));
    EXPECT_EQ(display.valueResult, QStringLiteral("0.00"));
}

TEST_F(ExtractTest, SequenceTestColumnListAndPicker)
{
    rule.finalReplace = QStringLiteral("b{h}B");
    test(QStringLiteral("head") + CRLF + QStringLiteral(" <i>b</i> |x\ty"));
    EXPECT_EQ(state.testResult, QStringLiteral("[0] <i>b</i>  [1]x\ty "));
    // One entry per column, as the column gives it.
    EXPECT_EQ(display.picker, (QStringList{QStringLiteral("为空"), QStringLiteral("0|B"), QStringLiteral("1|xy")}));
    rule.finalFilter = QStringLiteral("<i>b</i>|B");
    test(QStringLiteral("head") + CRLF + QStringLiteral(" <i>b</i> |x\ty"));
    EXPECT_EQ(display.picker, (QStringList{QStringLiteral("为空"), QStringLiteral("0|<i>b</i>"), QStringLiteral("1|xy")}))
        << "a column that cleans to nothing shows its text";
    EXPECT_EQ(display.listStatus.text, QStringLiteral("列表分隔符设置成功"));
    EXPECT_EQ(display.dataStatus.text, QStringLiteral("数据分隔符设置成功"));
}

TEST_F(ExtractTest, SequenceTestStringAndCombination)
{
    const QString source = QStringLiteral("head") + CRLF + QStringLiteral("600000|浦发银行|12.3|利好 |1567987200");
    struct Row {
        const char *what;
        QString stringIndex, combination, upload;
        QString result;
    };
    const std::vector<Row> rows = {
        {"one column, trailing blanks removed", QStringLiteral("3"), {}, {}, QStringLiteral("利好")},
        {"two columns joined", QStringLiteral("1,3"), {}, {}, QStringLiteral("浦发银行利好")},
        {"entries above the highest skipped", QStringLiteral("9,1"), {}, {}, QStringLiteral("浦发银行")},
        {"combination appended", QStringLiteral("3"), QStringLiteral("[1]/(2)"), {}, QStringLiteral("利好浦发银行/12.30")},
        {"column token without a column removed", {}, QStringLiteral("a[7]b"), {}, QStringLiteral("ab")},
        {"own results and a calculation", {}, QStringLiteral("[d]:[s]:{2*3}"), {}, QStringLiteral("600000:12.3:6")},
        {"time of day and short date", {}, QStringLiteral("【4】 {4}"), {}, QStringLiteral("08:00 190909")},
        {"time token of a short number removed", {}, QStringLiteral("x【2】y"), {}, QStringLiteral("xy")},
        {"upload mode: computed, not appended", QStringLiteral("1"), QStringLiteral("[1]"), QStringLiteral("1"),
         QStringLiteral("浦发银行")},
        {"upload value 2 is not the upload mode here", QStringLiteral("1"), QStringLiteral("-[3]"), QStringLiteral("2"),
         QStringLiteral("浦发银行-利好")},
    };
    rule.codeIndex = QStringLiteral("0");
    rule.valueIndex = QStringLiteral("2");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        setUpload(row.upload);
        rule.stringIndex = row.stringIndex;
        rule.combination = row.combination;
        test(source);
        EXPECT_EQ(display.stringResult, row.result);
    }
}

TEST_F(ExtractTest, NextPastTheLastItemKeepsResults)
{
    rule.codeIndex = QStringLiteral("0");
    rule.valueIndex = QStringLiteral("1");
    state.currentSource = QStringLiteral("head\r\n600000|1.5\r\n600001|2.5");
    display.testRow = 1;
    NextSequenceTest(rule, state, context, display);
    EXPECT_EQ(display.codeResult, QStringLiteral("600001"));
    EXPECT_EQ(display.valueResult, QStringLiteral("2.5"));
    const QStringList picker = display.picker;
    NextSequenceTest(rule, state, context, display);
    EXPECT_EQ(display.testRow, 3);
    EXPECT_EQ(state.testResult, QStringLiteral("序号测试结果"));
    EXPECT_EQ(display.codeResult, QStringLiteral("600001"));
    EXPECT_EQ(display.picker, picker);
}

TEST_F(ExtractTest, NegativeColumnLeavesTheResultUnchanged)
{
    rule.codeIndex = QStringLiteral("0");
    rule.valueIndex = QStringLiteral("1");
    test(QStringLiteral("head\r\n600000|1.5"));
    rule.valueIndex = QStringLiteral("-1");
    rule.codeIndex = QStringLiteral("-2");
    test(QStringLiteral("head\r\n600001|2.5"));
    EXPECT_EQ(display.valueResult, QStringLiteral("1.5"));
    EXPECT_EQ(display.codeResult, QStringLiteral("600000"));
}

}  // namespace
}  // namespace lumenra::extract
