// Store layout, record bytes, dates, numbers and byte budgets.
#include "store_fixture.h"

#include "store/import_common.h"
#include "store/importers.h"

#include <QTimeZone>

#include <bit>
#include <cmath>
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

    // Reading drops every zero byte of the code, not only the trailing ones.
    QByteArray odd(kStringRecordSize, '\0');
    odd.replace(0, 5, QByteArray("SH\0" "60", 5));
    EXPECT_EQ(DecodeString(odd.constData()).code, QByteArray("SH60"));
}

TEST(StorePathsTest, FileNameFromCodeNumber)
{
    const std::pair<int, const char *> cases[] = {
        {1, "SZ000001.Dat"}, {750, "SZ000750.Dat"}, {599999, "SZ599999.Dat"},
        {600000, "SH600000.Dat"}, {999999, "SH999999.Dat"},
    };
    for (const auto &[n, name] : cases)
        EXPECT_EQ(SeriesFileName(n), QString::fromLatin1(name)) << n;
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

TEST(StorePathsTest, MakeFolderPathCreatesEveryLevelAndNeverFails)
{
    QTemporaryDir tmp;
    const QString deep = tmp.path() + QStringLiteral("\\dzh\\USERDATA\\SelfData\\利润\\");
    MakeFolderPath(deep);
    EXPECT_TRUE(QFileInfo(ToFsPath(deep)).isDir());
    // A file in the way: nothing is created and nothing is reported.
    WriteBytes(tmp.path() + QStringLiteral("/blocker"), "x");
    MakeFolderPath(tmp.path() + QStringLiteral("/blocker/sub/"));
    EXPECT_FALSE(Exists(tmp.path() + QStringLiteral("/blocker/sub")));
}

TEST(DateToUnixTest, ValidDates)
{
    const std::pair<const char16_t *, int32_t> cases[] = {
        {u"2019-09-09", 1567987200},
        {u"2019-09-09 15:30:00", 1568043000},
        {u"2019-09-09 15:30", 1568043000},
        {u"2001-09-09 01:46:40", 1000000000},
        {u"2019/9/9", 1567987200},
        {u"2019-9-9", 1567987200},
        {u" 2019-09-09 ", 1567987200},
        {u"2019年9月9日", 1567987200},
        {u"1970-01-01", 0},
        {u"2000-02-29", 951782400},
        {u"1901-12-13 20:45:52", std::numeric_limits<int32_t>::min()},
        {u"2038-01-19 03:14:07", std::numeric_limits<int32_t>::max()},
    };
    for (const auto &[text, expected] : cases) {
        const QString s = QString::fromUtf16(text);
        DateKind kind;
        const auto r = DateToUnix(QStringView(s), &kind);
        ASSERT_TRUE(r.ok()) << s.toStdString();
        EXPECT_EQ(r.value, expected) << s.toStdString();
        EXPECT_EQ(kind, DateKind::Valid) << s.toStdString();
        // The byte form agrees with the text form.
        const auto b = DateToUnix(QByteArrayView(Gbk(s)));
        ASSERT_TRUE(b.ok());
        EXPECT_EQ(b.value, expected) << s.toStdString();
    }
}

TEST(DateToUnixTest, NotADateStandsForNow)
{
    for (const char *text : {"", "20190909", "2019-02-30", "2019-13-01", "2019-09-09 24:00", "2019-09", "abc",
                             "2019-09-09x", "19-09-09", "2019-09-09T10:00"}) {
        const int64_t before = NowLocalSeconds();
        DateKind kind;
        const auto r = DateToUnix(QByteArrayView(text), &kind);
        const int64_t after = NowLocalSeconds();
        ASSERT_TRUE(r.ok()) << text;
        EXPECT_EQ(kind, DateKind::Invalid) << text;
        EXPECT_GE(r.value, before) << text;
        EXPECT_LE(r.value, after) << text;
    }
    // "Now" is local calendar time, not seconds since the epoch in UTC.
    const QDateTime now = QDateTime::currentDateTime();
    const int64_t expected = QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch();
    EXPECT_LE(std::abs(NowLocalSeconds() - expected), 2);
}

TEST(DateToUnixTest, OutsideThe32BitRangeIsAnOverflow)
{
    for (const char *text : {"2039-01-01", "1901-12-13 20:45:51", "2038-01-19 03:14:08"}) {
        const auto r = DateToUnix(QByteArrayView(text));
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.status.code(), ErrorCode::Overflow) << text;
    }
}

TEST(CivilTimeTest, SecondsRoundTrip)
{
    for (int64_t s : {int64_t(0), int64_t(1567987200), int64_t(-1), int64_t(951782400), int64_t(INT32_MIN),
                      int64_t(INT32_MAX)}) {
        EXPECT_EQ(CivilToSeconds(SecondsToCivil(s)), s) << s;
    }
    const CivilTime t = SecondsToCivil(-1);
    EXPECT_EQ(t.year, 1969);
    EXPECT_EQ(t.second, 59);
}

TEST(LeadingNumberTest, Table)
{
    const std::pair<const char16_t *, double> cases[] = {
        {u"1,234", 1},      {u"12|3", 12},       {u"1 2", 12},       {u" -3.5e2x", -350},
        {u"&H1F", 31},      {u"&o17", 15},       {u"SH600000", 0},   {u"", 0},
        {u"5.5", 5.5},      {u".5", 0.5},        {u"5.", 5},         {u"+7", 7},
        {u"--5", 0},        {u"1e", 1},          {u"1e+", 1},        {u"2D3", 2000},
        {u"1\t2\n3", 123},  {u"1\r2", 1},        {u"007", 7},        {u"0.000123", 0.000123},
        {u"12345678.9", 12345678.9}, {u"1E-2", 0.01}, {u"&H", 0},     {u"&x1", 0},
        {u"１２", 0},
    };
    for (const auto &[text, expected] : cases) {
        const QString s = QString::fromUtf16(text);
        EXPECT_DOUBLE_EQ(LeadingNumber(QStringView(s)), expected) << s.toStdString();
        EXPECT_DOUBLE_EQ(LeadingNumber(QByteArrayView(Gbk(s))), expected) << s.toStdString();
    }
    EXPECT_TRUE(std::isinf(LeadingNumber(QByteArrayView("1e999"))));
    EXPECT_EQ(LeadingNumber(QByteArrayView("1e-999")), 0.0);
    EXPECT_TRUE(std::isinf(LeadingNumber(QByteArrayView(QByteArray(400, '9')))));
}

TEST(ByteLeftTest, BudgetOf242)
{
    const QString twoByte(121, QChar(u'数'));
    EXPECT_EQ(ByteLeft(twoByte, 242), twoByte);
    const QString straddle = QStringLiteral("a") + twoByte;
    EXPECT_EQ(ByteLeft(straddle, 242), straddle);  // 243 bytes: the last character straddles
    EXPECT_EQ(ByteLeft(straddle + QStringLiteral("b"), 242), straddle);
    EXPECT_EQ(ByteLeft(QString(300, QChar(u'x')), 242), QString(242, QChar(u'x')));
    EXPECT_EQ(ByteLeft(QString(), 242), QString());
    EXPECT_EQ(ByteLeft(QStringLiteral("ab"), 1), QStringLiteral("a"));
    // The byte form cuts the same way.
    for (const QString &s : {twoByte, straddle + QStringLiteral("bc"), QString(300, QChar(u'x')),
                             QStringLiteral("€€数x")}) {
        for (int budget : {1, 2, 3, 242})
            EXPECT_EQ(ByteLeftBytes(Gbk(s), budget), Gbk(ByteLeft(s, budget))) << s.toStdString() << budget;
    }
}

TEST(SevenDigitTextTest, Table)
{
    const std::pair<float, const char *> cases[] = {
        {3.5f, "3.5"},          {12345679.0f, "12345680"}, {0.1f, "0.1"},     {1e-5f, "0.00001"},
        {123.456f, "123.456"},  {-2.25f, "-2.25"},         {1e20f, "100000000000000000000"},
        {0.0f, "0"},            {7.0f, "7"},               {9.9f, "9.9"},     {1.0f / 3, "0.3333333"},
        {-0.0f, "0"},           {16777216.0f, "16777220"},
    };
    for (const auto &[v, expected] : cases)
        EXPECT_EQ(SevenDigitText(v), QString::fromLatin1(expected)) << v;
}

TEST(SecondsTextTest, ShortestDecimal)
{
    const std::pair<qint64, const char *> cases[] = {
        {2328, "2.328"}, {12000, "12"}, {1250, "1.25"}, {0, "0"}, {5, "0.005"}, {3547, "3.547"}, {100, "0.1"},
    };
    for (const auto &[ms, expected] : cases)
        EXPECT_EQ(SecondsText(ms), QString::fromLatin1(expected)) << ms;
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
                              "S\t600000\t2019-09-09\t1", "SH600000\t2019-9-9\t1", "SH600000\t2019-09-09\t1,5",
                              "SH600000 \t2019-09-09\t1", "\xC9\xCF" "600000\t2019-09-09\t1"})
        EXPECT_FALSE(detail::FastSeriesLine(QByteArrayView(other), code, time, value, chars)) << other;
}
