// lumenra-cli dump as a child process: store files printed record by record.
#include "fixtures.h"

#include <vector>

namespace {

using namespace lumenra::clitest;
using lumenra::store::SeriesRecord;
using lumenra::testing::SeriesBytes;

// Checks the printed form of time and value, and that .Dat, .dat and .OTH names all select the
// 8-byte series layout.
TEST_F(CliTest, DumpSeriesFile)
{
    // 1567987200 / 3.5 as stored by DZH, then a time with seconds, a negative value and
    // a value that needs all its float digits.
    QByteArray bytes = QByteArray::fromHex("0096755d00006040");
    // The time 0 comes last on purpose of the expected text: records print in file order, not
    // sorted. 1567998645 is 11445 seconds after midnight, hence 03:10:45, with no time zone shift
    // applied.
    bytes += SeriesBytes({{1567998645, -0.25f}, {1568073600, 12345679.0f}, {0, 0.1f}});
    const QString expected = Eol(QStringLiteral("1567987200\t2019-09-09 00:00:00\t3.5\n"
                                                "1567998645\t2019-09-09 03:10:45\t-0.25\n"
                                                "1568073600\t2019-09-10 00:00:00\t12345679\n"
                                                "0\t1970-01-01 00:00:00\t0.1\n"));
    for (const QString &name : {QStringLiteral("SH600000.Dat"), QStringLiteral("x.dat"), QStringLiteral("情绪.OTH")}) {
        SCOPED_TRACE(name.toStdString());
        const CliOutput r = Cli({QStringLiteral("dump"), writeBytes(name, bytes)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, expected);
    }
    // A file of no bytes is a valid store of zero records, so it gives exit 0 and no output, not
    // the refusal that a broken length gets.
    const CliOutput empty = Cli({QStringLiteral("dump"), writeBytes(QStringLiteral("empty.Dat"), {})});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_TRUE(empty.out.isEmpty());
}

TEST_F(CliTest, DumpStringFile)
{
    // The middle record has a 12-character code and an empty text. Its line must still end in the
    // tab, so that a reader finds two fields in each line.
    const QByteArray bytes = StringRecordBytes(QStringLiteral("SH600000"), QStringLiteral("浦发银行")) +
                             StringRecordBytes(QStringLiteral("ABCDEFGHIJKL"), QString()) +
                             StringRecordBytes(QStringLiteral("SZ000001"), QStringLiteral("平安 A"));
    // The layout is chosen by the extension whatever its case, and a base name outside ASCII must
    // reach the child intact.
    for (const QString &name : {QStringLiteral("简称.str"), QStringLiteral("x.STR")}) {
        SCOPED_TRACE(name.toStdString());
        const CliOutput r = Cli({QStringLiteral("dump"), writeBytes(name, bytes)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, Eol(QStringLiteral("SH600000\t浦发银行\nABCDEFGHIJKL\t\nSZ000001\t平安 A\n")));
    }
}

TEST_F(CliTest, DumpOfSomethingElseExitsTwo)
{
    // One complete series record of 8 bytes, from which the wrong lengths below are cut or
    // extended.
    const QByteArray record = QByteArray::fromHex("0096755d00006040");
    // A folder with a store file's extension would pass a check of the name alone.
    QDir().mkpath(path(QStringLiteral("folder.Dat")));
    // 7 and 9 bytes miss the 8-byte record by one on either side, and 255 bytes make no whole
    // string record. The next two hold a good record, so it is the extension that gets them
    // refused.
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
        const CliOutput r = Cli({QStringLiteral("dump"), f});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The message must hold the path exactly as it was passed.
        EXPECT_TRUE(r.err.contains(f)) << r.err.toStdString();
    }
    // A file that is not there fails the call (1), naming it; it is no usage error.
    const CliOutput missing = Cli({QStringLiteral("dump"), path(QStringLiteral("missing.Dat"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty()) << missing.out.toStdString();
    EXPECT_TRUE(missing.err.contains(path(QStringLiteral("missing.Dat")))) << missing.err.toStdString();
}

}  // namespace
