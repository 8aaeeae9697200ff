// lumenra-cli import as a child process: exit status, the operation log on standard
// output, message texts on standard error, --json, --quiet and --dry-run.
#include "fixtures.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace {

using namespace lumenra::clitest;
using lumenra::store::SeriesRecord;
using lumenra::testing::SeriesBytes;

// Imports all three kinds in one run, then checks the log line by line and the store through the
// dump command, so a fault in dump shows up here too.
TEST_F(CliTest, ImportRunsPassesInFixedOrderAndWritesTheStore)
{
    writeSamples();
    // A stored SH600000.Dat that the import merges into.
    writeBytes(QStringLiteral("dzh/USERDATA/SelfData/市盈率/SH600000.Dat"),
               SeriesBytes({{1568073600, 9.9f}, {1567900800, 1.0f}}));

    // Options in the reverse of the pass order.
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--unrelated"), unrelated_, QStringLiteral("--string"),
                       strings_, QStringLiteral("--series"), series_, QStringLiteral("--root"), root_});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QStringList lines = r.lines();
    // The time of day differs from run to run, so it is checked by pattern here and cut off by
    // LogText before the texts are compared.
    for (const QString &line : lines)
        EXPECT_TRUE(kLogLine.match(line).hasMatch()) << "no time of day: " << line.toStdString();

    // The patterns are anchored at both ends, and their leading space is what LogText leaves after
    // the time. Elapsed times vary, so they match any digits. The 4 in the first line need not
    // equal new plus replaced: here that is 2 + 1 = 3, the two records of 2019-09-09 being new and
    // SH600000 of 2019-09-10 replaced.
    const QStringList expected = {
        QStringLiteral("^ 开始导入【序列】数据名：市盈率\t条数：4$"),
        QStringLiteral("^ 导入成功【序列】数据名：市盈率\t耗时：[0-9.]+秒$"),
        QStringLiteral("^ 写入：新增2条，替换1条，股票文件2个$"),
        QStringLiteral("^ 开始导入【字符串】数据名：公司简称$"),
        QStringLiteral("^ 导入成功【字符串】数据名：公司简称$"),
        QStringLiteral("^ 写入：新增2条，替换0条，文件1个$"),
        QStringLiteral("^ 开始导入【无关序列】数据名：市场情绪\t条数：1$"),
        QStringLiteral("^ 导入成功【无关序列】数据名：市场情绪\t耗时：[0-9.]+秒$"),
        QStringLiteral("^ 写入：新增2条，替换0条，文件1个$"),
        QStringLiteral("^ 所有文件导入完成，导入3个文件,共计耗时[0-9.]+秒$"),
    };
    // The size has to stop the test on a mismatch, because the loop below indexes lines by the
    // positions of expected.
    ASSERT_EQ(lines.size(), expected.size()) << r.out.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(QRegularExpression(expected[i]).match(LogText(lines[i])).hasMatch())
            << "line " << i << ": " << lines[i].toStdString();

    // What was written, read back through the dump command.
    const CliOutput sh = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/市盈率/SH600000.Dat")});
    EXPECT_EQ(sh.exitCode, 0) << sh.err.toStdString();
    // The record of 2019-09-08 was only in the store and survives, 2019-09-09 is added, and the
    // stored 9.9 of 2019-09-10 becomes 5.6. The seeded file had the later date first, yet the
    // merged one is ascending.
    EXPECT_EQ(sh.out, Eol(QStringLiteral("1567900800\t2019-09-08 00:00:00\t1\n"
                                         "1567987200\t2019-09-09 00:00:00\t5.5\n"
                                         "1568073600\t2019-09-10 00:00:00\t5.6\n")));
    const CliOutput sz = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/市盈率/SZ000001.Dat")});
    EXPECT_EQ(sz.out, Eol(QStringLiteral("1567987200\t2019-09-09 00:00:00\t7\n")));
    const CliOutput str = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/公司简称.str")});
    EXPECT_EQ(str.out, Eol(QStringLiteral("SH600000\t浦发银行\nSZ000001\t平安银行\n")));
    const CliOutput oth = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/市场情绪.oth")});
    // Unrelated series are stored newest first, the reverse of the stock files above.
    EXPECT_EQ(oth.out, Eol(QStringLiteral("1568073600\t2019-09-10 00:00:00\t1.6\n"
                                          "1567987200\t2019-09-09 00:00:00\t1.5\n")));
}

TEST_F(CliTest, FilesOfOnePassKeepTheirOrderAcrossInterleavedOptions)
{
    // The two series files give the same stock and date but have different base names, so they are
    // separate data names and neither overwrites the other.
    const QString a = writeText(QStringLiteral("in/甲.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    const QString b = writeText(QStringLiteral("in/乙.txt"), {QStringLiteral("SH600000\t2019-09-09\t2")});
    const QString s = writeText(QStringLiteral("in/丙.txt"), {QStringLiteral("SH600000\t浦发")});
    const QString u = writeText(QStringLiteral("in/丁.txt"), {QStringLiteral("2019-09-09\t3")});
    // The options are mixed so that command-line order and pass order differ: the unrelated file
    // comes first, the string file stands between the two series files, and the root is given in
    // the --root= form in the middle.
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--unrelated"), u, QStringLiteral("--series"), a,
                       QStringLiteral("--string"), s, QStringLiteral("--root=") + root_, QStringLiteral("--series"), b});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList starts;
    for (const QString &line : r.lines()) {
        const QString text = LogText(line);
        // Series start lines carry a tab and a record count after the name. Keeping the part
        // before the first tab lets all three kinds be compared in the same way.
        if (text.startsWith(QStringLiteral(" 开始导入")))
            starts.append(text.section(u'\t', 0, 0));
    }
    // Series, string, unrelated is the order of the passes; within the series pass 甲 stays before
    // 乙, as given.
    EXPECT_EQ(starts, QStringList({QStringLiteral(" 开始导入【序列】数据名：甲"), QStringLiteral(" 开始导入【序列】数据名：乙"),
                                   QStringLiteral(" 开始导入【字符串】数据名：丙"),
                                   QStringLiteral(" 开始导入【无关序列】数据名：丁")}));
}

TEST_F(CliTest, MissingSeriesFileIsReportedAndExitsOne)
{
    writeSamples();
    const QString missing = path(QStringLiteral("in/不存在.txt"));
    // The missing file is put first, so that the good file behind it shows that the run goes on.
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), missing,
                       QStringLiteral("--series"), series_});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(LogText(lines.first()), QStringLiteral(" 文件不存在 ") + lumenra::DisplayPath(missing));
    // The next file is still imported.
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入成功【序列】数据名：市盈率")));
    EXPECT_TRUE(QFile::exists(selfData_ + QStringLiteral("/市盈率/SH600000.Dat")));
    // The summary counts the files asked for, so the missing one is included: 1 missing + 1
    // imported = 2.
    EXPECT_TRUE(LogText(lines.last()).startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件")));
}

TEST_F(CliTest, FailedImportExitsOne)
{
    // One input that must fail as a whole, together with the store file that a partial import
    // would have left behind.
    struct Case {
        const char *what;
        QString option;
        QString input;
        QString storeFile;  // under SelfData; must not have been written
    };
    // Both inputs start with a good line and fail on the second, so a store file would mean that
    // the first record was written before the rest was checked. Times are stored as signed 32-bit
    // seconds, which end on 2038-01-19, so 2039-01-01 cannot be represented.
    const std::vector<Case> cases = {
        {"series line with two fields", QStringLiteral("--series"),
         writeText(QStringLiteral("in/短行.txt"),
                   {QStringLiteral("SH600000\t2019-09-09\t1"), QStringLiteral("SH600000\t2019-09-10")}),
         QStringLiteral("短行/SH600000.Dat")},
        {"unrelated date beyond 2038", QStringLiteral("--unrelated"),
         writeText(QStringLiteral("in/远期.txt"), {QStringLiteral("2019-09-09\t1"), QStringLiteral("2039-01-01\t2")}),
         QStringLiteral("远期.oth")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, c.option, c.input});
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("导入成功"))) << r.out.toStdString();
        // last() must not be called on an empty list, so the test stops here if the child printed
        // nothing.
        ASSERT_FALSE(r.lines().isEmpty());
        // A failed file still counts in the summary, which therefore closes a failed run just as
        // it closes a good one.
        EXPECT_TRUE(LogText(r.lines().last()).startsWith(QStringLiteral(" 所有文件导入完成，导入1个文件")))
            << r.out.toStdString();
        EXPECT_FALSE(QFile::exists(selfData_ + u'/' + c.storeFile));
    }
}

// --quiet keeps every line that tells of a failure, whichever importer wrote it, and the
// summary; it leaves out the lines of files that went well.
TEST_F(CliTest, QuietKeepsEveryFailureLine)
{
    writeSamples();
    QStringList many;
    // The loop includes its upper bound and gives 100001 different codes, SZ000000 to SZ100000.
    // The number is padded to six digits, so 42 becomes SZ000042. This is the string file whose
    // import is expected to fail.
    for (int i = 0; i <= 100000; ++i)
        many << QStringLiteral("SZ%1\tx").arg(i, 6, 10, QLatin1Char('0'));
    writeBytes(QStringLiteral("dzh/USERDATA/SelfData/多.str"), QByteArray());
    // Four inputs, one good and three that fail in different ways: a line with too few fields, a
    // missing file and a string file that cannot be stored.
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--quiet"), QStringLiteral("--root"), root_,
                             QStringLiteral("--series"), series_, QStringLiteral("--series"),
                             writeText(QStringLiteral("in/短行.txt"), {QStringLiteral("SH600000\t2019-09-10")}),
                             QStringLiteral("--series"), path(QStringLiteral("in/不存在.txt")), QStringLiteral("--string"),
                             writeText(QStringLiteral("in/多.txt"), many)});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.lines();
    // Failures appear in the order the files are handled: the two series files as given, then the
    // string file, whose pass comes later. The good 市盈率 file has no entry here but is counted in
    // the 4 of the summary.
    const QStringList starts = {
        QStringLiteral(" 导入失败【序列】数据名：短行\t"),
        QStringLiteral(" 文件不存在 "),
        QStringLiteral(" 写入大智慧字符串错误 数据名：多9\t"),
        QStringLiteral(" 所有文件导入完成，导入4个文件"),
    };
    // An exact count is what proves that the good file left no start, success or write line in the
    // output.
    ASSERT_EQ(lines.size(), starts.size()) << r.out.toStdString();
    for (qsizetype i = 0; i < starts.size(); ++i)
        EXPECT_TRUE(LogText(lines[i]).startsWith(starts[i])) << "line " << i << ": " << lines[i].toStdString();
    // The file that went well was imported all the same.
    EXPECT_TRUE(QFile::exists(selfData_ + QStringLiteral("/市盈率/SH600000.Dat")));
}

// The files users really have: each row's input, its exit status, what the store holds
// afterwards and a line the log must hold.
TEST_F(CliTest, FilesAsUsersHaveThemAreReadOrRefusedByName)
{
    // These texts are parts of whole log lines in the table. A skip warning uses its reason twice,
    // once with the number of lines skipped for it and once for the first such line.
    const QString notText = QStringLiteral("不是文本文件，请在 Excel 中另存为“文本文件(制表符分隔)”");
    const QString badCode = QStringLiteral("代码不对（应为SH600000或600000.SH的形式）");
    const QString badValue = QStringLiteral("数值不是数字");
    // The bytes FF FE mark little-endian UTF-16, so the loop appends the low byte of each unit
    // first: S, which is 0x0053, becomes 53 00. No mark is added anywhere else, as the UTF-8 row
    // is there to test text without one.
    QByteArray utf16(QByteArray("\xFF\xFE", 2));
    for (QChar c : QStringLiteral("SH600000\t浦发\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // Exit status 0 does not mean that all lines went in. Skipped lines give a warning, and the
    // status becomes 1 when no record is left to import.
    struct Row {
        const char *what;
        const char *option;
        QString file;  // its name under in/
        QByteArray content;
        int exitCode;
        QString storeFile;  // under SelfData
        QByteArray store;   // its bytes afterwards; empty: the file does not exist
        QString logLine;    // a line the log holds (after the time of day)
    };
    // Packs one record as the store holds it. Records are joined with + in file order, so stock
    // files list the earlier date first and .oth files the later one.
    const auto rec = [](int32_t t, float v) { return SeriesBytes({{t, v}}); };
    // Both constants are midnight UTC and lie 4 days apart: 1704412800 + 4 * 86400 = 1704758400.
    const int32_t k0105 = 1704412800;  // 2024-01-05
    const int32_t k0109 = 1704758400;  // 2024-01-09
    // Each row has a data name of its own, because all rows share one root and would otherwise
    // merge into each other's files. Rows a1 and a2 show the exit rule: a1 skips one line but
    // keeps SH600000 and exits 0, a2 loses both lines and exits 1. In a5 three values are skipped
    // and 2024-01-09 is stored. The .xlsx contents are given with a length of 8 because they
    // contain zero bytes, at which a plain literal would end.
    const std::vector<Row> rows = {
        {"code without market letters", "--series", QStringLiteral("a1.txt"), "300750\t2024-01-05\t1\r\nSH600000\t2024-01-05\t2\r\n",
         0, QStringLiteral("a1/SZ000750.Dat"), {},
         QStringLiteral(" 警告【序列】数据名：a1\t跳过1行未导入（") + badCode + QStringLiteral("1行），第1行：") + badCode +
             QStringLiteral("：300750 2024-01-05 1")},
        {"codes Excel stripped: nothing left", "--series", QStringLiteral("a2.txt"), "600000\t2024-01-05\t1\r\n1\t2024-01-05\t2\r\n",
         1, QStringLiteral("a2/SH600000.Dat"), {}, QStringLiteral(" 警告【序列】数据名：a2\t没有导入任何记录：所有数据行都被跳过")},
        {"market suffix", "--series", QStringLiteral("a3.txt"), "600000.SH\t2024-01-05\t1\r\n000001.SZ\t2024-01-05\t2\r\n", 0,
         QStringLiteral("a3/SH600000.Dat"), rec(k0105, 1.0f), QStringLiteral(" 写入：新增2条，替换0条，股票文件2个")},
        {"thousands separators and quotes", "--series", QStringLiteral("a4.txt"),
         "SH600000\t2024-01-05\t1,234.5\r\nSH600000\t2024-01-09\t\"1,234.5\"\r\n", 0, QStringLiteral("a4/SH600000.Dat"),
         rec(k0105, 1234.5f) + rec(k0109, 1234.5f), QStringLiteral(" 写入：新增2条，替换0条，股票文件1个")},
        {"values that are no numbers", "--series", QStringLiteral("a5.txt"),
         "SH600000\t2024-01-05\t--\r\nSH600000\t2024-01-06\t\r\nSH600000\t2024-01-07\tN/A\r\nSH600000\t2024-01-09\t3\r\n", 0,
         QStringLiteral("a5/SH600000.Dat"), rec(k0109, 3.0f),
         QStringLiteral(" 警告【序列】数据名：a5\t跳过3行未导入（") + badValue + QStringLiteral("3行），第1行：") + badValue +
             QStringLiteral("：SH600000 2024-01-05 --")},
        {"dates yyyymmdd, yyyy.mm.dd and full-width", "--series", QStringLiteral("a6.txt"),
         lumenra::codec::Encode(QStringLiteral("SH600000\t20240105\t1\r\nSH600000\t2024.01.09\t2\r\nSZ000001\t２０２４－０１－０５\t３\r\n")), 0,
         QStringLiteral("a6/SH600000.Dat"), rec(k0105, 1.0f) + rec(k0109, 2.0f), QStringLiteral(" 写入：新增3条，替换0条，股票文件2个")},
        {"comma-separated", "--unrelated", QStringLiteral("a7.txt"), "2024-01-05,1.5\r\n2024-01-09,\"1,234\"\r\n", 0,
         QStringLiteral("a7.oth"), rec(k0109, 1234.0f) + rec(k0105, 1.5f), QStringLiteral(" 写入：新增2条，替换0条，文件1个")},
        {"space-separated", "--unrelated", QStringLiteral("a8.txt"), "2024-01-05 1.5\r\n2024-01-09 2\r\n", 1,
         QStringLiteral("a8.oth"), {}, QStringLiteral(" 警告【无关序列】数据名：a8\t没有导入任何记录：所有数据行都被跳过")},
        {"UTF-8 without mark", "--string", QStringLiteral("a9.txt"), QStringLiteral("SH600000\t浦发\r\n").toUtf8(), 0,
         QStringLiteral("a9.str"), StringRecordBytes(QStringLiteral("SH600000"), QStringLiteral("浦发")),
         QStringLiteral(" 写入：新增1条，替换0条，文件1个")},
        {"UTF-16 with mark", "--string", QStringLiteral("b1.txt"), utf16, 0, QStringLiteral("b1.str"),
         StringRecordBytes(QStringLiteral("SH600000"), QStringLiteral("浦发")), QStringLiteral(" 导入成功【字符串】数据名：b1")},
        {"LF line ends", "--series", QStringLiteral("b2.txt"), "SH600000\t2024-01-05\t1\nSH600000\t2024-01-09\t2\n", 0,
         QStringLiteral("b2/SH600000.Dat"), rec(k0105, 1.0f) + rec(k0109, 2.0f), QStringLiteral(" 开始导入【序列】数据名：b2\t条数：2")},
        {"an .xlsx as string data", "--string", QStringLiteral("b3.xlsx"), QByteArray("PK\x03\x04\x14\x00\x06\x00", 8), 1,
         QStringLiteral("b3.str"), {}, QStringLiteral(" 导入失败【字符串】数据名：b3\t") + notText},
        {"an .xlsx as series", "--series", QStringLiteral("b4.xlsx"), QByteArray("PK\x03\x04\x14\x00\x06\x00", 8), 1,
         QStringLiteral("b4"), {}, QStringLiteral(" 导入失败【序列】数据名：b4\t") + notText},
        {"an empty file", "--unrelated", QStringLiteral("b5.txt"), "", 1, QStringLiteral("b5.oth"), {},
         QStringLiteral(" 导入失败【无关序列】数据名：b5\t文件是空的")},
        {"an empty base name", "--series", QStringLiteral(".txt"), "SH600000\t2024-01-05\t1\r\n", 1, QStringLiteral("SH600000.Dat"),
         {}, QStringLiteral(" 导入失败【序列】数据名：\t数据名是空的（文件名在第一个“.”之前没有字符），未导入")},
    };
    // The string pass needs SelfData.
    ASSERT_TRUE(QDir().mkpath(selfData_));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString input = writeBytes(QStringLiteral("in/") + row.file, row.content);
        const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QString::fromLatin1(row.option), input});
        EXPECT_EQ(r.exitCode, row.exitCode) << r.out.toStdString();
        // For b4 this is the data folder itself, so not even an empty folder may be left. For the
        // file named .txt it lies directly under SelfData, where an empty data name would put the
        // stock file.
        const QString store = selfData_ + u'/' + row.storeFile;
        // Empty expected bytes stand for a file that must be absent, so this table cannot express
        // a store file that exists with no content.
        if (row.store.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(store)) << store.toStdString();
        else
            EXPECT_EQ(lumenra::testing::ReadBytes(store), row.store);
        QStringList texts;
        for (const QString &line : r.lines())
            texts << LogText(line);
        // contains on a string list compares whole entries, so logLine has to be the complete text
        // after the time of day. For that reason the rows pick lines without an elapsed time,
        // which could not be predicted.
        EXPECT_TRUE(texts.contains(row.logLine)) << r.out.toStdString();
        // Success lines are ruled out just for failed rows; a row that skipped some lines and
        // exits 0 may well have one.
        if (row.exitCode != 0) {
            EXPECT_FALSE(r.out.contains(QStringLiteral("导入成功"))) << r.out.toStdString();
        }
    }
}

// A root that is no DZH installation is refused with exit 2 before anything is written,
// naming what is wrong; --create-store imports there all the same.
TEST_F(CliTest, ARootWithoutUserdataIsRefusedUnlessAStoreIsToBeCreated)
{
    // The base name r becomes the data name, so a folder r under SelfData is the trace that an
    // import would leave in each of the roots tried below.
    const QString input = writeText(QStringLiteral("in/r.txt"), {QStringLiteral("SH600000\t2024-01-05\t1")});
    const QString other = dir_.filePath(QStringLiteral("elsewhere"));
    struct Row {
        const char *what;
        QString root;
        QString said;  // on standard error
    };
    // The first root does not exist at all, so the message names the lacking USERDATA folder. The
    // second lies two levels too deep inside a real root, and there the message has to offer the
    // right root in the platform's own path form.
    const Row rows[] = {
        {"mistyped root", other, QStringLiteral("下没有 USERDATA 文件夹，看起来不是大智慧的安装目录。")},
        {"SelfData pasted as the root", root_ + QStringLiteral("/USERDATA/SelfData"),
         QStringLiteral("大智慧根目录应是 ") + QDir::toNativeSeparators(root_)},
    };
    // Makes the second row's root a real folder, so that it is refused for its place in the tree
    // and not for being absent.
    ASSERT_TRUE(QDir().mkpath(selfData_));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), row.root, QStringLiteral("--series"), input});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(row.said)) << r.err.toStdString();
        // The refusal comes before the run starts, so the operation log on standard output stays
        // empty, without even a summary.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(row.root + QStringLiteral("/USERDATA/SelfData/r"))) << "nothing written";
    }
    // A root in quotes, as "复制为路径" gives it, is the root itself.
    const CliOutput quoted = Cli({QStringLiteral("import"), QStringLiteral("--root"), u'"' + root_ + QStringLiteral("\" "),
                               QStringLiteral("--series"), input});
    // The argument also has a blank after the closing quote, so both the quotes and the blank must
    // be taken off before the root is checked.
    EXPECT_EQ(quoted.exitCode, 0) << quoted.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(selfData_ + QStringLiteral("/r/SH600000.Dat")));

    // This is the same root that was refused as mistyped above. With --create-store the missing
    // folders down to SelfData/r are made.
    const CliOutput created = Cli({QStringLiteral("import"), QStringLiteral("--root"), other, QStringLiteral("--create-store"),
                                QStringLiteral("--series"), input});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/USERDATA/SelfData/r/SH600000.Dat")));
}

TEST_F(CliTest, StringStoreErrorGoesToStandardErrorAndTraceLog)
{
    // A data name of its own, so that this run's trace line can be told from others'.
    const QString name = QStringLiteral("简称") + QFileInfo(dir_.path()).fileName();
    // The name ends in the last part of the test folder's path. As the input's base name it
    // becomes the data name, which is what the trace line quotes.
    const QString strings = writeText(QStringLiteral("in/") + name + QStringLiteral(".txt"), {QStringLiteral("SH600000\t浦发")});
    // The string pass needs SelfData, and this test, unlike the table test above, does not create
    // it before the import.
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--string"), strings});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("错 误 号: \t76"))) << r.err.toStdString();
    // The detailed message belongs on standard error; the operation log must not repeat it.
    EXPECT_FALSE(r.out.contains(QStringLiteral("错 误 号")));

    // run.log lies beside the program.
    QFile log(QFileInfo(QStringLiteral(LUMENRA_CLI_PATH)).dir().filePath(QStringLiteral("run.log")));
    // The log can be read at once because Cli has already returned the child's exit status.
    // Without the file there would be nothing to search, so the test stops.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString trace = lumenra::codec::Decode(log.readAll());
    // The text is looked for anywhere in the log, since lines from other runs may stand before or
    // after it.
    EXPECT_TRUE(trace.contains(QStringLiteral(" 写入字符串(") + name + QStringLiteral(")数据错误76")));
}

TEST_F(CliTest, SyncAndWorkerOptionsWriteTheSameStore)
{
    writeSamples();
    // The cases also cover both spellings of an option with a value, --workers 1 and --workers=2.
    const std::vector<std::pair<const char *, QStringList>> cases = {
        {"--sync", {QStringLiteral("--sync")}},
        {"one worker", {QStringLiteral("--workers"), QStringLiteral("1")}},
        {"two workers", {QStringLiteral("--workers=2")}},
    };
    for (const auto &[what, extra] : cases) {
        SCOPED_TRACE(what);
        // Each case must start from an empty store. With the files of the previous case still in
        // place, an import that wrote nothing would pass as well.
        QDir(root_).removeRecursively();
        // USERDATA has to be put back after the removal, because a root without it is refused with
        // exit 2 unless --create-store is given.
        ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/USERDATA")));
        // The list is built as an explicit QStringList because + cannot be applied to a braced
        // list.
        const CliOutput r = Cli(QStringList{QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"),
                                         series_} + extra);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const CliOutput sh = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/市盈率/SH600000.Dat")});
        // The expected text is the same for all cases, so neither --sync nor the number of workers
        // may change the records or their order.
        EXPECT_EQ(sh.out, Eol(QStringLiteral("1567987200\t2019-09-09 00:00:00\t5.5\n1568073600\t2019-09-10 00:00:00\t5.6\n")));
    }
}

TEST_F(CliTest, PathsWithABarInTheFileNameAreImported)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "\"|\" cannot be part of a file name on Windows";
#else
    // "|" is an ordinary character in file names here; the path goes to the run as given.
    const QString series = writeText(QStringLiteral("in/a|b.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    // A string file is tried as well, because its data name becomes a file name, c|d.str, while
    // that of a series becomes a folder, a|b.
    const QString strings = writeText(QStringLiteral("in/c|d.txt"), {QStringLiteral("SH600000\t浦发")});
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), series,
                          QStringLiteral("--string"), strings});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(selfData_ + QStringLiteral("/a|b/SH600000.Dat")));
    EXPECT_TRUE(QFile::exists(selfData_ + QStringLiteral("/c|d.str")));
    // If the paths were joined with bars and split again, in/a and b.txt would be looked up as two
    // files and reported as missing.
    EXPECT_FALSE(r.out.contains(QStringLiteral("文件不存在"))) << r.out.toStdString();
#endif
}

TEST_F(CliTest, FileSizeLimitIsAFailureLineNotTheEndOfTheProgram)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "makes the write fail with a per-process file-size limit (RLIMIT_FSIZE), which Windows does not have";
#else
    // 600 dates of one stock make a 4800-byte store file, beyond a 4096-byte limit.
    QStringList lines;
    // The dates run day by day from 2010-01-01 to 2011-08-23. They are all different, so no record
    // replaces another and the store file gets its full 600 * 8 = 4800 bytes.
    for (int d = 0; d < 600; ++d)
        lines << QStringLiteral("SH600000\t%1\t%2")
                     .arg(QDate(2010, 1, 1).addDays(d).toString(QStringLiteral("yyyy-MM-dd")))
                     .arg(d);
    const QString big = writeText(QStringLiteral("in/大.txt"), lines);
    // One record takes 8 bytes, so this second file stays far below the limit and shows that the
    // run goes on after the failure.
    const QString small = writeText(QStringLiteral("in/小.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), big,
                          QStringLiteral("--series"), small},
                         [] {
                             // The callback sets the limit for the child. Soft and hard limit are
                             // equal, so an ordinary process cannot raise it again. A write beyond
                             // the limit raises SIGXFSZ, whose default action ends the process;
                             // the write comes back as an error that can be logged only if that
                             // signal is ignored or handled.
                             struct rlimit limit{4096, 4096};
                             ::setrlimit(RLIMIT_FSIZE, &limit);
                         });
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入失败【序列】数据名：大"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入成功【序列】数据名：小"))) << r.out.toStdString();
    ASSERT_FALSE(r.lines().isEmpty());
    // Reaching the summary proves that the program lived on to its normal end; both files are
    // counted, the failed one too.
    EXPECT_TRUE(LogText(r.lines().last()).startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件"))) << r.out.toStdString();
    // No partly written store file may remain for the failed stock. The list is also empty if the
    // folder was never made, so either outcome is accepted.
    EXPECT_EQ(QDir(selfData_ + QStringLiteral("/大")).entryList(QDir::Files), QStringList());
#endif
}

TEST_F(CliTest, AnInputLargerThanTheMemoryLeftIsAFailureLine)
{
#if defined(Q_OS_WIN) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "limits the child's address space (RLIMIT_AS), which Windows does not have and "
                    "AddressSanitizer's shadow memory does not fit";
#else
    // A sparse 3 GB file (no disk space taken) that cannot be read into 1.5 GB.
    const QString huge = writeBytes(QStringLiteral("in/巨.txt"), QByteArray());
    {
        // Resizing sets the length without writing data. The qint64 is needed because 3 << 30 is
        // 3221225472, more than a 32-bit int can hold.
        QFile f(huge);
        ASSERT_TRUE(f.resize(qint64(3) << 30));
    }
    const QString small = writeText(QStringLiteral("in/小.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), huge,
                          QStringLiteral("--series"), small},
                         [] {
                             // 1536 << 20 is 1610612736 bytes, half the size of the input, so a
                             // buffer for the whole file cannot be had. The limit counts the
                             // child's entire address space, including its libraries, so it must
                             // stay large enough for the program to start and import the small
                             // file.
                             struct rlimit limit{rlim_t(1536) << 20, rlim_t(1536) << 20};
                             ::setrlimit(RLIMIT_AS, &limit);
                         });
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入失败【序列】数据名：巨"))) << r.out.toStdString();
    // The failed allocation must cost just the one file: the next one is imported in the same
    // process.
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入成功【序列】数据名：小"))) << r.out.toStdString();
    ASSERT_FALSE(r.lines().isEmpty());
    EXPECT_TRUE(LogText(r.lines().last()).startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件"))) << r.out.toStdString();
#endif
}

TEST_F(CliTest, ImportWithoutFilesSaysThereIsNothingToUpdate)
{
    const CliOutput r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_});
    // The root itself is in order, so 2 marks a wrong call here, as opposed to the 1 of an import
    // that ran and failed.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("没有数据可以更新"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("usage: lumenra-cli import")));
    // No run was started, so there is neither a log nor a summary on standard output.
    EXPECT_TRUE(r.out.isEmpty());
}

// --json: one object per file and one for the run, each a line of UTF-8 JSON.
TEST_F(CliExamplesTest, JsonGivesAnObjectPerFileAndOneForTheRun)
{
    const QString root = dir + QStringLiteral("/dzh");
    // The missing file stands between two good ones, so its object has to appear in its place and
    // the file after it must still be handled.
    const CliOutput out = run({QStringLiteral("import"), QStringLiteral("--json"), QStringLiteral("--root"), root,
                               QStringLiteral("--series"), dir + QStringLiteral("/examples/市盈率.txt"), QStringLiteral("--series"),
                               dir + QStringLiteral("/none.txt"), QStringLiteral("--unrelated"),
                               dir + QStringLiteral("/examples/市场情绪.txt")});
    EXPECT_EQ(out.exitCode, 1);  // one file missing
    std::vector<QJsonObject> objects;
    // The raw bytes are split because JSON is UTF-8 by definition. The newline after the last
    // object yields an empty last piece, which is skipped; trimming also copes with a carriage
    // return before the newline.
    for (const QByteArray &line : out.rawOut.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        // Each line has to parse by itself, so an object spread over several lines or a plain log
        // line in between stops the test.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        objects.push_back(doc.object());
    }
    // Three file objects and one run object; the fixed indexes used below rely on this count.
    ASSERT_EQ(objects.size(), 4u);
    const struct {
        const char *name, *kind, *outcome;
    } files[] = {{"市盈率", "series", "imported"}, {"none", "series", "missing"}, {"市场情绪", "unrelated", "imported"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(objects[i][QStringLiteral("type")].toString(), QStringLiteral("file"));
        EXPECT_EQ(objects[i][QStringLiteral("name")].toString(), QString::fromUtf8(files[i].name));
        EXPECT_EQ(objects[i][QStringLiteral("kind")].toString(), QString::fromUtf8(files[i].kind));
        EXPECT_EQ(objects[i][QStringLiteral("outcome")].toString(), QString::fromUtf8(files[i].outcome));
        // The missing file has log lines too, so a reader of the JSON learns the reason without
        // the plain text output.
        EXPECT_FALSE(objects[i][QStringLiteral("log")].toArray().isEmpty());
    }
    // The sample's 12 records into 4 new stock files; its header line is no data line.
    EXPECT_EQ(objects[0][QStringLiteral("new")].toInt(), 12);
    EXPECT_EQ(objects[0][QStringLiteral("replaced")].toInt(), 0);
    EXPECT_EQ(objects[0][QStringLiteral("filesWritten")].toInt(), 4);
    EXPECT_EQ(objects[0][QStringLiteral("skipped")].toInt(), 0);
    EXPECT_FALSE(objects[1].contains(QStringLiteral("new")));  // the missing file
    // The run object comes last, after those of the files, since it holds totals that are known
    // only at the end.
    const QJsonObject runObject = objects[3];
    EXPECT_EQ(runObject[QStringLiteral("type")].toString(), QStringLiteral("run"));
    // As in the text summary, the missing file is included in the number of files.
    EXPECT_EQ(runObject[QStringLiteral("files")].toInt(), 3);
    EXPECT_EQ(runObject[QStringLiteral("missing")].toInt(), 1);
    EXPECT_EQ(runObject[QStringLiteral("written")].toArray().size(), 5);  // four .Dat and the .oth
    EXPECT_TRUE(runObject[QStringLiteral("log")].toArray().first().toString().contains(QStringLiteral("所有文件导入完成")));

    // The backup id is the run that undo takes back.
    const CliOutput undo = run({QStringLiteral("undo"), QStringLiteral("--root"), root});
    // Undo is called without a run id, so the id it prints shows which run it chose. The test
    // stops on failure because the output would then hold no such line.
    ASSERT_EQ(undo.exitCode, 0);
    EXPECT_TRUE(undo.out.startsWith(QStringLiteral("undone ") + runObject[QStringLiteral("backup")].toString()))
        << undo.out.toStdString();
}

// --dry-run writes nothing and says what the import then does: the files it creates and
// changes (as the real run's backup lists them) and the records.
TEST_F(CliExamplesTest, DryRunSaysWhatTheImportThenDoes)
{
    const QString root = dir + QStringLiteral("/dzh");
    // A real import comes first, so that the preview has stored records to compare with and can
    // report changed and unchanged ones.
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("--root"), root, QStringLiteral("--series"),
                   dir + QStringLiteral("/examples/市盈率.txt")})
                  .exitCode,
              0);
    QDir().mkpath(dir + QStringLiteral("/new"));
    // The input lies in another folder but has the same base name as the sample, so it goes to the
    // same data name and merges with the records just stored.
    const QString input = dir + QStringLiteral("/new/市盈率.txt");
    WriteBytes(input, lumenra::testing::Gbk(QStringLiteral("SH600000\t2019-09-09\t5.52\r\n"    // as stored
                                                           "SH600000\t2019-09-10\t6\r\n"       // replaces 5.56
                                                           "SH600000\t2019-09-12\t5.6\r\n"     // new date
                                                           "SZ000002\t2019-09-09\t1\r\n")));  // new stock
    // Taken after the first import and before the preview, so a difference later can come only
    // from the dry run.
    const auto before = FilesBelow(root);

    const CliOutput preview = run({QStringLiteral("import"), QStringLiteral("--dry-run"), QStringLiteral("--root"), root,
                                   QStringLiteral("--series"), input});
    ASSERT_EQ(preview.exitCode, 0) << preview.err.toStdString();
    EXPECT_EQ(FilesBelow(root), before);
    // SH600000 of 2019-09-12 and SZ000002 are the 2 added, and 2019-09-10 is the 1 replaced. The
    // input has just one line equal to the store, 2019-09-09, so the second unchanged record must
    // be one that is stored but not named in the input. SZ000002.Dat is the file created and
    // SH600000.Dat the one changed.
    EXPECT_TRUE(preview.out.contains(QStringLiteral(
        "preview 市盈率 (series): 1 file(s) created, 1 changed; 2 record(s) added, 1 replaced, 2 unchanged; "
        "2019-09-09 - 2019-09-12")))
        << preview.out.toStdString();
    // The log reads like that of a real import although nothing is written; it is the preview line
    // that tells the two apart.
    EXPECT_TRUE(preview.out.contains(QStringLiteral("导入成功【序列】数据名：市盈率")));

    const CliOutput real = run({QStringLiteral("import"), QStringLiteral("--json"), QStringLiteral("--root"), root,
                                QStringLiteral("--series"), input});
    ASSERT_EQ(real.exitCode, 0);
    // The run object is on the last line. The trailing newline has to be trimmed before the split,
    // or last() would return an empty piece.
    const QJsonObject runObject = QJsonDocument::fromJson(real.rawOut.trimmed().split('\n').last()).object();
    QStringList written;
    for (const QJsonValue &v : runObject[QStringLiteral("written")].toArray())
        written << v.toString();
    // Sorted so that the order in which the store files were written does not matter.
    written.sort();
    // The paths are relative to the root. The two of them match the 1 created and 1 changed file
    // that the preview announced for the same input.
    EXPECT_EQ(written, (QStringList{QStringLiteral("USERDATA/SelfData/市盈率/SH600000.Dat"),
                                    QStringLiteral("USERDATA/SelfData/市盈率/SZ000002.Dat")}));
    // The id from the run object must be accepted by undo --list --run, which shows that the run
    // left a backup under that id.
    const auto list = run({QStringLiteral("undo"), QStringLiteral("--root"), root, QStringLiteral("--list"), QStringLiteral("--run"),
                           runObject[QStringLiteral("backup")].toString()});
    EXPECT_EQ(list.exitCode, 0);
}

}  // namespace
