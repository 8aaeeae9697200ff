// Unrelated-series imports.
#include "store_fixture.h"

#include "store/importers.h"

#include <QDate>

#include <map>

using namespace lumenra;
using namespace lumenra::store;
using namespace lumenra::store::testing;

namespace {

// Covers the import of date and value lines, separated by a TAB, into a stored series file ending
// in .oth. A test may first write a stored series, then calls run(), which hands the text to the
// importer as an input file and returns its outcome. The results are read back from two places:
// the bytes of the .oth file, which show the record order, and the messages collected in host. New
// records come first with the last line leading, followed by stored records whose times the input
// did not repeat.
class UnrelatedImportTest : public StoreTest {
protected:
    QString othPath(const QString &name) const { return selfData() + name + QStringLiteral(".oth"); }
    ImportOutcome run(const QString &name, const QString &content)
    {
        return 无关序列导入(root, name, input(name + QStringLiteral(".txt"), content), host);
    }
};

}  // namespace

TEST_F(UnrelatedImportTest, WorkedExampleNewEntriesLastLineFirst)
{
    // 2019-09-10 is stored as 9.9 and imported as 1.6, so it counts as replaced, while 2019-09-09
    // counts as new. The record of 2019-09-08 is not in the input and stays at the end.
    WriteBytes(othPath(QStringLiteral("情绪")), SeriesBytes({{k0908, 1.0f}, {k0910, 9.9f}}));
    const auto r = run(QStringLiteral("情绪"), QStringLiteral("2019-09-09\t1.5\r\n2019-09-10\t1.6"));
    EXPECT_EQ(r.kind, ImportOutcome::Kind::Imported);
    EXPECT_EQ(ReadBytes(othPath(QStringLiteral("情绪"))),
              SeriesBytes({{k0910, 1.6f}, {k0909, 1.5f}, {k0908, 1.0f}}));
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 3);
    // The count is 1 although two lines are imported: it follows the line breaks, and the last
    // line has none.
    EXPECT_EQ(t[0], QStringLiteral(" 开始导入【无关序列】数据名：情绪\t条数：1"));
    EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 导入成功【无关序列】数据名：情绪\t耗时：")));
    EXPECT_EQ(t[2], QStringLiteral(" 写入：新增1条，替换1条，文件1个"));
    EXPECT_EQ(host.text[int(Bar::File)], QStringLiteral("完成100%"));
}

TEST_F(UnrelatedImportTest, OrderDuplicatesAndStoredRecordsAfterNewOnes)
{
    // Stored records whose times are not repeated follow in their stored order, whatever
    // their times; the same date twice gives two records, the later line first.
    WriteBytes(othPath(QStringLiteral("o")), SeriesBytes({{k0910 + 86400, 4.0f}, {0, 1.0f}, {k0908, 3.0f}, {k0909, 7.0f}}));
    run(QStringLiteral("o"), QStringLiteral("2019-09-09\t1\r\n2019-09-10\t2\r\n2019-09-09\t5\r\n"));
    // The stored 7.0 gives way to the two new records of 2019-09-09. The stored record with time 0
    // is not carried over, although no input line repeats its time.
    EXPECT_EQ(ReadBytes(othPath(QStringLiteral("o"))),
              SeriesBytes({{k0909, 5.0f}, {k0910, 2.0f}, {k0909, 1.0f}, {k0910 + 86400, 4.0f}, {k0908, 3.0f}}));
}

TEST_F(UnrelatedImportTest, NoTabAnywhereStoresNothingAndIsAWarning)
{
    const auto r = run(QStringLiteral("t"), QStringLiteral("日期 数值\r\n2019-09-09 1\r\n"));
    EXPECT_EQ(r.kind, ImportOutcome::Kind::NothingToImport);
    // An import without a usable line must not leave an empty .oth file behind.
    EXPECT_FALSE(Exists(othPath(QStringLiteral("t"))));
    const QString w = QStringLiteral("【无关序列】");
    const QString why = QStringLiteral("没有用制表符（TAB）分隔的字段");
    // The first line, without TAB and digits, is a title: no data line.
    EXPECT_EQ(host.texts(), (QStringList{StartText(w, QStringLiteral("t"), 2),
                                         WarningText(w, QStringLiteral("t"), NothingStoredDetail(1)),
                                         WarningText(w, QStringLiteral("t"),
                                                     QStringLiteral("跳过1行未导入（") + why +
                                                         QStringLiteral("1行），第2行：") + why + QStringLiteral("：2019-09-09 1"))}));
}

TEST_F(UnrelatedImportTest, DateOverflowFailsAndLeavesTheFileAlone)
{
    const QByteArray before = SeriesBytes({{k0908, 3.0f}});
    WriteBytes(othPath(QStringLiteral("f")), before);
    const auto r = run(QStringLiteral("f"), QStringLiteral("2019-09-09\t1\r\n2039-01-01\t2\r\n"));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(ReadBytes(othPath(QStringLiteral("f"))), before);
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[1], QStringLiteral(" 导入失败【无关序列】数据名：f\t第2行：日期超出范围：2039-01-01"));
}

TEST_F(UnrelatedImportTest, SelfDataFolderIsCreated)
{
    // Must come before run(), so that the import finds no folder to write into.
    QDir(ToFsPath(root)).removeRecursively();
    run(QStringLiteral("新"), QStringLiteral("2019-09-09\t1\r\n"));
    EXPECT_EQ(ReadBytes(othPath(QStringLiteral("新"))), SeriesBytes({{k0909, 1.0f}}));
}

TEST_F(UnrelatedImportTest, AFirstLineThatIsAHeaderIsSkippedAndNoted)
{
    const QString word = QStringLiteral("【无关序列】");
    struct Row {
        const char *what;
        QString first;  // the first line; the second is 2019-09-09<TAB>1.5
        // Whether the first line counts as a header, which takes both a text that is no date and a
        // value without a number.
        bool header;
        // Records stored from both lines; the second line always gives one.
        size_t records;
    };
    const Row rows[] = {
        {"date and value names", QStringLiteral("日期\t数值"), true, 1},
        {"a value with a number is data", QStringLiteral("日期\t2"), false, 2},
        {"a valid date is data (its value, no number, is refused)", QStringLiteral("2019-09-10\t数值"), false, 1},
        {"a zero is a number", QStringLiteral("日期\t0"), false, 2},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // One host serves all rows, so messages of earlier rows would spoil the count below.
        host.lines.clear();
        // A new name for each row (u0, u1 and so on) keeps the records of one row from being
        // merged into the next.
        const QString name = QStringLiteral("u%1").arg(n++);
        EXPECT_EQ(run(name, row.first + QStringLiteral("\r\n2019-09-09\t1.5\r\n")).kind, ImportOutcome::Kind::Imported);
        const auto recs = SeriesOf(ReadBytes(othPath(name)));
        ASSERT_EQ(recs.size(), row.records);
        // The second line leads because the last line is stored first.
        EXPECT_EQ(recs[0], (SeriesRecord{k0909, 1.5f}));
        const QStringList t = host.texts();
        if (row.header) {
            ASSERT_EQ(t.size(), 4);
            EXPECT_EQ(t[3], WarningText(word, name, HeaderSkippedDetail()));
        } else {
            EXPECT_FALSE(t.contains(WarningText(word, name, HeaderSkippedDetail())));
        }
    }
}

TEST_F(UnrelatedImportTest, LeftoverTemporaryFileIsRemoved)
{
    // The input below has no TAB and so no record to store; the leftover must go even when no new
    // file takes its place.
    WriteBytes(TempPathFor(othPath(QStringLiteral("l"))), QByteArray(800, 'k'));
    run(QStringLiteral("l"), QStringLiteral("无换行"));
    EXPECT_FALSE(Exists(TempPathFor(othPath(QStringLiteral("l")))));
}
