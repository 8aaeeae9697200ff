// The test import: the record lines of a whole source, its refusals, limits and stops.
#include "extractfixture.h"

#include <functional>
#include <optional>
#include <vector>

namespace lumenra::extract {
namespace {

using collect::CollectionState;
using collect::RuleRecord;

// A test fills the inherited rule and state, calls run(), then reads display, host and last. The
// import receives these objects themselves, so a run may change them: the cut test finds its rule
// and its source rewritten afterwards.
class TestImportTest : public ExtractTest {
protected:
    // Stands in for the window: it keeps the messages and log lines and counts the calls. Three
    // switches steer a run: stopAfter ends it after that many items, gone answers as a closed
    // window would, and meanwhile changes things just before the work is done.
    struct Host : TestImportHost {
        void showMessage(const QString &text) override { messages.append(text); }
        void logFailureLine(const QString &line) override { log.append(line); }
        bool itemDone(const QStringList &records) override
        {
            ++items;
            (void)records;
            // The call is counted before the comparison, so stopAfter = 2 lets the first item pass
            // and answers false on the second. A negative value lets the run go to its end.
            return stopAfter < 0 || items < stopAfter;
        }
        // The cut and filter after meanwhile (the window events that a caller lets
        // through while it waits for the work).
        std::optional<Result<QString>> prepare(const std::function<Result<QString>()> &work) override
        {
            // Counted before the check of gone, so a test can see that the import asked even when
            // the work was not run.
            ++prepared;
            // An empty optional means that the work was never run, which differs from a Result
            // that carries an error. The import ends with Cancelled on it.
            if (gone)
                return std::nullopt;
            // This has to run before work(): only then does a change to the rule or the source
            // fall between the start of the import and its cut and filter.
            if (meanwhile)
                meanwhile();
            return work();
        }
        QStringList messages, log;
        int items = 0;
        int stopAfter = -1;
        int prepared = 0;
        bool gone = false;
        std::function<void()> meanwhile;
    };

    // The code of the import's status; the last status is kept for its detail.
    ErrorCode run(const QString &source)
    {
        // Set anew for each run, because a run leaves the cut and filtered text in currentSource,
        // or nothing after a failed filter. That is why one test can call run() repeatedly with
        // the same source.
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
    // Of eight items four give a record. The heading, the code wrapped in td tags, the date in
    // 1900 and the line without a separator give none. The "sz" before 000001 is dropped, and
    // 1567987200, seconds since 1970, becomes 20190909. The repeated 600000 line is kept as a
    // second record.
    EXPECT_EQ(display.records,
              // 1,234 is read with its thousands separator, as the sequence test shows it.
              (QStringList{QStringLiteral("600000|20190909,12.5|"), QStringLiteral("000001|20190909,1234|"),
                           QStringLiteral("600003|20190910,-3.5|"), QStringLiteral("600000|20190909,12.5|")}));
    EXPECT_EQ(display.countCaption, QStringLiteral("4共计条数"));
    EXPECT_EQ(display.testRow, 1);
    // The host is asked after items without a record too, so this is the number of items and not
    // the 4 of the caption.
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
    // The comma as data separator leaves "910|-2" whole in its column, and the lone CR is no list
    // separator, so "600\r00" stays one column as well. Both are six characters long and would
    // pass a check of length alone, yet in a record the "|" ends the code.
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
    // The source has 22 characters. Six entries make 22 × 8^6 = 5,767,168 of them, and the seventh
    // would make 46,137,344, which is past the 32 MB named in the message.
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
    // The run still counts as a success and writes its caption, so a test import without records
    // shows 0 rather than an error.
    EXPECT_EQ(display.countCaption, QStringLiteral("0共计条数"));
}

TEST_F(TestImportTest, StringLines)
{
    // This kind switches the record layout: a leading 1 or 0, the code, the number of the selected
    // entry, time and string joined, and the value with three decimals. The leading field is 1 for
    // 600000 and 0 for 000001 and 500000.
    state.dataKind = QStringLiteral("字符串");
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex = QStringLiteral("1");
    rule.stringIndex = QStringLiteral("2");
    rule.valueIndex = QStringLiteral("3");
    items.items = {{QStringLiteral("利好消息"), 99, QStringLiteral("0")}, {QStringLiteral("其他"), 7, QStringLiteral("0")}};
    items.selected = 0;
    const QString source = QStringLiteral("h\r\n600000|20190909|利好 |12.5\r\n000001|20190909|平|x\r\n") +
                           QStringLiteral("500000|2019-09-09|中性|1,234\r\n600001|||3");
    // Traced by item: "利好 " loses its trailing blank, the value "x" becomes 0.000, and "1,234"
    // becomes 1234.000. The last item, 600001, has neither a time nor a string and gives no
    // record.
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
    // With the list empty no index is valid, so the selection goes to -1 along with it.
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
    // {h} parts the pattern from its replacement. The empty column of 600000 matches "^$" and
    // becomes 无, while 利好 does not match and stays. With no time index, the joined field holds the
    // string alone.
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
    // Each row lacks one setting and expects the message for it. The last row shows that upload
    // "0" still needs a code number; upload "2" does not, as a later test shows.
    const std::vector<Row> rows = {
        {"no list separator", {}, QStringLiteral("|"), QStringLiteral("1"), {}, QStringLiteral("请设置列表分隔符")},
        {"no data separator", CRLF, {}, QStringLiteral("1"), {}, QStringLiteral("请设置数据分隔符")},
        {"no code number", CRLF, QStringLiteral("|"), {}, {}, QStringLiteral("请设置代码序号")},
        {"no code number, upload 0", CRLF, QStringLiteral("|"), {}, QStringLiteral("0"), QStringLiteral("请设置代码序号")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        setUpload(row.upload);
        // A fresh host for each row, since the messages and the log are compared whole and would
        // otherwise pile up.
        host = Host();
        // Seeded so that a refusal can be seen to leave the earlier records on display.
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
    // A second reason to refuse. NotFound without a message shows that the missing task is noticed
    // before the separators are checked; otherwise the result would be NotConfigured.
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
    // Upload "2" gets past the check for a code number, but no item then has a code, so the run
    // succeeds with nothing built.
    EXPECT_EQ(run(QStringLiteral("h\r\n600000|20190909|2")), ErrorCode::None);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(display.records.isEmpty());
}

TEST_F(TestImportTest, CutsFiltersAndRewritesTheCodeNumber)
{
    // The leading zero is there to be removed: the run writes the number back into the rule as
    // "1".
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
    // The cut drops 600009 before the start marker and 600001 after the end marker. The filter
    // entries have no {h} part and simply delete their matches. Column 0 of the remaining row is
    // "x", so index 1 finds 600000.
    ASSERT_EQ(run(source), ErrorCode::None);
    EXPECT_EQ(rule.codeIndex, QStringLiteral("1"));
    EXPECT_EQ(state.preValue, QStringLiteral("abc"));
    EXPECT_EQ(state.currentSource, QStringLiteral("\r\nx|600000|20190909|1.25\r\n"));
    EXPECT_EQ(state.sourceView, state.currentSource);
    EXPECT_EQ(display.records, QStringList{QStringLiteral("600000|20190909,1.25|")});
}

// The host may cut and filter aside while window events run: the work reads the rule as
// it was at the start; a source loaded meanwhile ends the import and stays; a window gone
// meanwhile ends it with nothing touched.
TEST_F(TestImportTest, TheCutAndFilterAsideSeeTheRuleAsItWasAndANewerSourceWins)
{
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex = QStringLiteral("1");
    rule.valueIndex = QStringLiteral("2");
    rule.startMarker = QStringLiteral("<t>");
    rule.filter = QStringLiteral("x");
    const QString source = QStringLiteral("junk<t>h\r\n600000|20190909|1x\r\n600001|20190909|2");
    const QString newer = QStringLiteral("newer source");
    struct Row {
        const char *what;
        std::function<void()> meanwhile;
        bool gone;
        ErrorCode result;
        QString sourceAfter;
        QStringList records;
    };
    // In the first row the edit would leave "1x" and a marker that is not in the text. The
    // expected records come from the old values: "junk" is cut at "<t>", and "1x" loses its x.
    const Row rows[] = {
        {"the rule edited meanwhile", [&] { rule.filter.clear(); rule.startMarker = QStringLiteral("none"); }, false,
         ErrorCode::None, QStringLiteral("h\r\n600000|20190909|1\r\n600001|20190909|2"),
         {QStringLiteral("600000|20190909,1|"), QStringLiteral("600001|20190909,2|")}},
        {"another source loaded meanwhile", [&] { state.currentSource = newer; }, false, ErrorCode::Cancelled, newer, {}},
        {"the window gone", nullptr, true, ErrorCode::Cancelled, source, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Restored on each pass, because the first row's meanwhile changes both fields of the
        // shared rule.
        rule.startMarker = QStringLiteral("<t>");
        rule.filter = QStringLiteral("x");
        state = collect::CollectionState{};
        // The new state has no task, and without one the import would end with NotFound before it
        // reached prepare().
        state.dataSource = QStringLiteral("行情.txt");
        state.dataKind = QStringLiteral("序列");
        state.sourceView = QStringLiteral("shown before");
        host = Host{};
        display = ExtractionDisplay{};
        host.meanwhile = row.meanwhile;
        host.gone = row.gone;
        EXPECT_EQ(run(source), row.result);
        EXPECT_EQ(host.prepared, 1);
        EXPECT_EQ(state.currentSource, row.sourceAfter);
        EXPECT_EQ(display.records, row.records);
        // A cancelled run must leave the shown text alone; a completed one replaces it with the
        // cut and filtered source.
        if (row.result == ErrorCode::Cancelled) {
            EXPECT_EQ(state.sourceView, QStringLiteral("shown before"));
        }
    }
}

TEST_F(TestImportTest, StopsWhenTheHostSaysSo)
{
    rule.codeIndex = QStringLiteral("0");
    rule.timeIndex = QStringLiteral("1");
    rule.valueIndex = QStringLiteral("2");
    // The heading is the first item and 600000 the second, so the stop comes right after the first
    // record. That record stays on display although the run reports Cancelled.
    host.stopAfter = 2;
    EXPECT_EQ(run(QStringLiteral("h\r\n600000|20190909|1\r\n600001|20190909|2\r\n600002|20190909|3")),
              ErrorCode::Cancelled);
    EXPECT_EQ(display.records, QStringList{QStringLiteral("600000|20190909,1|")});
}

}  // namespace
}  // namespace lumenra::extract
