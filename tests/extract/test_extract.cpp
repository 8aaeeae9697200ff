// Separator checks, the sequence test and the test import on small sources.
#include "extract/extraction.h"

#include "../common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace lumenra::extract {
namespace {

using collect::CollectionState;
using collect::RuleRecord;

const QString CRLF = QStringLiteral("\r\n");

QDateTime FixedNow() { return QDateTime(QDate(2019, 9, 10), QTime(9, 30, 0), QTimeZone::utc()); }

class ExtractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        context.programDir = dir_.path() + u'/';
        context.clock = [] { return FixedNow(); };
        rule.listSeparator = CRLF;
        rule.dataSeparator = QStringLiteral("|");
        state.dataSource = QStringLiteral("D:\\数据\\测试.txt");
        state.dataKind = QStringLiteral("序列");
    }

    void write(const QString &name, const QString &text)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lumenra::testing::Gbk(text));
    }
    void setUpload(const QString &value) { write(QStringLiteral("odl.ini"), QStringLiteral("[自动化]\r\n上传=") + value + CRLF); }

    // Sets the source and tests list item 1.
    void test(const QString &source, int item = 1)
    {
        state.currentSource = source;
        SequenceTest(item, rule, state, context, display);
    }

    QTemporaryDir dir_;
    ExtractContext context;
    RuleRecord rule;
    CollectionState state;
    ExtractionDisplay display;
};

// ---- checks A and B ----

TEST_F(ExtractTest, SeparatorChecksReportCountsColoursAndPicker)
{
    const QString source = QStringLiteral("a|b") + CRLF + QStringLiteral("c|d |e") + CRLF + QStringLiteral("f");
    CheckListSeparator(rule, source, display);
    EXPECT_EQ(display.listStatus, (StatusLabel{QStringLiteral("列表分隔符设置成功"), StatusColour::Black}));
    EXPECT_EQ(display.listCount, QStringLiteral("(2)"));
    EXPECT_EQ(CheckDataSeparator(rule, source, display).code(), ErrorCode::None);
    EXPECT_EQ(display.dataStatus, (StatusLabel{QStringLiteral("数据分隔符设置成功"), StatusColour::Black}));
    EXPECT_EQ(display.maxIndex, QStringLiteral("(2)"));
    EXPECT_EQ(display.picker, (QStringList{QStringLiteral("为空"), QStringLiteral("0|c"), QStringLiteral("1|d"),
                                           QStringLiteral("2|e")}));
    EXPECT_EQ(ColourValue(StatusColour::DarkRed), 0xC00000u);
    EXPECT_EQ(ColourValue(StatusColour::Black), 0u);
}

TEST_F(ExtractTest, SeparatorCheckFailures)
{
    struct Row {
        const char *what;
        QString source, list, data;
        StatusLabel listStatus;
        QString listCount;
        ErrorCode outcome;
        QString dataText;  // empty: left at its initial text
        QString maxIndex;
    };
    const StatusLabel initialList = ExtractionDisplay().listStatus;
    const QString initialData = ExtractionDisplay().dataStatus.text;
    const std::vector<Row> rows = {
        {"no list separator in the source", QStringLiteral("a|b c|d"), CRLF, QStringLiteral("|"),
         {QStringLiteral("列表分隔符设置错误"), StatusColour::DarkRed}, QStringLiteral("(0)"), ErrorCode::NotFound,
         initialData, QStringLiteral("(0)")},
        {"list item 1 without the data separator", QStringLiteral("a|b\r\nc\r\nd|e"), CRLF, QStringLiteral("|"),
         {QStringLiteral("列表分隔符设置成功"), StatusColour::Black}, QStringLiteral("(2)"), ErrorCode::None,
         QStringLiteral("数据分隔符设置错误"), QStringLiteral("(0)")},
        {"empty data separator", QStringLiteral("a|b\r\nc|d"), CRLF, QString(),
         {QStringLiteral("列表分隔符设置成功"), StatusColour::Black}, QStringLiteral("(1)"), ErrorCode::None,
         QStringLiteral("请设置数据分隔符"), QStringLiteral("(0)")},
        {"empty list separator: no list item 1", QStringLiteral("a|b\r\nc|d"), QString(), QStringLiteral("|"),
         initialList, QStringLiteral("(0)"), ErrorCode::BadFormat, initialData, QStringLiteral("(0)")},
        {"empty source", QString(), CRLF, QStringLiteral("|"), {QStringLiteral("列表分隔符设置错误"), StatusColour::DarkRed},
         QStringLiteral("(0)"), ErrorCode::NotFound, initialData, QStringLiteral("(0)")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ExtractionDisplay d;
        rule.listSeparator = row.list;
        rule.dataSeparator = row.data;
        CheckListSeparator(rule, row.source, d);
        EXPECT_EQ(d.listStatus, row.listStatus);
        EXPECT_EQ(d.listCount, row.listCount);
        const Status checked = CheckDataSeparator(rule, row.source, d);
        EXPECT_EQ(checked.code(), row.outcome);
        if (checked.IsBadFormat()) {
            EXPECT_EQ(checked.detail(), kDataSeparatorFailure) << "the text the window shows";
        }
        EXPECT_EQ(d.dataStatus.text, row.dataText);
        if (row.dataText != initialData) {
            EXPECT_EQ(d.dataStatus.colour, StatusColour::DarkRed);
        }
        EXPECT_EQ(d.maxIndex, row.maxIndex);
    }
}

// ---- checks C, D and the picker ----

TEST_F(ExtractTest, SequenceNumberChecks)
{
    const QString source = QStringLiteral("a|b") + CRLF + QStringLiteral("c|d|e") + CRLF + QStringLiteral("f");
    struct Row {
        const char *what;
        SequenceField field;
        QString text;
        bool hint;
        QString hintText;
        bool tested;
    };
    const std::vector<Row> rows = {
        {"code within range", SequenceField::Code, QStringLiteral("2"), false, {}, true},
        {"code above the highest", SequenceField::Code, QStringLiteral("3"), true, QStringLiteral("代码序号当前最多设置2"), false},
        {"code far too large for an integer", SequenceField::Code, QStringLiteral("1e300"), true,
         QStringLiteral("代码序号当前最多设置2"), false},
        {"time not numeric", SequenceField::Time, QStringLiteral("x1"), true, QStringLiteral("时间序号只能使用数字"), false},
        {"value not numeric", SequenceField::Value, QStringLiteral("1a"), true, QStringLiteral("数值序号只能使用数字"), false},
        {"string not numeric is column 0", SequenceField::String, QStringLiteral("x1"), false, {}, true},
        {"empty box passes", SequenceField::Value, QString(), false, {}, true},
        {"string list ends with an entry in range", SequenceField::String, QStringLiteral("9,1"), false, {}, true},
        {"string list ends with an entry out of range", SequenceField::String, QStringLiteral("1,9"), true,
         QStringLiteral("字符串序号当前最多设置2"), true},
        {"string box emptied runs nothing", SequenceField::String, QString(), true, QStringLiteral("old"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        RuleRecord r = rule;
        FieldText(r, row.field) = row.text;
        CollectionState s = state;
        s.currentSource = source;
        s.testResult = QStringLiteral("untouched");
        ExtractionDisplay d;
        d.hintVisible = true;  // a hint left over from an earlier edit
        d.hint = QStringLiteral("old");
        CheckSequenceNumber(row.field, r, s, context, d);
        EXPECT_EQ(d.hintVisible, row.hint);
        if (row.hint) {
            EXPECT_EQ(d.hint, row.hintText);
        }
        EXPECT_EQ(s.testResult != QStringLiteral("untouched"), row.tested);
        if (row.tested) {
            EXPECT_EQ(s.testResult, QStringLiteral("[0]c [1]d [2]e "));
        }
    }
}

TEST_F(ExtractTest, SequenceCheckWithoutSeparatorsInTheSourceIsSilent)
{
    state.currentSource = QStringLiteral("a|b c|d");
    rule.codeIndex = QStringLiteral("7");
    CheckSequenceNumber(SequenceField::Code, rule, state, context, display);
    EXPECT_FALSE(display.hintVisible);
    EXPECT_TRUE(state.testResult.isEmpty());

    state.currentSource = QStringLiteral("a|b\r\nc\r\nd|e");
    CheckSequenceNumber(SequenceField::Code, rule, state, context, display);
    EXPECT_EQ(display.dataStatus.text, QStringLiteral("数据分隔符设置错误"));
    EXPECT_TRUE(state.testResult.isEmpty());
}

TEST_F(ExtractTest, PickerWritesTheChosenColumn)
{
    OpenPicker(SequenceField::Time, display);
    EXPECT_TRUE(display.pickerVisible);
    EXPECT_EQ(display.pickerTag, QStringLiteral("时间序号"));
    std::optional<PickerWrite> w = ChoosePickerEntry(QStringLiteral("3|2019-09-09"), display);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->field, SequenceField::Time);
    EXPECT_EQ(w->text, QStringLiteral("3"));
    EXPECT_FALSE(display.pickerVisible);

    OpenPicker(SequenceField::Code, display);
    w = ChoosePickerEntry(QStringLiteral("为空"), display);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->field, SequenceField::Code);
    EXPECT_TRUE(w->text.isEmpty());

    display.pickerTag = QStringLiteral("Text4");
    EXPECT_FALSE(ChoosePickerEntry(QStringLiteral("1|x"), display));
}

// ---- column numbers ----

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

// ---- sequence test ----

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

// ---- test import ----

class TestImportTest : public ExtractTest {
protected:
    struct Host : TestImportHost {
        void showMessage(const QString &text) override { messages.append(text); }
        void logFailureLine(const QString &line) override { log.append(line); }
        bool itemDone(const QStringList &records) override
        {
            ++items;
            (void)records;
            return stopAfter < 0 || items < stopAfter;
        }
        QStringList messages, log;
        int items = 0;
        int stopAfter = -1;
    };

    // The code of the import's status; the last status is kept for its detail.
    ErrorCode run(const QString &source)
    {
        state.currentSource = source;
        last = TestImport(rule, state, items, context, display, host);
        return last.code();
    }

    store::DataItemList items;
    Host host;
    Status last;
};

TEST_F(TestImportTest, SeriesLines)
{
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex = QStringLiteral("1");
    rule.valueIndex = QStringLiteral("2");
    const QString source = QStringLiteral("代码|日期|数值\r\n") + QStringLiteral("600000|2019-09-09|12.5\r\n") +
                           QStringLiteral("sz000001|1567987200|1,234\r\n") +
                           QStringLiteral("<td>600001</td>|20190909|1\r\n") + QStringLiteral("600002|19000101|1\r\n") +
                           QStringLiteral("header without separator\r\n") + QStringLiteral("600003|20190910|-3.5|x\r\n") +
                           QStringLiteral("600000|2019-09-09|12.5");
    ASSERT_EQ(run(source), ErrorCode::None);
    EXPECT_EQ(display.records,
              // 1,234 is read with its thousands separator, as the sequence test shows it.
              (QStringList{QStringLiteral("600000|20190909,12.5|"), QStringLiteral("000001|20190909,1234|"),
                           QStringLiteral("600003|20190910,-3.5|"), QStringLiteral("600000|20190909,12.5|")}));
    EXPECT_EQ(display.countCaption, QStringLiteral("4共计条数"));
    EXPECT_EQ(display.testRow, 1);
    EXPECT_EQ(host.items, 8);
    EXPECT_TRUE(host.messages.isEmpty());
    // Results of the last item.
    EXPECT_EQ(display.codeResult, QStringLiteral("600000"));
    EXPECT_EQ(display.valueResult, QStringLiteral("12.5"));
}

TEST_F(TestImportTest, ACodeThatWouldBreakItsLineIsNoCode)
{
    // Six characters with a leading number, but a line break or a "|" among them.
    rule.dataSeparator = QStringLiteral(",");
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex = QStringLiteral("1");
    rule.valueIndex = QStringLiteral("2");
    ASSERT_EQ(run(QStringLiteral("h\r\n600\r00,2019-09-09,1\r\n910|-2,2019-09-09,2\r\n600000,2019-09-09,3")),
              ErrorCode::None);
    EXPECT_EQ(display.records, QStringList{QStringLiteral("600000|20190909,3|")});
}

TEST_F(TestImportTest, FilterAndFinalListsStopAtTheirLimits)
{
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex = QStringLiteral("1");
    rule.valueIndex = QStringLiteral("2");
    // Each entry matches the whole text once and writes it eight times: the seventh would
    // build some 46 million characters. One match per entry keeps the matching time far
    // below its own limit, also in slow (sanitizer) builds.
    rule.filter = QStringLiteral("[\\s\\S]+{h}$&$&$&$&$&$&$&$&|[\\s\\S]+{h}$&$&$&$&$&$&$&$&|[\\s\\S]+{h}$&$&$&$&$&$&$&$&|"
                                 "[\\s\\S]+{h}$&$&$&$&$&$&$&$&|[\\s\\S]+{h}$&$&$&$&$&$&$&$&|[\\s\\S]+{h}$&$&$&$&$&$&$&$&|"
                                 "[\\s\\S]+{h}$&$&$&$&$&$&$&$&|[\\s\\S]+{h}$&$&$&$&$&$&$&$&");
    EXPECT_EQ(run(QStringLiteral("h\r\n600000|2019-09-09|1")), ErrorCode::OutOfRange);
    EXPECT_TRUE(display.records.isEmpty());
    EXPECT_TRUE(state.currentSource.isEmpty()) << "no page is left to take records from";
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("过滤结果超过 32 MB，已停止：第 "))) << host.messages[0].toStdString();
}

TEST_F(TestImportTest, SeriesWithoutTimeBuildsNothing)
{
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex.clear();
    rule.valueIndex = QStringLiteral("2");
    rule.fixedTime = QStringLiteral("[当日]");  // not used by the test import
    ASSERT_EQ(run(QStringLiteral("h\r\n600000|2019-09-09|12.5")), ErrorCode::None);
    EXPECT_TRUE(display.records.isEmpty());
    EXPECT_EQ(display.countCaption, QStringLiteral("0共计条数"));
}

TEST_F(TestImportTest, StringLines)
{
    state.dataKind = QStringLiteral("字符串");
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex = QStringLiteral("1");
    rule.stringIndex = QStringLiteral("2");
    rule.valueIndex = QStringLiteral("3");
    items.items = {{QStringLiteral("利好消息"), 99, QStringLiteral("0")}, {QStringLiteral("其他"), 7, QStringLiteral("0")}};
    items.selected = 0;
    const QString source = QStringLiteral("h\r\n600000|20190909|利好 |12.5\r\n000001|20190909|平|x\r\n") +
                           QStringLiteral("500000|2019-09-09|中性|1,234\r\n600001|||3");
    ASSERT_EQ(run(source), ErrorCode::None);
    EXPECT_EQ(display.records, (QStringList{QStringLiteral("1|600000|99|20190909利好|12.500"),
                                            QStringLiteral("0|000001|99|20190909平|0.000"),
                                            QStringLiteral("0|500000|99|20190909中性|1234.000")}));

    // Another entry selected: its number; no entries at all: no string records.
    items.selected = 1;
    ASSERT_EQ(run(source), ErrorCode::None);
    ASSERT_FALSE(display.records.isEmpty());
    EXPECT_EQ(display.records.first(), QStringLiteral("1|600000|7|20190909利好|12.500"));
    items.items.clear();
    items.selected = -1;
    ASSERT_EQ(run(source), ErrorCode::None);
    EXPECT_TRUE(display.records.isEmpty());
    EXPECT_EQ(display.countCaption, QStringLiteral("0共计条数"));
}

TEST_F(TestImportTest, FinalReplacementFillsAnEmptyStringColumn)
{
    // "^$" matches the empty column, so the placeholder is the string and the item
    // gives a line even without a time.
    state.dataKind = QStringLiteral("字符串");
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex.clear();
    rule.stringIndex = QStringLiteral("1");
    rule.valueIndex = QStringLiteral("2");
    rule.finalReplace = QStringLiteral("^${h}无");
    items.items = {{QStringLiteral("公告"), 5, QStringLiteral("0")}};
    items.selected = 0;
    ASSERT_EQ(run(QStringLiteral("h\r\n600000||1\r\n000001|利好|2")), ErrorCode::None);
    EXPECT_EQ(display.records,
              (QStringList{QStringLiteral("1|600000|5|无|1.000"), QStringLiteral("0|000001|5|利好|2.000")}));
}

TEST_F(TestImportTest, RefusalsShowTheMessageAndLogTheSource)
{
    struct Row {
        const char *what;
        QString list, data, code, upload;
        QString message;
    };
    const std::vector<Row> rows = {
        {"no list separator", {}, QStringLiteral("|"), QStringLiteral("1"), {}, QStringLiteral("请设置列表分隔符")},
        {"no data separator", CRLF, {}, QStringLiteral("1"), {}, QStringLiteral("请设置数据分隔符")},
        {"no code number", CRLF, QStringLiteral("|"), {}, {}, QStringLiteral("请设置代码序号")},
        {"no code number, upload 0", CRLF, QStringLiteral("|"), {}, QStringLiteral("0"), QStringLiteral("请设置代码序号")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        setUpload(row.upload);
        host = Host();
        display.records = {QStringLiteral("earlier")};
        rule.listSeparator = row.list;
        rule.dataSeparator = row.data;
        rule.codeIndex = row.code;
        EXPECT_EQ(run(QStringLiteral("h\r\n600000|1|2")), ErrorCode::NotConfigured);
        EXPECT_EQ(host.messages, QStringList{row.message});
        EXPECT_EQ(last.detail(), row.message) << "the status carries the message shown";
        ASSERT_EQ(host.log.size(), 1);
        EXPECT_TRUE(host.log.first().endsWith(QStringLiteral(" 导入失败 D:\\数据\\测试.txt"))) << host.log.first().toStdString();
        EXPECT_EQ(display.records, QStringList{QStringLiteral("earlier")});
    }
}

TEST_F(TestImportTest, NoTaskDoesNothing)
{
    state.dataSource.clear();
    rule.listSeparator.clear();
    display.records = {QStringLiteral("earlier")};
    EXPECT_EQ(run(QStringLiteral("h\r\n600000|1|2")), ErrorCode::NotFound);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(display.records, QStringList{QStringLiteral("earlier")});
    EXPECT_EQ(display.testRow, 1);
}

TEST_F(TestImportTest, UploadModeWithoutCodeNumberBuildsNothing)
{
    setUpload(QStringLiteral("2"));
    rule.codeIndex.clear();
    rule.timeIndex = QStringLiteral("1");
    EXPECT_EQ(run(QStringLiteral("h\r\n600000|20190909|2")), ErrorCode::None);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(display.records.isEmpty());
}

TEST_F(TestImportTest, CutsFiltersAndRewritesTheCodeNumber)
{
    rule.codeIndex = QStringLiteral("01");
    rule.timeIndex = QStringLiteral("2");
    rule.valueIndex = QStringLiteral("3");
    rule.startMarker = QStringLiteral("<table>");
    rule.endMarker = QStringLiteral("</table>");
    rule.filter = QStringLiteral("<tr>|</tr>");
    rule.preStart = QStringLiteral("[");
    rule.preEnd = QStringLiteral("]");
    state.preSource = QStringLiteral("token [abc] rest");
    const QString source = QStringLiteral("600009|x|20190101|1\r\n<table>\r\n<tr>x|600000|20190909|1.25</tr>\r\n"
                                          "</table>\r\n600001|x|20190909|2");
    ASSERT_EQ(run(source), ErrorCode::None);
    EXPECT_EQ(rule.codeIndex, QStringLiteral("1"));
    EXPECT_EQ(state.preValue, QStringLiteral("abc"));
    EXPECT_EQ(state.currentSource, QStringLiteral("\r\nx|600000|20190909|1.25\r\n"));
    EXPECT_EQ(state.sourceView, state.currentSource);
    EXPECT_EQ(display.records, QStringList{QStringLiteral("600000|20190909,1.25|")});
}

TEST_F(TestImportTest, StopsWhenTheHostSaysSo)
{
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex = QStringLiteral("1");
    rule.valueIndex = QStringLiteral("2");
    host.stopAfter = 2;
    EXPECT_EQ(run(QStringLiteral("h\r\n600000|20190909|1\r\n600001|20190909|2\r\n600002|20190909|3")),
              ErrorCode::Cancelled);
    EXPECT_EQ(display.records, QStringList{QStringLiteral("600000|20190909,1|")});
}

}  // namespace
}  // namespace lumenra::extract
