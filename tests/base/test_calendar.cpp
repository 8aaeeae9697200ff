// Dates as users type them, and plain calendar seconds.
#include "base/calendar.h"
#include "base/codec.h"

#include "testutil.h"

#include <QDateTime>

#include <cstdlib>
#include <limits>

namespace lumenra {
namespace {

TEST(DateToUnixTest, ValidDates)
{
    struct Row {
        const char *what;
        const char16_t *text;
        int32_t expected;
    };
    const Row rows[] = {
        {"dashes", u"2019-09-09", 1567987200},
        {"with seconds", u"2019-09-09 15:30:00", 1568043000},
        {"without seconds", u"2019-09-09 15:30", 1568043000},
        {"ten digits", u"2001-09-09 01:46:40", 1000000000},
        {"slashes, one-digit month and day", u"2019/9/9", 1567987200},
        {"dashes, one-digit month and day", u"2019-9-9", 1567987200},
        {"blanks around", u" 2019-09-09 ", 1567987200},
        {"Chinese date", u"2019年9月9日", 1567987200},
        {"epoch", u"1970-01-01", 0},
        {"leap day", u"2000-02-29", 951782400},
        {"lowest 32-bit time", u"1901-12-13 20:45:52", std::numeric_limits<int32_t>::min()},
        {"highest 32-bit time", u"2038-01-19 03:14:07", std::numeric_limits<int32_t>::max()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString s = QString::fromUtf16(row.text);
        DateKind kind = DateKind::Invalid;
        const auto r = DateToUnix(QStringView(s), &kind);
        EXPECT_TRUE(r.ok()) << r.status.message().toStdString();
        EXPECT_EQ(r.value, row.expected);
        EXPECT_EQ(kind, DateKind::Valid);
        // The byte form agrees with the text form.
        const auto b = DateToUnix(QByteArrayView(codec::Encode(s)));
        EXPECT_TRUE(b.ok());
        EXPECT_EQ(b.value, row.expected);
    }
}

TEST(DateToUnixTest, NotADateStandsForNow)
{
    struct Row {
        const char *what;
        const char *text;
    };
    const Row rows[] = {
        {"empty", ""},
        {"bare number", "20190909"},
        {"no such day", "2019-02-30"},
        {"no such month", "2019-13-01"},
        {"no such hour", "2019-09-09 24:00"},
        {"no day", "2019-09"},
        {"letters", "abc"},
        {"trailing letter", "2019-09-09x"},
        {"two-digit year", "19-09-09"},
        {"ISO T separator", "2019-09-09T10:00"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const int64_t before = NowLocalSeconds();
        DateKind kind = DateKind::Valid;
        const auto r = DateToUnix(QByteArrayView(row.text), &kind);
        const int64_t after = NowLocalSeconds();
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(kind, DateKind::Invalid);
        EXPECT_GE(r.value, before);
        EXPECT_LE(r.value, after);
    }
    // "Now" is local calendar time, not seconds since the epoch in UTC.
    const QDateTime now = QDateTime::currentDateTime();
    const int64_t expected = QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch();
    EXPECT_LE(std::abs(NowLocalSeconds() - expected), 2);
}

TEST(DateToUnixTest, OutsideThe32BitRangeIsAnOverflow)
{
    struct Row {
        const char *what;
        const char *text;
    };
    const Row rows[] = {
        {"year 2039", "2039-01-01"},
        {"one second below the range", "1901-12-13 20:45:51"},
        {"one second above the range", "2038-01-19 03:14:08"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto r = DateToUnix(QByteArrayView(row.text));
        EXPECT_TRUE(r.status.IsOverflow()) << r.status.message().toStdString();
        EXPECT_TRUE(r.status.detail().contains(QLatin1String(row.text))) << r.status.message().toStdString();
    }
}

TEST(CivilTimeTest, SecondsRoundTrip)
{
    struct Row {
        const char *what;
        int64_t seconds;
    };
    const Row rows[] = {
        {"epoch", 0},         {"a date", 1567987200}, {"before the epoch", -1}, {"leap day", 951782400},
        {"lowest", INT32_MIN}, {"highest", INT32_MAX},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CivilToSeconds(SecondsToCivil(row.seconds)), row.seconds);
    }
    const CivilTime t = SecondsToCivil(-1);
    EXPECT_EQ(t.year, 1969);
    EXPECT_EQ(t.second, 59);
}

TEST(CivilTimeTest, DaysInMonth)
{
    struct Row {
        const char *what;
        int year, month, days;
    };
    const Row rows[] = {
        {"January", 2019, 1, 31},        {"April", 2019, 4, 30},
        {"February", 2019, 2, 28},       {"February, leap year", 2020, 2, 29},
        {"February, century", 1900, 2, 28}, {"February, 400th year", 2000, 2, 29},
        {"December", 2019, 12, 31},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DaysInMonth(row.year, row.month), row.days);
    }
}

TEST(WidenedDateTest, TheFurtherFormsOfAnImportBecomeADate)
{
    struct Row {
        const char *what;
        const char16_t *text;
        const char16_t *widened;  // empty: no further form
    };
    const Row rows[] = {
        {"yyyymmdd", u"20240105", u"2024-01-05"},
        {"yyyymmdd with blanks", u" 20240105 ", u"2024-01-05"},
        {"yyyy.m.d", u"2024.1.9", u"2024-1-9"},
        {"yyyy.mm.dd with a time", u"2024.01.09 15:30", u"2024-01-09 15:30"},
        {"full-width", u"２０２４－０１－０５", u"2024-01-05"},
        {"full-width yyyymmdd", u"２０２４０１０５", u"2024-01-05"},
        {"full-width dots", u"２０２４．１．９", u"2024-1-9"},
        {"seven digits", u"2024010", u""},
        {"nine digits", u"202401050", u""},
        {"an ordinary date is left alone", u"2024-01-05", u""},
        {"text", u"日期", u""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(WidenedDateText(QString::fromUtf16(row.text)), QString::fromUtf16(row.widened));
    }
    // What they stand for is a valid date.
    for (const char16_t *text : {u"20240105", u"2024.01.05", u"２０２４－０１－０５"}) {
        DateKind kind;
        const auto t = DateToUnix(QStringView(WidenedDateText(QString::fromUtf16(text))), &kind);
        ASSERT_TRUE(t.ok());
        EXPECT_EQ(kind, DateKind::Valid);
        EXPECT_EQ(t.value, 1704412800);
    }
}

}  // namespace
}  // namespace lumenra
