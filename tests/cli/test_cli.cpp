// lumenra-cli run as a child process: exit status, the operation log on standard output,
// message texts on standard error, and the dump of store files.
#include "base/codec.h"
#include "base/fspath.h"
#include "store/records.h"

#include "../common/clirun.h"
#include "../common/storebytes.h"
#include "../common/testsupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace {

using lumenra::store::SeriesRecord;
using lumenra::testing::SeriesBytes;

// What ends every line the program prints: CR LF on Windows (standard output is in
// binary mode there, so nothing else is added or changed), LF elsewhere.
#ifdef Q_OS_WIN
const QString kEol = QStringLiteral("\r\n");
#else
const QString kEol = QStringLiteral("\n");
#endif

// The expected output written with "\n" between lines, in the platform's line ends.
QString Eol(QString text) { return text.replace(u'\n', kEol); }

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray rawOut, rawErr;
    // Standard output split into lines at the platform's line end, without the final
    // empty piece.
    QStringList lines() const
    {
        QStringList l = out.split(kEol);
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
};

QString FromConsole(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return lumenra::codec::Decode(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

// A time of day H:mm:ss, then the text, which begins with a blank.
const QRegularExpression kLogLine(QStringLiteral("^(\\d{1,2}:\\d{2}:\\d{2})( .*)$"));

QString LogText(const QString &line)
{
    const auto m = kLogLine.match(line);
    return m.hasMatch() ? m.captured(2) : QStringLiteral("<no time of day> ") + line;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.filePath(QStringLiteral("dzh"));
        selfData_ = root_ + QStringLiteral("/USERDATA/SelfData");
        // A DZH installation: it holds USERDATA (SelfData is made by the first import).
        ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/USERDATA")));
    }

    QString path(const QString &rel) const { return dir_.filePath(rel); }

    // Writes the file (its folder made as needed) and returns its path.
    QString writeBytes(const QString &rel, const QByteArray &bytes) const
    {
        const QString p = path(rel);
        lumenra::testing::WriteBytes(p, bytes);
        return p;
    }

    // A text file in code page 936; the lines are joined with CR LF.
    QString writeText(const QString &rel, const QStringList &lines, bool finalBreak = true) const
    {
        QString text = lines.join(QStringLiteral("\r\n"));
        if (finalBreak)
            text += QStringLiteral("\r\n");
        return writeBytes(rel, lumenra::codec::Encode(text));
    }

    static QByteArray StringRecordBytes(const QString &code, const QString &text)
    {
        return lumenra::testing::StringRecordBytes(lumenra::codec::Encode(code), lumenra::codec::Encode(text));
    }

    // childSetup runs in the child before the program starts (POSIX only).
    static CliRun Cli(const QStringList &args, const std::function<void()> &childSetup = {})
    {
        QProcess p;
        p.setProgram(QStringLiteral(LUMENRA_CLI_PATH));
        p.setArguments(args);
        lumenra::testing::UseEnglishTexts(p);
#ifndef Q_OS_WIN
        if (childSetup)
            p.setChildProcessModifier(childSetup);
#else
        (void)childSetup;
#endif
        p.start();
        CliRun r;
        if (!p.waitForStarted(10000)) {
            ADD_FAILURE() << "lumenra-cli did not start: " << p.errorString().toStdString();
            return r;
        }
        // Standard input stays open: a program that waited for input would time out here.
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << "lumenra-cli did not finish (waiting for input?)";
            p.kill();
            p.waitForFinished();
            return r;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        r.exitCode = p.exitCode();
        r.rawOut = p.readAllStandardOutput();
        r.rawErr = p.readAllStandardError();
        r.out = FromConsole(r.rawOut);
        r.err = FromConsole(r.rawErr);
        return r;
    }

    // Writes the three sample inputs (related series, string, unrelated series).
    void writeSamples()
    {
        series_ = writeText(QStringLiteral("in/市盈率.txt"),
                            {QStringLiteral("代码 日期 市盈率"), QStringLiteral("SH600000\t2019-09-09\t5.5"),
                             QStringLiteral("SZ000001\t2019-09-09\t7"), QStringLiteral("SH600000\t2019-09-10\t5.6")});
        strings_ = writeText(QStringLiteral("in/公司简称.txt"),
                             {QStringLiteral("SH600000\t浦发银行"), QStringLiteral("SZ000001\t平安银行")});
        unrelated_ = writeText(QStringLiteral("in/市场情绪.txt"),
                               {QStringLiteral("2019-09-09\t1.5"), QStringLiteral("2019-09-10\t1.6")}, false);
    }

    QTemporaryDir dir_;
    QString root_, selfData_;
    QString series_, strings_, unrelated_;
};

TEST_F(CliTest, ImportRunsPassesInFixedOrderAndWritesTheStore)
{
    writeSamples();
    // A stored SH600000.Dat that the import merges into.
    writeBytes(QStringLiteral("dzh/USERDATA/SelfData/市盈率/SH600000.Dat"),
               SeriesBytes({{1568073600, 9.9f}, {1567900800, 1.0f}}));

    // Options in the reverse of the pass order.
    const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--unrelated"), unrelated_, QStringLiteral("--string"),
                       strings_, QStringLiteral("--series"), series_, QStringLiteral("--root"), root_});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QStringList lines = r.lines();
    for (const QString &line : lines)
        EXPECT_TRUE(kLogLine.match(line).hasMatch()) << "no time of day: " << line.toStdString();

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
    ASSERT_EQ(lines.size(), expected.size()) << r.out.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(QRegularExpression(expected[i]).match(LogText(lines[i])).hasMatch())
            << "line " << i << ": " << lines[i].toStdString();

    // What was written, read back through the dump command.
    const CliRun sh = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/市盈率/SH600000.Dat")});
    EXPECT_EQ(sh.exitCode, 0) << sh.err.toStdString();
    EXPECT_EQ(sh.out, Eol(QStringLiteral("1567900800\t2019-09-08 00:00:00\t1\n"
                                         "1567987200\t2019-09-09 00:00:00\t5.5\n"
                                         "1568073600\t2019-09-10 00:00:00\t5.6\n")));
    const CliRun sz = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/市盈率/SZ000001.Dat")});
    EXPECT_EQ(sz.out, Eol(QStringLiteral("1567987200\t2019-09-09 00:00:00\t7\n")));
    const CliRun str = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/公司简称.str")});
    EXPECT_EQ(str.out, Eol(QStringLiteral("SH600000\t浦发银行\nSZ000001\t平安银行\n")));
    const CliRun oth = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/市场情绪.oth")});
    EXPECT_EQ(oth.out, Eol(QStringLiteral("1568073600\t2019-09-10 00:00:00\t1.6\n"
                                          "1567987200\t2019-09-09 00:00:00\t1.5\n")));
}

TEST_F(CliTest, FilesOfOnePassKeepTheirOrderAcrossInterleavedOptions)
{
    const QString a = writeText(QStringLiteral("in/甲.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    const QString b = writeText(QStringLiteral("in/乙.txt"), {QStringLiteral("SH600000\t2019-09-09\t2")});
    const QString s = writeText(QStringLiteral("in/丙.txt"), {QStringLiteral("SH600000\t浦发")});
    const QString u = writeText(QStringLiteral("in/丁.txt"), {QStringLiteral("2019-09-09\t3")});
    const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--unrelated"), u, QStringLiteral("--series"), a,
                       QStringLiteral("--string"), s, QStringLiteral("--root=") + root_, QStringLiteral("--series"), b});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList starts;
    for (const QString &line : r.lines()) {
        const QString text = LogText(line);
        if (text.startsWith(QStringLiteral(" 开始导入")))
            starts.append(text.section(u'\t', 0, 0));
    }
    EXPECT_EQ(starts, QStringList({QStringLiteral(" 开始导入【序列】数据名：甲"), QStringLiteral(" 开始导入【序列】数据名：乙"),
                                   QStringLiteral(" 开始导入【字符串】数据名：丙"),
                                   QStringLiteral(" 开始导入【无关序列】数据名：丁")}));
}

TEST_F(CliTest, MissingSeriesFileIsReportedAndExitsOne)
{
    writeSamples();
    const QString missing = path(QStringLiteral("in/不存在.txt"));
    const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), missing,
                       QStringLiteral("--series"), series_});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(LogText(lines.first()), QStringLiteral(" 文件不存在 ") + lumenra::DisplayPath(missing));
    // The next file is still imported.
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入成功【序列】数据名：市盈率")));
    EXPECT_TRUE(QFile::exists(selfData_ + QStringLiteral("/市盈率/SH600000.Dat")));
    EXPECT_TRUE(LogText(lines.last()).startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件")));
}

TEST_F(CliTest, FailedImportExitsOne)
{
    struct Case {
        const char *what;
        QString option;
        QString input;
        QString storeFile;  // under SelfData; must not have been written
    };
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
        const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, c.option, c.input});
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("导入成功"))) << r.out.toStdString();
        ASSERT_FALSE(r.lines().isEmpty());
        EXPECT_TRUE(LogText(r.lines().last()).startsWith(QStringLiteral(" 所有文件导入完成，导入1个文件")))
            << r.out.toStdString();
        EXPECT_FALSE(QFile::exists(selfData_ + u'/' + c.storeFile));
    }
}

// The files users really have: each row's input, its exit status, what the store holds
// afterwards and a line the log must hold.
TEST_F(CliTest, FilesAsUsersHaveThemAreReadOrRefusedByName)
{
    const QString notText = QStringLiteral("不是文本文件，请在 Excel 中另存为“文本文件(制表符分隔)”");
    const QString badCode = QStringLiteral("代码不对（应为SH600000或600000.SH的形式）");
    const QString badValue = QStringLiteral("数值不是数字");
    QByteArray utf16(QByteArray("\xFF\xFE", 2));
    for (QChar c : QStringLiteral("SH600000\t浦发\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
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
    const auto rec = [](int32_t t, float v) { return SeriesBytes({{t, v}}); };
    const int32_t k0105 = 1704412800;  // 2024-01-05
    const int32_t k0109 = 1704758400;  // 2024-01-09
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
        const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QString::fromLatin1(row.option), input});
        EXPECT_EQ(r.exitCode, row.exitCode) << r.out.toStdString();
        const QString store = selfData_ + u'/' + row.storeFile;
        if (row.store.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(store)) << store.toStdString();
        else
            EXPECT_EQ(lumenra::testing::ReadBytes(store), row.store);
        QStringList texts;
        for (const QString &line : r.lines())
            texts << LogText(line);
        EXPECT_TRUE(texts.contains(row.logLine)) << r.out.toStdString();
        if (row.exitCode != 0) {
            EXPECT_FALSE(r.out.contains(QStringLiteral("导入成功"))) << r.out.toStdString();
        }
    }
}

// A root that is no DZH installation is refused with exit 2 before anything is written,
// naming what is wrong; --create-store imports there all the same.
TEST_F(CliTest, ARootWithoutUserdataIsRefusedUnlessAStoreIsToBeCreated)
{
    const QString input = writeText(QStringLiteral("in/r.txt"), {QStringLiteral("SH600000\t2024-01-05\t1")});
    const QString other = dir_.filePath(QStringLiteral("elsewhere"));
    struct Row {
        const char *what;
        QString root;
        QString said;  // on standard error
    };
    const Row rows[] = {
        {"mistyped root", other, QStringLiteral("下没有 USERDATA 文件夹，看起来不是大智慧的安装目录。")},
        {"SelfData pasted as the root", root_ + QStringLiteral("/USERDATA/SelfData"),
         QStringLiteral("大智慧根目录应是 ") + QDir::toNativeSeparators(root_)},
    };
    ASSERT_TRUE(QDir().mkpath(selfData_));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), row.root, QStringLiteral("--series"), input});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(row.said)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(row.root + QStringLiteral("/USERDATA/SelfData/r"))) << "nothing written";
    }
    // A root in quotes, as "复制为路径" gives it, is the root itself.
    const CliRun quoted = Cli({QStringLiteral("import"), QStringLiteral("--root"), u'"' + root_ + QStringLiteral("\" "),
                               QStringLiteral("--series"), input});
    EXPECT_EQ(quoted.exitCode, 0) << quoted.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(selfData_ + QStringLiteral("/r/SH600000.Dat")));

    const CliRun created = Cli({QStringLiteral("import"), QStringLiteral("--root"), other, QStringLiteral("--create-store"),
                                QStringLiteral("--series"), input});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/USERDATA/SelfData/r/SH600000.Dat")));
}

// Every help text ends its lines as every other printed line does.
TEST_F(CliTest, HelpTextsEndTheirLinesInTheSystemsLineEnd)
{
    const QStringList helps[] = {
        {QStringLiteral("--help")},
        {QStringLiteral("import"), QStringLiteral("--help")},
        {QStringLiteral("collect"), QStringLiteral("--help")},
        {QStringLiteral("tdx"), QStringLiteral("--help")},
        {QStringLiteral("tdx"), QStringLiteral("list"), QStringLiteral("--help")},
    };
    for (const QStringList &args : helps) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun r = Cli(args);
        EXPECT_EQ(r.exitCode, 0);
        ASSERT_TRUE(r.rawOut.endsWith('\n'));
        const qsizetype lineEnds = r.rawOut.count('\n');
        EXPECT_GT(lineEnds, 3);
#ifdef Q_OS_WIN
        EXPECT_EQ(r.rawOut.count("\r\n"), lineEnds);
#else
        EXPECT_EQ(r.rawOut.count('\r'), 0);
#endif
    }
}

TEST_F(CliTest, StringStoreErrorGoesToStandardErrorAndTraceLog)
{
    // A data name of its own, so that this run's trace line can be told from others'.
    const QString name = QStringLiteral("简称") + QFileInfo(dir_.path()).fileName();
    const QString strings = writeText(QStringLiteral("in/") + name + QStringLiteral(".txt"), {QStringLiteral("SH600000\t浦发")});
    const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--string"), strings});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("错 误 号: \t76"))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("错 误 号")));

    // run.log lies beside the program.
    QFile log(QFileInfo(QStringLiteral(LUMENRA_CLI_PATH)).dir().filePath(QStringLiteral("run.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString trace = lumenra::codec::Decode(log.readAll());
    EXPECT_TRUE(trace.contains(QStringLiteral(" 写入字符串(") + name + QStringLiteral(")数据错误76")));
}

TEST_F(CliTest, SyncAndWorkerOptionsWriteTheSameStore)
{
    writeSamples();
    const std::vector<std::pair<const char *, QStringList>> cases = {
        {"--sync", {QStringLiteral("--sync")}},
        {"one worker", {QStringLiteral("--workers"), QStringLiteral("1")}},
        {"two workers", {QStringLiteral("--workers=2")}},
    };
    for (const auto &[what, extra] : cases) {
        SCOPED_TRACE(what);
        QDir(root_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/USERDATA")));
        const CliRun r = Cli(QStringList{QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"),
                                         series_} + extra);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const CliRun sh = Cli({QStringLiteral("dump"), selfData_ + QStringLiteral("/市盈率/SH600000.Dat")});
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
    const QString strings = writeText(QStringLiteral("in/c|d.txt"), {QStringLiteral("SH600000\t浦发")});
    const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), series,
                          QStringLiteral("--string"), strings});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(selfData_ + QStringLiteral("/a|b/SH600000.Dat")));
    EXPECT_TRUE(QFile::exists(selfData_ + QStringLiteral("/c|d.str")));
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
    for (int d = 0; d < 600; ++d)
        lines << QStringLiteral("SH600000\t%1\t%2")
                     .arg(QDate(2010, 1, 1).addDays(d).toString(QStringLiteral("yyyy-MM-dd")))
                     .arg(d);
    const QString big = writeText(QStringLiteral("in/大.txt"), lines);
    const QString small = writeText(QStringLiteral("in/小.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), big,
                          QStringLiteral("--series"), small},
                         [] {
                             struct rlimit limit{4096, 4096};
                             ::setrlimit(RLIMIT_FSIZE, &limit);
                         });
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入失败【序列】数据名：大"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入成功【序列】数据名：小"))) << r.out.toStdString();
    ASSERT_FALSE(r.lines().isEmpty());
    EXPECT_TRUE(LogText(r.lines().last()).startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件"))) << r.out.toStdString();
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
        QFile f(huge);
        ASSERT_TRUE(f.resize(qint64(3) << 30));
    }
    const QString small = writeText(QStringLiteral("in/小.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), huge,
                          QStringLiteral("--series"), small},
                         [] {
                             struct rlimit limit{rlim_t(1536) << 20, rlim_t(1536) << 20};
                             ::setrlimit(RLIMIT_AS, &limit);
                         });
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入失败【序列】数据名：巨"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 导入成功【序列】数据名：小"))) << r.out.toStdString();
    ASSERT_FALSE(r.lines().isEmpty());
    EXPECT_TRUE(LogText(r.lines().last()).startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件"))) << r.out.toStdString();
#endif
}

TEST_F(CliTest, UsageErrorsExitTwo)
{
    const QString input = writeText(QStringLiteral("in/x.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    struct Case {
        const char *what;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {"no command", {}},
        {"unknown command", {QStringLiteral("export")}},
        {"import without root", {QStringLiteral("import"), QStringLiteral("--series"), input}},
        {"root without value", {QStringLiteral("import"), QStringLiteral("--series"), input, QStringLiteral("--root")}},
        {"series without value", {QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series")}},
        {"empty root", {QStringLiteral("import"), QStringLiteral("--root="), QStringLiteral("--series"), input}},
        {"unknown option",
         {QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--serie"), input}},
        {"stray argument", {QStringLiteral("import"), QStringLiteral("--root"), root_, input}},
        {"no worker", {QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--workers"),
                       QStringLiteral("0"), QStringLiteral("--series"), input}},
        {"workers not a number", {QStringLiteral("import"), QStringLiteral("--root"), root_,
                                  QStringLiteral("--workers=two"), QStringLiteral("--series"), input}},
        {"dump without file", {QStringLiteral("dump")}},
        {"dump with two files", {QStringLiteral("dump"), QStringLiteral("a.Dat"), QStringLiteral("b.Dat")}},
        {"dump unknown option", {QStringLiteral("dump"), QStringLiteral("--all"), QStringLiteral("a.Dat")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: lumenra-cli"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QDir(selfData_).exists()) << "a usage error must not touch the store";
}

TEST_F(CliTest, ImportWithoutFilesSaysThereIsNothingToUpdate)
{
    const CliRun r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("没有数据可以更新"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("usage: lumenra-cli import")));
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(CliTest, HelpExitsZero)
{
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{QStringLiteral("--help")}, QStringLiteral("Commands:")},
        {{QStringLiteral("-h")}, QStringLiteral("Commands:")},
        {{QStringLiteral("help"), QStringLiteral("dump")}, QStringLiteral("usage: lumenra-cli dump")},
        {{QStringLiteral("import"), QStringLiteral("--help")}, QStringLiteral("usage: lumenra-cli import")},
        {{QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("-h")},
         QStringLiteral("usage: lumenra-cli import")},
        {{QStringLiteral("dump"), QStringLiteral("-h")}, QStringLiteral("usage: lumenra-cli dump")},
    };
    for (const auto &[args, text] : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun r = Cli(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.contains(text)) << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("usage"))) << r.err.toStdString();
    }
    EXPECT_FALSE(QDir(selfData_).exists());
}

TEST_F(CliTest, DumpSeriesFile)
{
    // 1567987200 / 3.5 as stored by DZH, then a time with seconds, a negative value and
    // a value that needs all its float digits.
    QByteArray bytes = QByteArray::fromHex("0096755d00006040");
    bytes += SeriesBytes({{1567998645, -0.25f}, {1568073600, 12345679.0f}, {0, 0.1f}});
    const QString expected = Eol(QStringLiteral("1567987200\t2019-09-09 00:00:00\t3.5\n"
                                                "1567998645\t2019-09-09 03:10:45\t-0.25\n"
                                                "1568073600\t2019-09-10 00:00:00\t12345679\n"
                                                "0\t1970-01-01 00:00:00\t0.1\n"));
    for (const QString &name : {QStringLiteral("SH600000.Dat"), QStringLiteral("x.dat"), QStringLiteral("情绪.OTH")}) {
        SCOPED_TRACE(name.toStdString());
        const CliRun r = Cli({QStringLiteral("dump"), writeBytes(name, bytes)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, expected);
    }
    const CliRun empty = Cli({QStringLiteral("dump"), writeBytes(QStringLiteral("empty.Dat"), {})});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_TRUE(empty.out.isEmpty());
}

TEST_F(CliTest, DumpStringFile)
{
    const QByteArray bytes = StringRecordBytes(QStringLiteral("SH600000"), QStringLiteral("浦发银行")) +
                             StringRecordBytes(QStringLiteral("ABCDEFGHIJKL"), QString()) +
                             StringRecordBytes(QStringLiteral("SZ000001"), QStringLiteral("平安 A"));
    for (const QString &name : {QStringLiteral("简称.str"), QStringLiteral("x.STR")}) {
        SCOPED_TRACE(name.toStdString());
        const CliRun r = Cli({QStringLiteral("dump"), writeBytes(name, bytes)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, Eol(QStringLiteral("SH600000\t浦发银行\nABCDEFGHIJKL\t\nSZ000001\t平安 A\n")));
    }
}

// Every line printed ends in exactly the platform's line end, on standard output and
// standard error alike; a line break stored inside a text is printed as its own byte.
TEST_F(CliTest, PrintedLinesEndInThePlatformLineEnd)
{
    writeSamples();
    const QByteArray eol = kEol.toLatin1();
    // A lone LF or CR not followed or preceded by the other half of CR LF.
    auto strayBreaks = [](const QByteArray &bytes) {
        int stray = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
#ifdef Q_OS_WIN
            if ((bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ||
                (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
                ++stray;
#else
            if (bytes[i] == '\r')
                ++stray;
#endif
        }
        return stray;
    };
    struct Case {
        const char *what;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {"import log", {QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), series_}},
        {"help", {QStringLiteral("--help")}},
        {"usage error", {QStringLiteral("import"), QStringLiteral("--series")}},
        {"nothing to update", {QStringLiteral("import"), QStringLiteral("--root"), root_}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = Cli(c.args);
        const QByteArray printed = r.rawOut.isEmpty() ? r.rawErr : r.rawOut;
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_TRUE(printed.endsWith(eol)) << printed.right(8).toHex().toStdString();
        EXPECT_EQ(strayBreaks(r.rawOut), 0) << r.rawOut.toStdString();
        EXPECT_EQ(strayBreaks(r.rawErr), 0) << r.rawErr.toStdString();
    }

    const QByteArray records = StringRecordBytes(QStringLiteral("SH600000"), QStringLiteral("浦发\n银行")) +
                               StringRecordBytes(QStringLiteral("SZ000001"), QStringLiteral("平安\r银行"));
    const CliRun dump = Cli({QStringLiteral("dump"), writeBytes(QStringLiteral("换行.str"), records)});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_EQ(dump.out, QStringLiteral("SH600000\t浦发\n银行") + kEol + QStringLiteral("SZ000001\t平安\r银行") + kEol);
}

TEST_F(CliTest, DumpOfSomethingElseExitsTwo)
{
    const QByteArray record = QByteArray::fromHex("0096755d00006040");
    QDir().mkpath(path(QStringLiteral("folder.Dat")));
    const QStringList files = {
        writeBytes(QStringLiteral("seven.Dat"), record.left(7)),
        writeBytes(QStringLiteral("nine.oth"), record + '\0'),
        writeBytes(QStringLiteral("short.str"), QByteArray(255, '\0')),
        writeBytes(QStringLiteral("record.txt"), record),
        writeBytes(QStringLiteral("noextension"), record),
        path(QStringLiteral("folder.Dat")),
    };
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        const CliRun r = Cli({QStringLiteral("dump"), f});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(f)) << r.err.toStdString();
    }
    // A file that is not there fails the call (1), naming it; it is no usage error.
    const CliRun missing = Cli({QStringLiteral("dump"), path(QStringLiteral("missing.Dat"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty()) << missing.out.toStdString();
    EXPECT_TRUE(missing.err.contains(path(QStringLiteral("missing.Dat")))) << missing.err.toStdString();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
