// Store layout, record bytes, stored values and the fast parsers.
#include "store_fixture.h"

#include "base/crlflines.h"
#include "store/fastparse.h"
#include "store/inputtext.h"
#include "store/importers.h"

#include <QTimeZone>

#include <bit>
#include <cmath>
#include <optional>
#include <random>
#include <limits>

using namespace lumenra;
using namespace lumenra::store;
using namespace lumenra::store::testing;

TEST(SeriesRecordTest, WorkedExampleBytes)
{
    char out[8];
    EncodeSeries({1567987200, 3.5f}, out);
    const QByteArray expected = QByteArray::fromHex("0096755d00006040");
    EXPECT_EQ(QByteArray(out, 8), expected);
    EXPECT_EQ(DecodeSeries(expected.constData()), (SeriesRecord{1567987200, 3.5f}));
    // Negative times are two's complement, little-endian.
    EncodeSeries({-2, -1.0f}, out);
    EXPECT_EQ(QByteArray(out, 8), QByteArray::fromHex("feffffff000080bf"));
}

TEST(StringRecordTest, CodeIsCutAt12BytesAndZeroFilled)
{
    QByteArray rec(kStringRecordSize, 'x');
    EncodeString("SH600000ABCDEFG", Gbk(QStringLiteral("浦发")), rec.data());
    EXPECT_EQ(rec.left(12), QByteArray("SH600000ABCD"));
    EXPECT_EQ(rec.mid(12, 4), Gbk(QStringLiteral("浦发")));
    EXPECT_EQ(rec.mid(16), QByteArray(kStringRecordSize - 16, '\0'));
    const StringRecord back = DecodeString(rec.constData());
    EXPECT_EQ(back.code, QByteArray("SH600000ABCD"));
    EXPECT_EQ(back.text, Gbk(QStringLiteral("浦发")));

    // An empty code or text (views without data) gives zero bytes; run under the
    // sanitizers this also checks that no null pointer reaches memcpy.
    QByteArray blank(kStringRecordSize, 'x');
    EncodeString(QByteArrayView(), QByteArrayView(), blank.data());
    EXPECT_EQ(blank, QByteArray(kStringRecordSize, '\0'));

    // Reading drops every zero byte of the code, not only the trailing ones.
    QByteArray odd(kStringRecordSize, '\0');
    odd.replace(0, 5, QByteArray("SH\0" "60", 5));
    EXPECT_EQ(DecodeString(odd.constData()).code, QByteArray("SH60"));
    // In place: the usual code is a view, the odd one is left to DecodeString.
    EXPECT_FALSE(ViewString(odd.constData()).codeInPlace);
    const StringRecordView v = ViewString(rec.constData());
    EXPECT_TRUE(v.codeInPlace);
    EXPECT_EQ(v.code.toByteArray(), back.code);
    EXPECT_EQ(v.text.toByteArray(), back.text);
}

TEST(StorePathsTest, FileNameFromCodeNumber)
{
    struct Row {
        const char *what;
        int number;
        const char *name;
    };
    const Row rows[] = {
        {"lowest", 1, "SZ000001.Dat"},
        {"zero-padded", 750, "SZ000750.Dat"},
        {"last Shenzhen number", 599999, "SZ599999.Dat"},
        {"first Shanghai number", 600000, "SH600000.Dat"},
        {"highest", 999999, "SH999999.Dat"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SeriesFileName(row.number), QString::fromLatin1(row.name));
    }
}

TEST(StorePathsTest, DoubledBackslashesCollapseForSeriesOnly)
{
    EXPECT_EQ(SeriesFolder(QStringLiteral("C:\\dzh\\"), QStringLiteral("利润")),
              QStringLiteral("C:\\dzh\\USERDATA\\SelfData\\利润\\"));
    EXPECT_EQ(SelfDataFolder(QStringLiteral("C:\\dzh")), QStringLiteral("C:\\dzh\\USERDATA\\SelfData\\"));
    EXPECT_EQ(UnrelatedFilePath(QStringLiteral("C:\\dzh\\"), QStringLiteral("x")),
              QStringLiteral("C:\\dzh\\USERDATA\\SelfData\\x.oth"));
    // String data is joined as it stands.
    EXPECT_EQ(StringFilePath(QStringLiteral("C:\\dzh\\"), QStringLiteral("x")),
              QStringLiteral("C:\\dzh\\\\USERDATA\\SelfData\\x.str"));
    // A network root keeps its leading pair.
    EXPECT_EQ(SelfDataFolder(QStringLiteral("\\\\nas\\dzh\\")), QStringLiteral("\\\\nas\\dzh\\USERDATA\\SelfData\\"));
}

TEST(StorePathsTest, MakeFolderPathCreatesEveryLevel)
{
    QTemporaryDir tmp;
    const QString deep = tmp.path() + QStringLiteral("\\dzh\\USERDATA\\SelfData\\利润\\");
    EXPECT_TRUE(MakeFolderPath(deep).ok());
    EXPECT_TRUE(QFileInfo(ToFsPath(deep)).isDir());
    EXPECT_TRUE(MakeFolderPath(deep).ok());  // already there
    // A file in the way: nothing is created, and the status says so.
    WriteBytes(tmp.path() + QStringLiteral("/blocker"), "x");
    const Status blocked = MakeFolderPath(tmp.path() + QStringLiteral("/blocker/sub/"));
    EXPECT_FALSE(blocked.ok());
    EXPECT_TRUE(blocked.detail().contains(QStringLiteral("blocker"))) << blocked.message().toStdString();
    EXPECT_FALSE(Exists(tmp.path() + QStringLiteral("/blocker/sub")));
}

TEST(SevenDigitTextTest, Table)
{
    struct Row {
        const char *what;
        float value;
        const char *expected;
    };
    const Row rows[] = {
        {"one decimal", 3.5f, "3.5"},
        {"rounded to seven digits", 12345679.0f, "12345680"},
        {"tenth", 0.1f, "0.1"},
        {"small, no exponent", 1e-5f, "0.00001"},
        {"three decimals", 123.456f, "123.456"},
        {"negative", -2.25f, "-2.25"},
        {"large, no exponent", 1e20f, "100000000000000000000"},
        {"zero", 0.0f, "0"},
        {"integer", 7.0f, "7"},
        {"not exact in binary", 9.9f, "9.9"},
        {"a third", 1.0f / 3, "0.3333333"},
        {"negative zero", -0.0f, "0"},
        {"2 to the 24th", 16777216.0f, "16777220"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SevenDigitText(row.value), QString::fromLatin1(row.expected));
    }
}

TEST(SecondsTextTest, ShortestDecimal)
{
    struct Row {
        const char *what;
        qint64 ms;
        const char *expected;
    };
    const Row rows[] = {
        {"three decimals", 2328, "2.328"}, {"whole seconds", 12000, "12"}, {"trailing zero dropped", 1250, "1.25"},
        {"zero", 0, "0"},                  {"milliseconds", 5, "0.005"},   {"another", 3547, "3.547"},
        {"tenth", 100, "0.1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SecondsText(row.ms), QString::fromLatin1(row.expected));
    }
}

TEST(SeriesRecordTest, WholeFileHelpersLeaveTrailingBytes)
{
    const std::vector<SeriesRecord> records{{1567987200, 3.5f}, {0, -1.0f}, {-2, 0.25f}};
    const QByteArray bytes = EncodeSeriesFile(records);
    ASSERT_EQ(bytes.size(), 3 * kSeriesRecordSize);
    EXPECT_EQ(DecodeSeriesFile(bytes), records);
    QByteArray appended;
    for (const SeriesRecord &r : records)
        AppendSeries(appended, r);
    EXPECT_EQ(appended, bytes);
    // Bytes short of a whole record stay in the view.
    QByteArrayView in = QByteArrayView(bytes).first(bytes.size() - 3);
    SeriesRecord r;
    EXPECT_TRUE(DecodeSeriesFrom(in, r));
    EXPECT_TRUE(DecodeSeriesFrom(in, r));
    EXPECT_EQ(r, records[1]);
    EXPECT_FALSE(DecodeSeriesFrom(in, r));
    EXPECT_EQ(in.size(), kSeriesRecordSize - 3);
    EXPECT_EQ(DecodeSeriesFile(QByteArrayView(bytes).first(bytes.size() - 3)).size(), 2u);
}

TEST(StoreFilesTest, ReadSkipsTimesBelowOneAndRewriteEndsAtNewLength)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/a.Dat");
    WriteBytes(path, SeriesBytes({{5, 1.0f}, {0, 2.0f}, {-7, 3.0f}, {9, 4.0f}}));
    const auto r = ReadSeriesFile(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, (std::vector<SeriesRecord>{{5, 1.0f}, {9, 4.0f}}));

    ASSERT_TRUE(WriteSeriesFile(path, {{7, 1.5f}}).ok());
    EXPECT_EQ(ReadBytes(path), SeriesBytes({{7, 1.5f}}));
    EXPECT_FALSE(Exists(TempPathFor(path)));

    const auto missing = ReadSeriesFile(tmp.path() + QStringLiteral("/none.Dat"));
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing.value.empty());
}

// The importers' fast paths must give exactly what the general routines give.
TEST(FastPathTest, DecimalsMatchTheGeneralConversion)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(rng() % 15);
        QByteArray text;
        if (rng() % 4 == 0)
            text += '-';
        const int point = int(rng() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += '.';
            text += char('0' + rng() % 10);
        }
        double fast = 0;
        ASSERT_TRUE(detail::FastDecimal(text, fast)) << text.constData();
        const double general = LeadingNumber(QByteArrayView(text));
        ASSERT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(general)) << text.constData();
    }
    double v;
    for (const char *other : {"", "-", ".", "1e5", "+1", "1,2", "1234567890123456", " 1", "1.2.3"})
        EXPECT_FALSE(detail::FastDecimal(QByteArrayView(other), v)) << other;
}

TEST(FastPathTest, EveryDayMatchesDateToUnix)
{
    int32_t fast = 0;
    for (int64_t s = CivilToSeconds({1901, 12, 1}); s < CivilToSeconds({2038, 2, 1}); s += 86400) {
        const CivilTime t = SecondsToCivil(s);
        const QByteArray text = QStringLiteral("%1-%2-%3")
                                    .arg(t.year, 4, 10, QLatin1Char('0'))
                                    .arg(t.month, 2, 10, QLatin1Char('0'))
                                    .arg(t.day, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        if (detail::FastDate(text, fast)) {
            const auto general = DateToUnix(QByteArrayView(text));
            ASSERT_TRUE(general.ok()) << text.constData();
            ASSERT_EQ(fast, general.value) << text.constData();
        } else {
            EXPECT_TRUE(t.year < 1902 || t.year > 2037) << text.constData();
        }
    }
    for (const char *other : {"2019-02-29", "2019-13-01", "2019-00-10", "2019-09/09", "2019-9-9", "2019-09-32"})
        EXPECT_FALSE(detail::FastDate(QByteArrayView(other), fast)) << other;
}

TEST(CodeNumberTest, Table)
{
    using V = detail::CodeRead::Verdict;
    struct Row {
        const char *what;
        QByteArray field;
        bool utf8;
        V verdict;
        int32_t number;  // when Ok
    };
    const Row rows[] = {
        {"Shanghai code", "SH600000", false, V::Ok, 600000},
        {"Shenzhen code", "SZ000001", false, V::Ok, 1},
        {"lower-case prefix", "sz000001", false, V::Ok, 1},
        {"seven digits are out of range", "SH1000000", false, V::OutOfRange, 0},
        {"negative is out of range", "SH-000001", false, V::OutOfRange, 0},
        {"two double-byte characters first", Gbk(QStringLiteral("沪市600000")), false, V::Ok, 600000},
        {"two UTF-8 characters first", QStringLiteral("沪市600000").toUtf8(), true, V::Ok, 600000},
        {"a half rounds to even, down", "SH600000.5", false, V::Ok, 600000},
        {"a half rounds to even, up", "SH600001.5", false, V::Ok, 600002},
        {"market suffix, upper case", "600000.SH", false, V::Ok, 600000},
        {"market suffix, lower case", "000001.sz", false, V::Ok, 1},
        {"no prefix: its digits would be swallowed", "300750", false, V::Refused, 0},
        {"no prefix, Shanghai", "600000", false, V::Refused, 0},
        {"Excel's stripped code", "1", false, V::Refused, 0},
        {"a digit in the prefix", "S600000", false, V::Refused, 0},
        {"a full-width digit in the prefix", QStringLiteral("深６00000").toUtf8(), true, V::Refused, 0},
        {"fewer than six digits", "SH60000", false, V::Refused, 0},
        {"no digits", "SH", false, V::Refused, 0},
        {"letters after the prefix", "SHABC", false, V::Refused, 0},
        {"a header", Gbk(QStringLiteral("代码")), false, V::Refused, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const detail::CodeRead read = detail::ReadCode(row.field, row.utf8);
        EXPECT_EQ(read.verdict, row.verdict);
        if (row.verdict == V::Ok) {
            EXPECT_EQ(read.number, row.number);
        }
    }
    EXPECT_EQ(detail::PrefixedCode("000001.sz"), QByteArray("SZ000001"));
    EXPECT_EQ(detail::PrefixedCode("SH600000"), QByteArray());
}

TEST(FastPathTest, SeriesLineOnlyTakesTheCommonShape)
{
    int32_t code, time;
    double value;
    qsizetype chars;
    ASSERT_TRUE(detail::FastSeriesLine("SH600000\t2019-09-09\t5.5\tmore", code, time, value, chars));
    EXPECT_EQ(code, 600000);
    EXPECT_EQ(time, 1567987200);
    EXPECT_EQ(value, 5.5);
    EXPECT_EQ(chars, 3);
    for (const char *other : {"SH600000\t2019-09-09\t", "SH6000000\t2019-09-09\t1", "SH\t2019-09-09\t1",
                              "SH60000\t2019-09-09\t12", "30600000\t2019-09-09\t1", "S0600000\t2019-09-09\t1",
                              "S\t600000\t2019-09-09\t1", "SH600000\t2019-9-9\t1", "SH600000\t2019-09-09\t1,5",
                              "SH600000 \t2019-09-09\t1", "\xC9\xCF" "600000\t2019-09-09\t1"})
        EXPECT_FALSE(detail::FastSeriesLine(QByteArrayView(other), code, time, value, chars)) << other;
}
