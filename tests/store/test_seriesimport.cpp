// Related-series imports.
#include "store_fixture.h"

#include "store/importers.h"

#include <QDate>

#include <map>

using namespace lumenra;
using namespace lumenra::store;
using namespace lumenra::store::testing;

namespace {

// Runs the series importer on small text files and compares the store files, the log and the
// progress it leaves behind. A test may first seed old records with WriteBytes at datPath, then
// calls run and reads the same paths back. The inherited host records what the importer reports.
// Its lines pile up over runs, so the tests that call run in a loop clear host.lines and take a
// new data name for each case; otherwise earlier lines and stored records would mix into the next
// case.
class SeriesImportTest : public StoreTest {
protected:
    // Gives the path in the store's own form, with backslashes, so a direct Qt call needs ToFsPath
    // around it. The code is the bare number and SeriesFileName picks the market from it: 1 gives
    // SZ000001.Dat, 600000 gives SH600000.Dat.
    QString datPath(const QString &name, int code) const
    {
        return selfData() + name + QLatin1Char('\\') + SeriesFileName(code);
    }
    // The data name also serves as the name of the input file. A second run under the same name
    // merges into what the first one stored.
    ImportOutcome run(const QString &name, const QString &content)
    {
        return 序列导入(root, name, input(name + QStringLiteral(".txt"), content), host);
    }
};

}  // namespace

TEST_F(SeriesImportTest, WorkedExampleMergesAndSorts)
{
    // The stored records are out of time order, k0910 before k0908. The bytes expected below are
    // ascending, so the merge has to sort old and new records together.
    WriteBytes(datPath(QStringLiteral("市盈率"), 600000), SeriesBytes({{k0910, 9.9f}, {k0908, 1.0f}}));
    const auto r = run(QStringLiteral("市盈率"), QStringLiteral("SH600000\t2019-09-09\t5.5\r\n"
                                                               "SZ000001\t2019-09-09\t7\r\n"
                                                               "SH600000\t2019-09-10\t5.6"));
    EXPECT_EQ(r.kind, ImportOutcome::Kind::Imported);
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("市盈率"), 1)), SeriesBytes({{k0909, 7.0f}}));
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("市盈率"), 600000)),
              SeriesBytes({{k0908, 1.0f}, {k0909, 5.5f}, {k0910, 5.6f}}));

    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 3);
    // The text has three lines but two line breaks, and the count in the start line is that of the
    // breaks.
    EXPECT_EQ(t[0], QStringLiteral(" 开始导入【序列】数据名：市盈率\t条数：2"));
    // The elapsed time differs from run to run, so a pattern stands in for it. The pattern still
    // requires the last decimal to be non-zero: 2.5秒 matches, 2.50秒 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ 导入成功【序列】数据名：市盈率\t耗时：\\d+(\\.\\d*[1-9])?秒$"))
                    .match(t[1])
                    .hasMatch())
        << t[1].toStdString();
    // 2019-09-10 of SH600000 replaces the stored value; the others are new.
    EXPECT_EQ(t[2], QStringLiteral(" 写入：新增2条，替换1条，股票文件2个"));
    EXPECT_EQ(r.newRecords, 2);
    EXPECT_EQ(r.replacedRecords, 1);
    EXPECT_EQ(r.filesWritten, 2);
    EXPECT_EQ(r.skippedLines, 0);
    EXPECT_EQ(host.text[int(Bar::File)], QStringLiteral("完成100%"));
    EXPECT_EQ(host.barMax(Bar::File), 999999);
    EXPECT_EQ(host.barValue(Bar::File), 999999);
    // Events are let through at piece 0 (and every 100th piece).
    EXPECT_GE(host.events, 1);
    // Index 0 holds the value set at the start and index 1 the report for piece 0, which is 0
    // again.
    EXPECT_EQ(host.fileValues.at(1), 0);
}

TEST_F(SeriesImportTest, EveryLineEndEndsALineAndALastLineWithoutOneIsRead)
{
    struct Row {
        const char *what;
        QString content;
        qsizetype lines;  // 条数
    };
    // The expected count is the number of line breaks, not of lines read. The row without a break
    // announces 0 although its record is stored, and the lone CR row announces 1 for two lines.
    const Row rows[] = {
        {"one line without a line break", QStringLiteral("SH600000\t2019-09-09\t5.5"), 0},
        {"LF", QStringLiteral("SH600000\t2019-09-09\t5.5\nSZ000001\t2019-09-09\t1\n"), 2},
        {"lone CR", QStringLiteral("SH600000\t2019-09-09\t5.5\rSZ000001\t2019-09-09\t1"), 1},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        host.lines.clear();
        const QString name = QStringLiteral("行尾%1").arg(n++);
        const auto r = run(name, row.content);
        EXPECT_EQ(r.kind, ImportOutcome::Kind::Imported);
        EXPECT_EQ(ReadBytes(datPath(name, 600000)), SeriesBytes({{k0909, 5.5f}}));
        ASSERT_EQ(host.texts().size(), 3);
        EXPECT_EQ(host.texts()[0], StartText(QStringLiteral("【序列】"), name, row.lines));
    }
}

// The number alone decides the file, whatever prefix was typed: SH000001 and SZ000001 both land in
// SZ000001.Dat, where their two dates merge. A market has to be given all the same, as a prefix or
// a suffix. Without one, the first two digits would be taken for the prefix, and 300750 would turn
// into 0750. Such lines are skipped and the import goes on.
TEST_F(SeriesImportTest, MarketFollowsFromTheNumberAndCodesWithoutPrefixAreRefused)
{
    const auto r = run(QStringLiteral("d"), QStringLiteral("代码\t日期\t值\r\n"  // header: noted, not written
                                                           "SH000001\t2019-09-09\t1\r\n"
                                                           "SZ000001\t2019-09-10\t2\r\n"
                                                           "300750\t2019-09-09\t3\r\n"
                                                           "600000\t2019-09-09\t4\r\n"
                                                           "1\t2019-09-09\t5\r\n"
                                                           "600000.SH\t2019-09-09\t6\r\n"
                                                           "000002.sz\t2019-09-09\t7\r\n"
                                                           "SH60000\t2019-09-09\t8\r\n"));
    // Skipped lines do not make the import fail; they show up in the warnings and in the counts of
    // the outcome.
    EXPECT_EQ(r.kind, ImportOutcome::Kind::Imported);
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("d"), 1)), SeriesBytes({{k0909, 1.0f}, {k0910, 2.0f}}));
    // Of the two lines with number 600000, the one without a market (value 4) is refused and
    // 600000.SH (value 6) is stored.
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("d"), 600000)), SeriesBytes({{k0909, 6.0f}}));
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("d"), 2)), SeriesBytes({{k0909, 7.0f}}));
    const QStringList files = QDir(ToFsPath(selfData() + QStringLiteral("d"))).entryList(QDir::Files);
    EXPECT_EQ(files, (QStringList{QStringLiteral("SH600000.Dat"), QStringLiteral("SZ000001.Dat"),
                                  QStringLiteral("SZ000002.Dat")}))
        << "300750 is not filed under SZ000750";
    const QString bad = QStringLiteral("代码不对（应为SH600000或600000.SH的形式）");
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(t[2], QStringLiteral(" 写入：新增4条，替换0条，股票文件3个"));
    EXPECT_EQ(t[3], WarningText(QStringLiteral("【序列】"), QStringLiteral("d"), HeaderSkippedDetail()));
    EXPECT_EQ(t[4], WarningText(QStringLiteral("【序列】"), QStringLiteral("d"),
                                QStringLiteral("跳过4行未导入（") + bad + QStringLiteral("4行），第4行：") + bad +
                                    QStringLiteral("：300750 2019-09-09 3")));
    EXPECT_EQ(r.skippedLines, 4);
    EXPECT_EQ(r.firstSkippedLine, 4);
}

TEST_F(SeriesImportTest, ValuesAndTheLengthRule)
{
    // 1980-01-01 has nine digits, 1971-01-01 eight: short texts are left out.
    // An empty value is refused (not stored as 0).
    run(QStringLiteral("v"), QStringLiteral("SH600000\t2019-09-09\t1,234\r\n"
                                            "SH600000\t2019-09-10\t\r\n"
                                            "SH600000\t1980-01-01\t\r\n"
                                            "SH600000\t1980-01-02\t5\r\n"
                                            "SH600000\t1971-01-01\t5\r\n"
                                            "SH600000\t1971-01-02\t55\r\n"
                                            "SH600001\t2019-09-09\t12345678.9\t(ignored)\r\n"));
    // A record is kept when the digits of its time and the text of its value reach ten characters
    // together. 1980-01-02 with 5 gives 9 + 1 and stays, 1971-01-01 with 5 gives 8 + 1 and is
    // dropped, 1971-01-02 with 55 gives 8 + 2 and stays. The thousands comma in 1,234 is read
    // over.
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("v"), 600000)),
              SeriesBytes({{31622400, 55.0f}, {315619200, 5.0f}, {k0909, 1234.0f}}));
    // A float cannot hold 12345678.9; the nearest one at this size is 12345679. The fourth field
    // has no effect.
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("v"), 600001)), SeriesBytes({{k0909, 12345679.0f}}));
}

// An import rewrites the whole file of a stock it touches, so old records are changed too: they
// pass through their seven-digit text and the length rule again. Duplicates are treated by origin.
// Of equal times in the store the first survives, while equal times in the input all stay.
TEST_F(SeriesImportTest, StoredRecordsPassThroughSevenDigitsAndDuplicates)
{
    const QString name = QStringLiteral("m");
    // A time twice in the store (only the first survives), a replaced time, a time
    // below 1, a value that changes in its 7-digit text, and an eight-digit time whose
    // text is too short to be written again.
    WriteBytes(datPath(name, 1), SeriesBytes({{k0908, 3.5f}, {k0908, 8.0f}, {k0910, 9.9f}, {0, 1.0f},
                                              {-5, 1.0f}, {1568160000, 12345679.0f}, {31536000, 5.0f}}));
    run(name, QStringLiteral("SZ000001\t2019-09-10\t1\r\nSZ000001\t2019-09-10\t2\r\nSZ000001\t2019-09-09\t3\r\n"));
    // The input's two values for k0910 replace the stored 9.9 and keep their order, 1 before 2.
    // 12345679 becomes 12345680 through its seven-digit text. The record at 31536000 has 8 + 1
    // characters and is gone, as are the times 0 and -5.
    EXPECT_EQ(ReadBytes(datPath(name, 1)), SeriesBytes({{k0908, 3.5f},
                                                        {k0909, 3.0f},
                                                        {k0910, 1.0f},
                                                        {k0910, 2.0f},
                                                        {1568160000, 12345680.0f}}));
}

TEST_F(SeriesImportTest, NotADateIsStoredAtTheTimeOfReadingWithAWarning)
{
    // The importer takes the clock itself, so the test can only bracket the stored times between
    // two readings of the same clock.
    const int64_t before = NowLocalSeconds();
    run(QStringLiteral("n"), QStringLiteral("SH600000\t2019-02-30\t1\r\nSH600000\t2019-09-09\t2\r\nSH600000\t\t3\r\n"));
    const int64_t after = NowLocalSeconds();
    const auto recs = SeriesOf(ReadBytes(datPath(QStringLiteral("n"), 600000)));
    ASSERT_EQ(recs.size(), 3u);
    // The valid date comes second in the input but sorts first, because the two other records
    // carry the present time.
    EXPECT_EQ(recs[0], (SeriesRecord{k0909, 2.0f}));
    for (int i : {1, 2}) {
        EXPECT_GE(recs[size_t(i)].time, before);
        EXPECT_LE(recs[size_t(i)].time, after);
    }
    EXPECT_EQ(recs[1].value, 1.0f);  // equal times keep input order
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[3], WarningText(QStringLiteral("【序列】"), QStringLiteral("n"),
                                InvalidDatesDetail(2, 1, QStringLiteral("SH600000 2019-02-30 1"))));
}

// These faults end the whole import, unlike a code without a market, which costs just its own
// line. The input is therefore read to the end before the first store file is written, and a
// failure leaves no part of it in the store.
TEST_F(SeriesImportTest, BadLinesStopTheFileBeforeAnythingIsWritten)
{
    struct Row {
        const char *what;
        const char16_t *badLine;
        const char16_t *cause;
    };
    // 2039-01-01 is a real date, but a record holds its time in 32 signed bits, which end in
    // January 2038.
    const Row rows[] = {
        {"two fields", u"SH600001\t2019-09-09", u"第3行：少于三个字段"},
        {"code number above 999999", u"SH1000000\t2019-09-09\t1", u"第3行：代码超出范围：SH1000000"},
        {"negative code number", u"SH-000001\t2019-09-09\t1", u"第3行：代码超出范围：SH-000001"},
        {"date beyond 2038", u"SH600001\t2039-01-01\t1", u"第3行：日期超出范围：2039-01-01"},
    };
    int n = 0;
    for (const Row &c : rows) {
        SCOPED_TRACE(c.what);
        host.lines.clear();
        const QString name = QStringLiteral("bad") + QString::number(n++);
        // The bad line is the third. Two good lines before it and one after it would leave files
        // behind if writing began while reading.
        const QString content = QStringLiteral("SZ000001\t2019-09-09\t1\r\nSZ000002\t2019-09-09\t1\r\n") +
                                QString::fromUtf16(c.badLine) + QStringLiteral("\r\nSZ000003\t2019-09-09\t1\r\n");
        const auto r = run(name, content);
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(QDir(ToFsPath(selfData() + name)).entryList(QDir::Files).isEmpty()) << name.toStdString();
        const QStringList t = host.texts();
        // The log holds the start line and the failure line; the success and written lines are
        // absent.
        ASSERT_EQ(t.size(), 2);
        EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 导入失败【序列】数据名：") + name + QLatin1Char('\t') +
                                    QString::fromUtf16(c.cause)))
            << t[1].toStdString();
    }
}

// Files are written in ascending order of code and there is no rollback. When SZ000002 fails,
// SZ000001 keeps its new record and SZ000003 is not begun.
TEST_F(SeriesImportTest, AStoreFileThatCannotBeWrittenStopsAfterLowerCodes)
{
    const QString name = QStringLiteral("锁");
    // A folder where SZ000002.Dat should be: it can be neither read as records nor replaced.
    QDir().mkpath(ToFsPath(datPath(name, 2)));
    const auto r = run(name, QStringLiteral("SZ000001\t2019-09-09\t1\r\nSZ000002\t2019-09-09\t2\r\nSZ000003\t2019-09-09\t3\r\n"));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(ReadBytes(datPath(name, 1)), SeriesBytes({{k0909, 1.0f}}));
    EXPECT_FALSE(Exists(datPath(name, 3)));
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    // The check stops after 无法, so it holds whether the folder in the way is noticed on reading or
    // on writing.
    EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 导入失败【序列】数据名：锁\t无法")));
    EXPECT_TRUE(t[1].contains(QStringLiteral("SZ000002.Dat"))) << t[1].toStdString();
}

TEST_F(SeriesImportTest, Utf8FileWithByteOrderMark)
{
    // Writes the bytes directly instead of through input(), so that the test fixes the mark and
    // the encoding itself.
    const QString path = tmp.path() + QStringLiteral("/u.txt");
    // The header stands right behind the three bytes of the mark. The date in Chinese notation,
    // without leading zeros, has to give the same time as 2019-09-09.
    WriteBytes(path, QByteArray("\xEF\xBB\xBF") + QStringLiteral("股票\t日期\t值\r\nSH600000\t2019年9月9日\t4.5\r\n").toUtf8());
    序列导入(root, QStringLiteral("u"), path, host);
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("u"), 600000)), SeriesBytes({{k0909, 4.5f}}));
}

// The root may end in a backslash or not; the files have to turn up in the same folder that
// selfData() names.
TEST_F(SeriesImportTest, RootWithTrailingBackslashAndProgressEvery100Lines)
{
    // Builds one line for each of the codes 000001 to 000250, so each line makes a store file of
    // its own. 250 lines pass the marks 0, 100 and 200.
    QString content;
    for (int i = 0; i < 250; ++i)
        content += QStringLiteral("SZ%1\t2019-09-09\t%2\r\n").arg(i + 1, 6, 10, QLatin1Char('0')).arg(i);
    host.root = root + QLatin1Char('\\');
    序列导入(root + QLatin1Char('\\'), QStringLiteral("p"), input(QStringLiteral("p.txt"), content), host);
    EXPECT_EQ(QDir(ToFsPath(selfData() + QStringLiteral("p"))).entryList(QDir::Files).size(), 250);
    // Value 0 at the start, then pieces 0, 100, 200 while collecting.
    EXPECT_EQ(std::vector<int>(host.fileValues.begin(), host.fileValues.begin() + 4), (std::vector<int>{0, 0, 100, 200}));
}

TEST_F(SeriesImportTest, TheUsualHeaderLineIsNotCountedAmongInvalidDates)
{
    // 代码<TAB>日期<TAB>数值: a first line whose code holds no digit, noted as a header; the
    // warning about dates that were not dates names the first such line.
    const QString w = QStringLiteral("【序列】");
    struct Row {
        const char *what;
        QString content;
        QStringList warnings;  // the lines after the written line, without the name part
    };
    const Row rows[] = {
        {"header only among valid dates", QStringLiteral("代码\t日期\t数值\r\nSH600000\t2019-09-09\t1\r\n"),
         {HeaderSkippedDetail()}},
        {"header and one stored line that is not a date",
         QStringLiteral("代码\t日期\t数值\r\nSH600000\t2019-13-09\t1\r\nSH600000\t2019-09-09\t2\r\n"),
         {HeaderSkippedDetail(), InvalidDatesDetail(1, 2, QStringLiteral("SH600000 2019-13-09 1"))}},
        {"a code 0 line is skipped and named, its date not counted",
         QStringLiteral("SH000000\tx\t1\r\nSZ000001\ty\t2\r\n"),
         {QStringLiteral("跳过1行未导入（代码不对（应为SH600000或600000.SH的形式）1行），第1行：代码不对（应为SH600000或600000.SH的形式）：SH000000 x 1"),
          InvalidDatesDetail(1, 2, QStringLiteral("SZ000001 y 2"))}},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        host.lines.clear();
        const QString name = QStringLiteral("h%1").arg(n++);
        EXPECT_EQ(run(name, row.content).kind, ImportOutcome::Kind::Imported);
        const QStringList t = host.texts();
        // Three lines come from any successful import: start, success and written. The warnings
        // follow from index 3, in the order of the table.
        ASSERT_EQ(t.size(), 3 + row.warnings.size()) << t.join(u'\n').toStdString();
        for (qsizetype i = 0; i < row.warnings.size(); ++i)
            EXPECT_EQ(t[3 + i], WarningText(w, name, row.warnings[i]));
    }
}

// The input decides how long a field is, so the log line has to cut it; here the field has 10002
// characters.
TEST_F(SeriesImportTest, AFailureLineQuotesAtMost64CharactersOfTheField)
{
    const QString code = QStringLiteral("SH") + QString(10000, QLatin1Char('9'));
    const auto r = run(QStringLiteral("q"), code + QStringLiteral("\t2019-09-09\t1\r\n"));
    EXPECT_TRUE(r.failed());
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    // The 64 characters are counted on the field as it stands, prefix included: SH and 62 nines,
    // then the ellipsis that marks the cut.
    EXPECT_EQ(t[1], FailureText(QStringLiteral("【序列】"), QStringLiteral("q"),
                                LineDetail(1, QStringLiteral("代码超出范围：") + code.left(64) + QStringLiteral("…"))));
}

TEST_F(SeriesImportTest, LeftoverTemporaryFilesOfTheDataNameAreRemoved)
{
    // A kill between a temporary file and its rename left these; the next import of the
    // data name removes them, also those of stocks it does not touch.
    const QString name = QStringLiteral("残留");
    // 600000 is the stock imported below; 1 and 600001 have leftovers but no line in the input.
    for (int code : {1, 600000, 600001})
        WriteBytes(TempPathFor(datPath(name, code)), QByteArray(800, 'k'));
    // The ending .lmtmp alone does not make a file a leftover: this one does not belong to a store
    // file and has to stay.
    WriteBytes(selfData() + name + QStringLiteral("\\note.txt.lmtmp"), "not ours to remove");
    EXPECT_EQ(run(name, QStringLiteral("SH600000\t2019-09-09\t1\r\n")).kind, ImportOutcome::Kind::Imported);
    // The sort by name is case-sensitive, which puts the capital S before the small n.
    EXPECT_EQ(QDir(ToFsPath(selfData() + name)).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("SH600000.Dat"), QStringLiteral("note.txt.lmtmp")}));
}

// On Unix a rename over a read-only file succeeds, since the permissions of the folder count
// there. The refusal expected here therefore cannot be left to the rename.
TEST_F(SeriesImportTest, AReadOnlyStoreFileIsAFailureAndStaysAsItIs)
{
    const QString name = QStringLiteral("只读");
    const QByteArray before = SeriesBytes({{k0908, 1.0f}});
    WriteBytes(datPath(name, 2), before);
    // Without this ASSERT a file system that ignores permissions would show up as a puzzling
    // failure of the import checks further down.
    ASSERT_TRUE(QFile::setPermissions(ToFsPath(datPath(name, 2)), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const auto r = run(name, QStringLiteral("SZ000001\t2019-09-09\t1\r\nSZ000002\t2019-09-09\t2\r\nSZ000003\t2019-09-09\t3\r\n"));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(ReadBytes(datPath(name, 2)), before);
    EXPECT_EQ(ReadBytes(datPath(name, 1)), SeriesBytes({{k0909, 1.0f}}));
    EXPECT_FALSE(Exists(datPath(name, 3)));
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    // Compares up to the colon and the space, since the reason that follows comes from the system
    // and differs between platforms.
    EXPECT_TRUE(t[1].startsWith(FailureText(QStringLiteral("【序列】"), name, QStringLiteral("无法写入文件：") +
                                                                                   DisplayPath(datPath(name, 2)) + QStringLiteral(": "))))
        << t[1].toStdString();
#ifndef Q_OS_WIN
    // The root was typed with "/", the store's part with "\": the line shows one form.
    EXPECT_FALSE(t[1].contains(QLatin1Char('\\'))) << t[1].toStdString();
#endif
    // Makes the file writable again so that it can be removed afterwards; Windows does not delete
    // a read-only file.
    QFile::setPermissions(ToFsPath(datPath(name, 2)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {

// Many stocks, some already stored, with an invalid date and code 0 lines among them.
QString ManyStocks(int stocks, int dates)
{
    // The date is the outer loop, so the lines of one stock lie a whole round of stocks apart and
    // a chunk of the text holds pieces of many stocks. Even s gives SZ with 1 + s, odd s gives SH
    // with 600000 + s: s = 4 is SZ000005, s = 5 is SH600005. The line for d = 3 and s = 5 has no
    // valid date; its value is 8.3.
    QString text = QStringLiteral("代码\t日期\t数值\r\n");
    for (int d = 0; d < dates; ++d)
        for (int s = 0; s < stocks; ++s)
            text += QStringLiteral("%1%2\t%3\t%4.%5\r\n")
                        .arg(s % 2 ? QStringLiteral("SH") : QStringLiteral("SZ"))
                        .arg(s % 2 ? 600000 + s : 1 + s, 6, 10, QLatin1Char('0'))
                        .arg(d == 3 && s == 5 ? QStringLiteral("not a date")
                                              : QDate(2019, 1, 1).addDays(d).toString(QStringLiteral("yyyy-MM-dd")))
                        .arg(s + d)
                        .arg(d % 10);
    return text;
}

}  // namespace

// The result must not depend on the number of workers. The run with one worker is the reference,
// and the runs with 2, 4 and 8 have to match its log, its progress values and its files.
TEST_F(SeriesImportTest, WorkersGiveTheSameStoreLogAndProgressAsOneWorker)
{
    // Large enough for several parse chunks and for writing on the pool.
    const QString content = ManyStocks(1200, 36);
    // Guards the premise of the test: a smaller text might not be split up, and the comparison
    // would then prove nothing.
    ASSERT_GT(content.size(), 1024 * 1024);
    const QString path = input(QStringLiteral("多.txt"), content);
    struct Run {
        QStringList texts;
        std::vector<int> fileValues;
        std::map<QString, QByteArray> files;
    };
    // Each run has a data name of its own, so that it starts from the same seeded store and not
    // from the result of the run before. The name and the elapsed time are taken out of the log,
    // since they differ between runs that are otherwise alike. The seeded records lie 400 days
    // before k0908, earlier than the first imported date, so they have to come out in front.
    auto importWith = [&](int workers) {
        const QString name = QStringLiteral("w%1").arg(workers);
        // Half of the stocks hold older records.
        for (int s = 0; s < 1200; s += 2)
            WriteBytes(datPath(name, s % 2 ? 600000 + s : 1 + s), SeriesBytes({{k0908 - 86400 * 400, 1.5f}}));
        // A host for this run alone, so that its log and progress values start empty.
        RecordingHost h;
        h.root = root;
        ImportOptions options;
        options.workers = workers;
        EXPECT_EQ(序列导入(root, name, path, h, options).kind, ImportOutcome::Kind::Imported);
        Run r;
        for (QString t : h.texts())
            r.texts << t.replace(name, QStringLiteral("NAME")).remove(QRegularExpression(QStringLiteral("耗时：[0-9.]+秒")));
        r.fileValues = h.fileValues;
        const QDir dir(ToFsPath(selfData() + name));
        // Hidden folders are listed as well, so that a working folder with a dotted name would be
        // found.
        EXPECT_EQ(dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList()) << "no temporary folder left";
        for (const QString &f : dir.entryList(QDir::Files))
            r.files[f] = ReadBytes(dir.filePath(f));
        return r;
    };
    const Run one = importWith(1);
    for (int workers : {2, 4, 8}) {
        SCOPED_TRACE(workers);
        const Run many = importWith(workers);
        EXPECT_EQ(many.texts, one.texts);
        EXPECT_EQ(many.fileValues, one.fileValues);
        // The map is keyed by file name, so 1200 entries mean one file for each stock.
        EXPECT_EQ(many.files.size(), 1200u);
        // The stock with the line that is not a date holds the time of reading.
        EXPECT_EQ(many.files.at(QStringLiteral("SH600005.Dat")).size(), one.files.at(QStringLiteral("SH600005.Dat")).size());
        // Works on copies without SH600005.Dat, whose bytes hold the clock time of each run. Its
        // size has been compared above.
        auto a = many.files, b = one.files;
        a.erase(QStringLiteral("SH600005.Dat"));
        b.erase(QStringLiteral("SH600005.Dat"));
        EXPECT_TRUE(a == b);
    }
    EXPECT_EQ(one.texts.size(), 5) << "start, success, written, the header and the one date that was not a date";
}

// Workers may finish files in any order, but the outcome has to look like the sequential one: the
// codes below the failing one are stored, none above it. Code 150 lies well inside the 400, so
// there is work on both sides of it.
TEST_F(SeriesImportTest, WithWorkersAFailingStoreFileStillLeavesHigherCodesUntouched)
{
    const QString name = QStringLiteral("池锁");
    QString content;
    for (int s = 1; s <= 400; ++s)
        content += QStringLiteral("SZ%1\t2019-09-09\t%2\r\n").arg(s, 6, 10, QLatin1Char('0')).arg(s);
    // A folder where SZ000150.Dat should be: it can be neither read nor replaced.
    QDir().mkpath(ToFsPath(datPath(name, 150)));
    ImportOptions options;
    options.workers = 4;
    const auto r = 序列导入(root, name, input(QStringLiteral("池锁.txt"), content), host, options);
    EXPECT_TRUE(r.failed());
    const QStringList files = QDir(ToFsPath(selfData() + name)).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 149) << "codes 1 to 149 only; no temporary file";
    EXPECT_FALSE(files.contains(SeriesFileName(151)));
    // The folder in the way was made by the test and must survive; any second entry would be a
    // leftover of the import.
    EXPECT_EQ(QDir(ToFsPath(selfData() + name)).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{SeriesFileName(150)})
        << "only the folder in the way; no temporary folder";
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[1].contains(QStringLiteral("SZ000150.Dat"))) << t[1].toStdString();
}
