// The run over the three lists.
#include "store_fixture.h"

#include "store/importrun.h"
#include "store/listentry.h"

using namespace lumenra;
using namespace lumenra::store;
using namespace lumenra::store::testing;

namespace {

// Runs imports over lists of small real files and checks them from outside, by the log lines,
// message boxes, bars and store files they leave behind. The helpers write input whose content
// suits one list each, a test puts the resulting entries into a RunLists, and RunImport works
// through them with the host and the shared state. The counts of done, failed and missing files
// add up in that state, which is new for each test because gtest builds a fresh fixture object.
// The last tests end a run early and call the string pass on its own.
class ImportRunTest : public StoreTest {
protected:
    // The data name comes from the file name up to its first dot, so 数据.2019.txt is imported as
    // 数据.
    ListEntry entry(const QString &fileName, const QString &content) { return ListEntry::ForFile(input(fileName, content)); }
    // One line with one code gives one record in one stock file, which is where 新增1条 and 股票文件1个 in
    // the expected log come from.
    ListEntry seriesFile(const QString &name) { return entry(name, QStringLiteral("SH600000\t2019-09-09\t1\r\n")); }
    ListEntry stringFile(const QString &name) { return entry(name, QStringLiteral("SH600000\t浦发\r\n")); }
    ListEntry unrelatedFile(const QString &name) { return entry(name, QStringLiteral("2019-09-09\t1\r\n")); }

    // The words of each line that say what happened, in order.
    QStringList events() const
    {
        QStringList out;
        // Cutting at the first TAB drops the line count and the elapsed time. The time differs
        // from run to run and could not be compared.
        for (const QString &t : host.texts())
            out << t.section(QLatin1Char('\t'), 0, 0).trimmed();
        return out;
    }
    RunState state;
};

}  // namespace

// The lists are filled in the reverse of the expected order, so the order in the log can only come
// from the run itself.
TEST_F(ImportRunTest, PassesRunInFixedOrderAndEndWithTheSummary)
{
    RunLists lists;
    lists.unrelated << unrelatedFile(QStringLiteral("u1.txt"));
    lists.strings << stringFile(QStringLiteral("s1.txt"));
    lists.series << seriesFile(QStringLiteral("数据.2019.txt")) << seriesFile(QStringLiteral("r2"));
    // The test sets the maximum of the overall bar before the run, here to the number of files in
    // the three lists.
    host.range(Bar::Overall).setMax(4);
    // A line left from an earlier run has to be gone afterwards. It would otherwise stand first in
    // events().
    host.lines << QStringLiteral("old line");

    EXPECT_EQ(RunImport(lists, host, state), RunResult::Finished);
    EXPECT_EQ(host.clears, 1);
    EXPECT_EQ(host.dialogCloses, 1);
    // Each file adds three lines: started, succeeded, written. The last element is taken from the
    // log itself, so this comparison only fixes that one more line follows; its wording is matched
    // separately below.
    EXPECT_EQ(events(), (QStringList{
                            QStringLiteral("开始导入【序列】数据名：数据"), QStringLiteral("导入成功【序列】数据名：数据"),
                            QStringLiteral("写入：新增1条，替换0条，股票文件1个"),
                            QStringLiteral("开始导入【序列】数据名：r2"), QStringLiteral("导入成功【序列】数据名：r2"),
                            QStringLiteral("写入：新增1条，替换0条，股票文件1个"),
                            QStringLiteral("开始导入【字符串】数据名：s1"), QStringLiteral("导入成功【字符串】数据名：s1"),
                            QStringLiteral("写入：新增1条，替换0条，文件1个"),
                            QStringLiteral("开始导入【无关序列】数据名：u1"), QStringLiteral("导入成功【无关序列】数据名：u1"),
                            QStringLiteral("写入：新增1条，替换0条，文件1个"),
                            host.texts().last().trimmed(),
                        }))
        << host.texts().join(u'\n').toStdString();
    // The pattern ends right after 秒, so with no failed and no missing file the summary must not
    // mention either.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ 所有文件导入完成，导入4个文件,共计耗时\\d+(\\.\\d+)?秒$"))
                    .match(host.texts().last())
                    .hasMatch());
    // A related series gets a folder with one file per code, while a string or unrelated file
    // becomes a single store file.
    EXPECT_TRUE(Exists(selfData() + QStringLiteral("数据\\SH600000.Dat")));
    EXPECT_TRUE(Exists(selfData() + QStringLiteral("s1.str")));
    EXPECT_TRUE(Exists(selfData() + QStringLiteral("u1.oth")));

    // The related-series pass shows the file about to start, the later passes how many are done.
    EXPECT_EQ(host.overallTexts, (QStringList{QStringLiteral("共计需要更新文件 1/4 个"), QStringLiteral("共计需要更新文件 2/4 个"),
                                              QStringLiteral("共计需要更新文件 3/4 个"), QStringLiteral("共计需要更新文件 4/4 个")}));
    EXPECT_EQ(host.barValue(Bar::Overall), 4);
    EXPECT_EQ(state.counter, 4);
    // Two entries for four files: only the related-series files are reported as started, numbered
    // from 0. The ASSERT keeps the index below in range.
    ASSERT_EQ(host.started.size(), 2u);
    EXPECT_EQ(host.started[1].first, 1);
}

// With nothing to do the run returns before it clears the log, so the user keeps the lines of the
// last run.
TEST_F(ImportRunTest, AllListsEmptyOnlyShowsTheMessage)
{
    host.lines << QStringLiteral("kept");
    EXPECT_EQ(RunImport({}, host, state), RunResult::NothingToDo);
    ASSERT_EQ(host.msgs.shown.size(), 1u);
    EXPECT_EQ(host.msgs.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(host.msgs.shown[0].text, QStringLiteral("没有数据可以更新"));
    EXPECT_EQ(host.lines, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(host.clears, 0);
}

// Five files: two missing, one failing, two good. Counter, failed and missing are kept apart, and
// the counter includes the bad ones.
TEST_F(ImportRunTest, MissingAndFailedFilesAreCountedAndNamedInTheSummary)
{
    RunLists lists;
    // The file is never created. The entry is built by hand because the helpers would write it.
    const QString gone = tmp.path() + QStringLiteral("/gone.txt");
    lists.series << ListEntry{QStringLiteral("gone"), gone} << seriesFile(QStringLiteral("ok.txt"));
    lists.strings << ListEntry{QStringLiteral("s"), tmp.path() + QStringLiteral("/nostring.txt")};
    // A failing unrelated file does not end its pass: the next one is imported.
    lists.unrelated << entry(QStringLiteral("bad.txt"), QStringLiteral("2039-01-01\t1\r\n")) << unrelatedFile(QStringLiteral("u2.txt"));
    host.range(Bar::Overall).setMax(5);

    RunImport(lists, host, state);
    const QStringList t = host.texts();
    // The missing file is the first of the series list, so its line opens the log, with no start
    // line before it.
    EXPECT_EQ(t[0], QStringLiteral(" 文件不存在 ") + DisplayPath(gone));
    EXPECT_TRUE(t.contains(QStringLiteral(" 文件不存在 ") + DisplayPath(tmp.path() + QStringLiteral("/nostring.txt"))));
    EXPECT_TRUE(Exists(selfData() + QStringLiteral("u2.oth")));
    EXPECT_EQ(state.counter, 5);
    // The failure is bad.txt: 2039-01-01 lies beyond January 2038, where a signed 32-bit count of
    // seconds ends.
    EXPECT_EQ(state.failed, 1);
    EXPECT_EQ(state.missing, 2);
    // The 5 in the summary counts the files dealt with, not the successes; the failed and missing
    // ones are named after it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ 所有文件导入完成，导入5个文件,共计耗时[0-9.]+秒，其中导入失败1个，文件不存在2个$"))
                    .match(t.last())
                    .hasMatch())
        << t.last().toStdString();
}

TEST_F(ImportRunTest, OnlyStringFiles)
{
    RunLists lists;
    lists.strings << stringFile(QStringLiteral("a.txt")) << stringFile(QStringLiteral("b.txt"));
    host.range(Bar::Overall).setMax(2);
    RunImport(lists, host, state);
    // The log is cleared even when the series list, which would run first, is empty.
    EXPECT_EQ(host.clears, 1);
    EXPECT_TRUE(host.started.empty());
    EXPECT_TRUE(host.texts().last().startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件,共计耗时")));
}

TEST_F(ImportRunTest, StopRequestEndsAfterTheFileUnderWay)
{
    class StoppingHost : public RecordingHost {
    public:
        // Turns true as soon as the first series file is reported as started, so the request
        // arrives while a.txt is still under way.
        bool stopRequested() const override { return !started.empty(); }
    } stopping;
    // This host stands in for the fixture's one and needs the same root, or the checks below would
    // look in another place.
    stopping.root = root;
    RunLists lists;
    lists.series << seriesFile(QStringLiteral("a.txt")) << seriesFile(QStringLiteral("b.txt"));
    EXPECT_EQ(RunImport(lists, stopping, state), RunResult::Stopped);
    EXPECT_TRUE(Exists(selfData() + QStringLiteral("a\\SH600000.Dat")));
    // Not even the folder for b may exist, which shows that the second file was not begun.
    EXPECT_FALSE(Exists(selfData() + QStringLiteral("b")));
    EXPECT_EQ(stopping.started.size(), 1u);
}

TEST_F(ImportRunTest, LoneStringPassCarriesTheCounterOn)
{
    // Three files count as done already. The pass takes the total, 4, as an argument and goes on
    // from the counter, so its single file is shown as 4/4.
    state.counter = 3;
    host.lines << QStringLiteral("kept");
    RunStringPass({stringFile(QStringLiteral("c.txt"))}, 4, host, state);
    EXPECT_EQ(state.counter, 4);
    // Unlike a full run, the lone pass leaves the lines already in the log alone.
    EXPECT_EQ(host.lines.first(), QStringLiteral("kept"));
    EXPECT_EQ(host.overallTexts, QStringList{QStringLiteral("共计需要更新文件 4/4 个")});
}
