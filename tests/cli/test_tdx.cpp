// lumenra-cli tdx run as a child process on a scratch TDX tree. The files it writes are
// read back here with QDataStream, independently of the program's own record code.
#include "base/codec.h"
#include "../common/clirun.h"

#include <QDataStream>
#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using lumenra::testing::CliOutput;

// lumenra-cli tdx with the arguments after "tdx".
CliOutput Cli(const QStringList &args) { return lumenra::testing::RunCli(QStringList{QStringLiteral("tdx")} + args); }

// One configuration record without its reserved bytes. The stamp stays as raw bytes so that a test
// can check its form itself.
struct CfgItem {
    quint16 number;
    quint8 type;
    QString name;
    QByteArray stamp;
};

// datacfg.dat as a reader that knows only the byte layout sees it.
std::vector<CfgItem> ReadCfg(const QString &path)
{
    // The checks in this reader and in ReadSignals are EXPECT, since gtest's ASSERT macros return
    // without a value and do not compile in a function that returns a vector.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray all = f.readAll();
    // A record is 2 + 2 + 1 + 3 + 48 + 4 = 60 bytes: number, reserved, type, reserved, name,
    // stamp. A remainder means that a record was cut or has another layout.
    EXPECT_EQ(all.size() % 60, 0);
    std::vector<CfgItem> items;
    QDataStream in(all);
    // QDataStream reads big-endian unless told otherwise; number 1 would come out as 256.
    in.setByteOrder(QDataStream::LittleEndian);
    while (!in.atEnd()) {
        CfgItem item;
        quint16 reserved1;
        quint8 reserved2[3];
        char name[48], stamp[4];
        in >> item.number >> reserved1 >> item.type;
        // Raw reads take exactly the given count of bytes, with no length prefix as QDataStream's
        // own strings have. These three only move the stream on to the name at offset 8.
        in.readRawData(reinterpret_cast<char *>(reserved2), 3);
        in.readRawData(name, 48);
        in.readRawData(stamp, 4);
        EXPECT_EQ(reserved1, 0);
        // The name field has a fixed width, so the text ends at the first zero byte, or at byte 48
        // if there is none.
        item.name = lumenra::codec::Decode(QByteArray(name, 48).split('\0').first());
        item.stamp = QByteArray(stamp, 4);
        items.push_back(item);
    }
    return items;
}

// Reads a signal file as 8-byte records, a date written as the number yyyymmdd and a float, in the
// order of the file. Comparing the result with a literal vector thus checks sorting and duplicates
// as well.
std::vector<std::pair<qint32, float>> ReadSignals(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QDataStream in(&f);
    in.setByteOrder(QDataStream::LittleEndian);
    // Without this the stream would read each float as an 8-byte double, its default precision,
    // and lose step with the records after the first date.
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    std::vector<std::pair<qint32, float>> out;
    while (!in.atEnd()) {
        qint32 date;
        float value;
        in >> date >> value;
        out.emplace_back(date, value);
    }
    return out;
}

// Gives each test its own scratch tree, so numbers and files made by one test do not show up in
// another. Within a test the commands share the tree and build on each other's results.
class CliTdxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.filePath(QStringLiteral("tdx"));
        // The folder T0002 has to exist before a command runs, as a root without it is refused
        // with exit code 2. No datacfg.dat is made: the tests start without a configuration.
        ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/T0002/signals")));
    }
    // The path is relative to the scratch folder, not to the TDX root, so a file inside the tree
    // needs the prefix "tdx/". Missing folders are created and an existing file is overwritten.
    // The file is closed on return, so a child process started afterwards sees all its bytes.
    QString write(const QString &rel, const QByteArray &bytes) const
    {
        const QString p = dir_.filePath(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    QString cfg() const { return root_ + QStringLiteral("/T0002/signals/datacfg.dat"); }
    // Signal files lie in one folder per data number. Their names start with 1 for an SH code and
    // 0 for an SZ code: SH600000 is in 1_600000.dat and SZ000001 in 0_000001.dat.
    QString signal(int number, const QString &file) const
    {
        return root_ + QStringLiteral("/T0002/signals/signals_user_%1/").arg(number) + file;
    }

    // Deletes the scratch tree when the fixture is destroyed, after each test.
    QTemporaryDir dir_;
    QString root_;
};

// The time at the start of a log line may have a one-digit hour, and the blank after it is part of
// the match.
const QRegularExpression kTime(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2} "));

// The steps depend on their order: the imports write to number 1 made by the first create, and the
// later comparisons rely on the records of the earlier imports.
TEST_F(CliTdxTest, CreateListImportTwiceAndMerge)
{
    CliOutput r = Cli({QStringLiteral("create"), QStringLiteral("--root"), root_, QStringLiteral("--name"),
                    QStringLiteral("北向资金"), QStringLiteral("--type"), QStringLiteral("series")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Standard output carries just the number, so a script can use it directly; the hint to log in
    // again goes to standard error. With no configuration yet, the number chosen is 1.
    EXPECT_EQ(r.lines(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(r.err.contains(QStringLiteral("请重新登录通达信。")));

    // The number 256 fills the upper byte of the 16-bit field (bytes 00 01), so a writer that
    // stored one byte or swapped the two would be noticed in ReadCfg.
    r = Cli({QStringLiteral("create"), QStringLiteral("--root"), root_, QStringLiteral("--name"), QStringLiteral("简称"),
             QStringLiteral("--type"), QStringLiteral("string"), QStringLiteral("--number"), QStringLiteral("256")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines(), QStringList{QStringLiteral("256")});

    // Taken name; taken number; a number that is no whole number 1 to 65535.
    r = Cli({QStringLiteral("create"), QStringLiteral("--root"), root_, QStringLiteral("--name"),
             QStringLiteral("北向资金"), QStringLiteral("--type"), QStringLiteral("series")});
    // A name or number already in use is a failure of the run (1), whereas 65536 below does not
    // fit the range and counts as a usage error (2).
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("创建失败 北向资金 数据名存在")));
    r = Cli({QStringLiteral("create"), QStringLiteral("--root"), root_, QStringLiteral("--name"), QStringLiteral("新"),
             QStringLiteral("--type"), QStringLiteral("series"), QStringLiteral("--number=256")});
    EXPECT_EQ(r.exitCode, 1);
    r = Cli({QStringLiteral("create"), QStringLiteral("--root"), root_, QStringLiteral("--name"), QStringLiteral("新"),
             QStringLiteral("--type"), QStringLiteral("series"), QStringLiteral("--number"), QStringLiteral("65536")});
    EXPECT_EQ(r.exitCode, 2);

    // Three creates were refused in between, so exactly two records show that none of them added
    // one.
    const auto items = ReadCfg(cfg());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].number, 1);
    EXPECT_EQ(items[0].type, 1);
    EXPECT_EQ(items[0].name, QStringLiteral("北向资金"));
    // The stamp must be four digits in two pairs, each from 00 to 59. Its exact value changes from
    // run to run and is not compared.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-5]\\d[0-5]\\d$")).match(QString::fromLatin1(items[0].stamp)).hasMatch());
    EXPECT_EQ(items[1].number, 256);
    // The type byte is 0 for string data and 1 for series data.
    EXPECT_EQ(items[1].type, 0);
    // The temporary configuration file must be gone once the creates have ended.
    EXPECT_FALSE(QFileInfo::exists(root_ + QStringLiteral("/T0002/signals/datacfg_tmp.dat")));

    r = Cli({QStringLiteral("list"), QStringLiteral("--root"), root_});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines(), (QStringList{QStringLiteral("1\tseries\t北向资金"), QStringLiteral("256\tstring\t简称")}));

    // The input has a heading, dates out of order and one date with a time of day, so a single
    // import covers skipping, sorting and cutting the time off.
    const QString first = write(QStringLiteral("in/北向.txt"),
                                lumenra::codec::Encode(QStringLiteral("代码\t日期\t数值\r\nSH600000\t2019-09-10\t2.5\r\n"
                                                                      "SZ000001\t2019-09-09 15:00:00\t7\r\n"
                                                                      "SH600000\t2019-09-09\t1\r\n")));
    r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--number"), QStringLiteral("1"), first});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.lines();
    ASSERT_EQ(lines.size(), 5);
    for (const QString &l : lines)
        EXPECT_TRUE(kTime.match(l).hasMatch()) << l.toStdString();
    // The name in the log comes from the input file, 北向.txt, and not from the configured name
    // 北向资金. The count of 4 still includes the heading.
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" 开始导入【通达信序列】数据名：北向\t条数：4")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" 导入成功【通达信序列】数据名：北向")));
    // Three records remain after the heading: two for SH600000 and one for SZ000001, hence two
    // stock files.
    EXPECT_TRUE(lines[2].contains(QStringLiteral(" 写入：新增3条，替换0条，股票文件2个")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("第1行是标题行")));
    EXPECT_TRUE(lines[4].contains(QStringLiteral("重新登录通达信")));

    // Repeats 2019-09-10, which is already stored as 2.5, and gives it twice, so the merge has to
    // settle a clash with the store and one within the file.
    const QString second = write(QStringLiteral("in/北向2.txt"),
                                 lumenra::codec::Encode(QStringLiteral("SH600000\t2019-09-11\t3\r\n"
                                                                       "SH600000\t2019-09-10\t4\r\n"
                                                                       "SH600000\t2019-09-10\t5\r\n")));
    r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--number"), QStringLiteral("1"), second});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 09-09 is kept from the first import, 09-10 goes from 2.5 to the last value given, 5, and
    // 09-11 is added. The records end up in date order although the input had the newest first.
    EXPECT_EQ(ReadSignals(signal(1, QStringLiteral("1_600000.dat"))),
              (std::vector<std::pair<qint32, float>>{{20190909, 1.0f}, {20190910, 5.0f}, {20190911, 3.0f}}));
    // The second import has no line for this stock, so its file keeps the one record; the 15:00:00
    // of the input is not part of the stored date.
    EXPECT_EQ(ReadSignals(signal(1, QStringLiteral("0_000001.dat"))),
              (std::vector<std::pair<qint32, float>>{{20190909, 7.0f}}));

    // Values that are no finite single-precision number are refused and named, not
    // stored as 0 or infinity; a file left with no record fails the command.
    const QString odd = write(QStringLiteral("in/北向3.txt"), "SH600000\t2019-09-12\t1e39\r\nSH600000\t2019-09-13\tnan\r\n"
                                                              "SH600000\t2019-09-14\tinf\r\nSH600000\t2019-09-15\t-1e39\r\n");
    // A float ends near 3.4e38, so 1e39 and -1e39 parse as numbers but would overflow to infinity.
    // All four lines are refused, which leaves nothing to import.
    r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--number"), QStringLiteral("1"), odd});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("跳过4行未导入（数值不是数字4行），第1行：数值不是数字：SH600000 2019-09-12 1e39")))
        << r.out.toStdString();
    // The failed import must leave the records of the two earlier ones as they were.
    EXPECT_EQ(ReadSignals(signal(1, QStringLiteral("1_600000.dat"))),
              (std::vector<std::pair<qint32, float>>{{20190909, 1.0f}, {20190910, 5.0f}, {20190911, 3.0f}}));

    // A root without T0002, or T0002 itself, is refused before anything is read.
    for (const QString &bad : {dir_.filePath(QStringLiteral("nowhere")), root_ + QStringLiteral("/T0002")}) {
        r = Cli({QStringLiteral("import"), QStringLiteral("--root"), bad, QStringLiteral("--number"), QStringLiteral("1"), first});
        EXPECT_EQ(r.exitCode, 2) << bad.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        // Standard output stays empty, not even a line that the import has started, since the root
        // is checked first.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(Cli({QStringLiteral("list"), QStringLiteral("--root"), bad}).exitCode, 2);
    }

    // A missing input file fails the run but not the others.
    r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--number"), QStringLiteral("1"),
             dir_.filePath(QStringLiteral("none.txt"))});
    EXPECT_EQ(r.exitCode, 1);
    // The missing file is reported in the log on standard output, unlike a refused root, whose
    // message goes to standard error.
    EXPECT_TRUE(r.out.contains(QStringLiteral(" 文件不存在 ")));
}

TEST_F(CliTdxTest, ABrokenConfigurationIsRefusedAndTheRestartHintNeedsAWrite)
{
    // A datacfg.dat cut in the middle of a record is read by no command.
    QByteArray record(60, '\0');
    // Byte 0 is the low byte of the number and byte 4 the type, so the first record is a valid
    // series entry with number 1 and an empty name; only the tail is broken.
    record[0] = 1;
    record[4] = 1;
    // One whole record of 60 bytes and 16 bytes of a second make 76, the size looked for in the
    // error message and again after the refused create.
    write(QStringLiteral("tdx/T0002/signals/datacfg.dat"), record + record.left(16));
    CliOutput r = Cli({QStringLiteral("list"), QStringLiteral("--root"), root_});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("76"))) << r.err.toStdString();
    r = Cli({QStringLiteral("create"), QStringLiteral("--root"), root_, QStringLiteral("--name"), QStringLiteral("新"),
             QStringLiteral("--type"), QStringLiteral("series")});
    EXPECT_NE(r.exitCode, 0);
    // The refused create must not append to the broken file or shorten it.
    EXPECT_EQ(QFileInfo(cfg()).size(), 76);
    // Clears the broken file away so that the import below is not refused because of it.
    QFile::remove(cfg());

    // A temporary copy a killed run left beside a signal file is removed; an import that
    // writes nothing does not ask for a restart of TDX.
    const QString leftover = write(QStringLiteral("tdx/T0002/signals/signals_user_1/1_600000.dat.lmtmp"), "half");
    // Holds a heading and no record, so the import has nothing to write.
    const QString empty = write(QStringLiteral("in/空.txt"), lumenra::codec::Encode(QStringLiteral("代码\t日期\t数值")));
    r = Cli({QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--number"), QStringLiteral("1"), empty,
             dir_.filePath(QStringLiteral("none.txt"))});
    // The failure is certain because none.txt does not exist.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(r.out.contains(QStringLiteral("重新登录通达信"))) << r.out.toStdString();
}

// Sends SIGTERM in the middle of a long import and expects an orderly end: exit code 1, a message,
// and the hint for what was already written.
TEST_F(CliTdxTest, ImportStopsAfterTheFileUnderWayOnTermination)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QProcess::terminate sends SIGTERM only on POSIX systems";
#else
    QStringList files;
    const QDate start(2000, 1, 1);
    // 300 files of 3000 days each keep the program busy long enough to be stopped part way. They
    // all hold the same stock and dates, from 2000-01-01 to 2008-03-18, so every file merges into
    // the one signal file that is waited for below.
    for (int f = 0; f < 300; ++f) {
        QString text;
        for (int d = 0; d < 3000; ++d)
            text += QStringLiteral("SH600000\t%1\t%2\r\n").arg(start.addDays(d).toString(QStringLiteral("yyyy-MM-dd"))).arg(f);
        files.append(write(QStringLiteral("in/%1.txt").arg(f), text.toLatin1()));
    }
    QProcess p;
    lumenra::testing::PrepareCli(p, QStringList{QStringLiteral("tdx"), QStringLiteral("import"), QStringLiteral("--root"),
                                                root_, QStringLiteral("--number"), QStringLiteral("1")} +
                                        files);
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000));
    // Once the first file is written the run is under way and its handlers are in place.
    QElapsedTimer t;
    t.start();
    // The wait for the process serves as a 5 ms pause between looks at the file, and the 30
    // seconds keep the test from hanging if the file never appears.
    while (!QFileInfo::exists(signal(1, QStringLiteral("1_600000.dat"))) && t.elapsed() < 30000)
        p.waitForFinished(5);
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(60000));
    // QProcess reports CrashExit for a process that a signal killed, so NormalExit shows that the
    // program handled SIGTERM and ended by itself.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString out = lumenra::testing::FromConsole(p.readAllStandardOutput());
    EXPECT_TRUE(lumenra::testing::FromConsole(p.readAllStandardError()).contains(QStringLiteral("stopped")));
    // Each imported file logs one success line; fewer than 300 of them means that the run ended
    // before its list did.
    EXPECT_LT(out.count(QStringLiteral(" 导入成功【通达信序列】")), files.size());
    EXPECT_TRUE(out.contains(QStringLiteral("重新登录通达信")));
#endif
}

TEST_F(CliTdxTest, BlocksAreListedWithTheirCodes)
{
    // Two records of 120 bytes, each with the block's name at offset 0 and its file name at offset
    // 50. The second record therefore starts at 120 and has its file name at 170. The zero bytes
    // left over end the texts.
    QByteArray cfg(240, '\0');
    const QByteArray name = lumenra::codec::Encode(QStringLiteral("我的板块"));
    cfg.replace(0, name.size(), name);
    cfg.replace(50, 4, "WDBK");
    const QByteArray name2 = lumenra::codec::Encode(QStringLiteral("越界"));
    cfg.replace(120, name2.size(), name2);
    cfg.replace(170, 5, "..\\zz");
    write(QStringLiteral("tdx/T0002/blocknew/blocknew.cfg"), cfg);
    // The first digit of a line stands before the six-digit code and is left out of the listing:
    // 1600000 is shown as 600000. ZXG has no record in blocknew.cfg and is still listed, first, as
    // 自选股.
    write(QStringLiteral("tdx/T0002/blocknew/ZXG.blk"), "1600000\r\n");
    write(QStringLiteral("tdx/T0002/blocknew/WDBK.blk"), "0000001\r\n1600036\r\n");

    CliOutput r = Cli({QStringLiteral("blocks"), QStringLiteral("--program-dir"), root_});
    EXPECT_EQ(r.exitCode, 1);  // the unsafe file name is refused
    // The refused block keeps its line with an empty third column, so the exit code of 1 does not
    // cost the other blocks their output.
    EXPECT_EQ(r.lines(), (QStringList{QStringLiteral("自选股\tZXG\t600000"), QStringLiteral("我的板块\tWDBK\t000001 600036"),
                                      QStringLiteral("越界\t..\\zz\t")}));

    // A line break inside a block's name is printed as its own byte, as dump prints one.
    QByteArray odd(120, '\0');
    const QByteArray oddName = lumenra::codec::Encode(QStringLiteral("甲\n乙"));
    odd.replace(0, oddName.size(), oddName);
    odd.replace(50, 2, "zb");
    write(QStringLiteral("tdx/T0002/blocknew/blocknew.cfg"), odd);
    r = Cli({QStringLiteral("blocks"), QStringLiteral("--program-dir"), root_});
    // The row may follow a line end of \n or \r\n, depending on the platform, but the break inside
    // the name has to be a bare \n on both.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n甲\n乙\tzb\t")) || r.out.contains(QStringLiteral("\r\n甲\n乙\tzb\t")))
        << r.out.toStdString();
    // Catches an output stream in text mode, which on Windows would turn the name's \n into \r\n.
    EXPECT_FALSE(r.out.contains(QStringLiteral("甲\r\n乙"))) << r.out.toStdString();

    r = Cli({QStringLiteral("blocks"), QStringLiteral("--program-dir"), dir_.filePath(QStringLiteral("nowhere"))});
    // A wrong program folder is a failure (1) here, while list and import answer a wrong --root
    // with 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("程序未放在通达信根目录")));
}

TEST_F(CliTdxTest, UsageErrors)
{
    // Each row lists the words after "tdx"; the empty list of the first row runs tdx on its own.
    struct Row {
        const char *what;
        QStringList args;
    } rows[] = {
        {"no command", {}},
        {"unknown command", {QStringLiteral("frob")}},
        {"list without root", {QStringLiteral("list")}},
        {"create without type", {QStringLiteral("create"), QStringLiteral("--root"), QStringLiteral("x"), QStringLiteral("--name"), QStringLiteral("a")}},
        {"import without files", {QStringLiteral("import"), QStringLiteral("--root"), QStringLiteral("x"), QStringLiteral("--number"), QStringLiteral("1")}},
        {"import number zero", {QStringLiteral("import"), QStringLiteral("--root"), QStringLiteral("x"), QStringLiteral("--number"), QStringLiteral("0"), QStringLiteral("f")}},
        {"unknown option", {QStringLiteral("list"), QStringLiteral("--root"), QStringLiteral("x"), QStringLiteral("--frob")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Cli(row.args).exitCode, 2);
    }
    // Asking for help is a success, although tdx without a command is a usage error.
    EXPECT_EQ(Cli({QStringLiteral("--help")}).exitCode, 0);
    // A missing configuration file is a failure, not a usage error.
    EXPECT_EQ(Cli({QStringLiteral("list"), QStringLiteral("--root"), root_}).exitCode, 1);
}

}  // namespace
