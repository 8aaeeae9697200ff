// Date variables: reading and formatting dates and times, the variables of a text, Unix seconds.
#include "text/datevars.h"

#include <gtest/gtest.h>

namespace lumenra::text {
namespace {

// Checks the formatting of dates, the replacement of date variables in a text and the conversion
// of Unix seconds. The current time comes in as a Clock, a function the tests replace with fixed
// values, so no result depends on the day of the run. Unreadable input falls back to that clock,
// which is why many tests give it a time different from the value under test. All times are built
// in UTC, which keeps the local time zone out of the results.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

Clock FixedClock(const QDateTime &t)
{
    // Captures a copy, since callers pass temporaries that are gone before the clock is read.
    return [t] { return t; };
}

TEST(FormatTime, EveryStyle)
{
    // Each field from month to second has one digit, so a missing or extra leading zero shows.
    const QDateTime t = At(2016, 7, 5, 9, 8, 7);
    const Clock clock = FixedClock(At(2020, 1, 2, 3, 4, 5));
    struct Row {
        int style;
        const char *text;
    };
    // Style 0 is day, hour, minute and second without the month. Style 8 gives the first day of
    // the month, whatever the day, and an unknown style gives an empty text.
    const Row rows[] = {
        {0, "05090807"},   {1, "2016-07-05 09:08:07"}, {2, "2016-07-05"}, {3, "09:08:07"},
        {33, "09:08"},     {4, "2016年07月05日"},      {5, "20160705"},   {6, "201675"},
        {7, "201607"},     {8, "2016-07-01"},          {9, "2016-7-5"},   {10, "20160705090807"},
        {99, "160705"},    {12, ""},                   {-1, ""},          {11, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.style);
        EXPECT_EQ(FormatTime(t, row.style, clock).toStdString(), row.text);
    }
    // Two-digit fields without leading zeros where the style says so.
    EXPECT_EQ(FormatTime(At(2016, 11, 25, 23, 59, 58), 6, clock), "20161125");
    EXPECT_EQ(FormatTime(At(2016, 11, 25, 23, 59, 58), 0, clock), "25235958");
    EXPECT_EQ(FormatTime(At(2009, 12, 31), 99, clock), "091231");
}

TEST(FormatTime, TextValues)
{
    const Clock clock = FixedClock(At(2020, 1, 2, 3, 4, 5));
    struct Row {
        const char *what;
        const char16_t *value;
        int style;
        const char *text;
    };
    // The fallback ignores the requested style: 明天 with style 5 gives the full date and time, not
    // 20200102. An impossible day such as February 30 is refused, not moved into March.
    const Row rows[] = {
        {"style 1 text", u"2016-07-05 09:08:07", 5, "20160705"},
        {"date only", u"2019-9-9", 2, "2019-09-09"},
        {"slashes", u"2019/09/09 8:05", 10, "20190909080500"},
        {"Chinese date", u"2019年9月9日", 4, "2019年09月09日"},
        {"not a date gives now in style 1", u"明天", 5, "2020-01-02 03:04:05"},
        {"a bare number is not a date", u"20190909", 5, "2020-01-02 03:04:05"},
        {"impossible day is not a date", u"2019-02-30", 5, "2020-01-02 03:04:05"},
        {"empty text", u"", 2, "2020-01-02 03:04:05"},
        {"a date with an unknown style", u"2019-09-09", 12, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FormatTime(QStringView(row.value), row.style, clock).toStdString(), row.text);
    }
    EXPECT_TRUE(IsDate(u"2019-09-09 10:00"));
    // Unix seconds are a bare number and must go through UnixSecondsToTime before they can be
    // formatted as a date.
    EXPECT_FALSE(IsDate(u"1567987200"));
    // An invalid date value, too, gives now in style 1.
    EXPECT_EQ(FormatTime(QDateTime(), 2, clock), "2020-01-02 03:04:05");
}

TEST(ReplaceDateVariables, AllTokens)
{
    const Clock clock = FixedClock(At(2016, 11, 5, 10, 20, 30));
    const QString text = QStringLiteral(
        "a【时间1】b【时间2】c【时间3】d【时间4】e【时间5】f【时间6】g【时间7】h【时间8】i【时间9】"
        "|【昨日时间1】【昨日时间2】【昨日时间3】【昨日时间4】【昨日时间5】【昨日时间6】【昨日时间7】"
        "【昨日时间8】【昨日时间9】");
    // The variables for yesterday stand without separators, so their results run together:
    // 2016-11-04, 20161104 and 2016114 come first. Numbers 8 and 9 differ only in the leading zero
    // of the day, 5 against 05.
    EXPECT_EQ(ReplaceDateVariables(text, clock).toStdString(),
              "a2016-11-05b20161105c2016115d2016-11-5e2016f11g11h5i05"
              "|2016-11-04201611042016114"
              "2016-11-4" "2016" "11" "11" "4" "04");
}

TEST(ReplaceDateVariables, EdgeCases)
{
    struct Row {
        const char *what;
        QDateTime now;
        const char16_t *text;
        const char *result;
    };
    // January 15 gives 2016115, the same text as November 5 in the test above, so this form cannot
    // be read back. The closing bracket is part of a variable: 【时间10】 is not 【时间1】 with a 0 after
    // it.
    const Row rows[] = {
        {"yesterday crosses the year", At(2016, 1, 1, 0, 0, 1), u"【昨日时间2】/【昨日时间5】", "20151231/2015"},
        {"yesterday crosses a month", At(2016, 3, 1), u"【昨日时间1】", "2016-02-29"},
        {"style 6 is ambiguous by design", At(2016, 1, 15), u"【时间3】", "2016115"},
        {"every occurrence", At(2016, 7, 5), u"【时间9】-【时间9】", "05-05"},
        {"no brackets, no replacement", At(2016, 7, 5), u"时间1 昨日时间1", "时间1 昨日时间1"},
        {"unknown number kept", At(2016, 7, 5), u"【时间0】【时间10】", "【时间0】【时间10】"},
        {"text without tokens", At(2016, 7, 5), u"http://a/b?x=1", "http://a/b?x=1"},
        {"empty", At(2016, 7, 5), u"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ReplaceDateVariables(QString::fromUtf16(row.text), FixedClock(row.now)).toStdString(),
                  row.result);
    }
}

TEST(ReplaceDateVariables, ReadsTheClockOncePerCall)
{
    // A clock that moves past midnight on every reading: one call must still show one
    // consistent day for today and the day before for yesterday.
    int readings = 0;
    const Clock clock = [&readings] {
        ++readings;
        return readings == 1 ? At(2016, 12, 31, 23, 59, 59) : At(2017, 1, 1, 0, 0, 0);
    };
    const QString out = ReplaceDateVariables(QStringLiteral("【时间2】 【时间5】 【昨日时间2】 【时间9】"), clock);
    // With a second reading, the later variables would show 2017, 20161231 for yesterday and 01.
    EXPECT_EQ(out, "20161231 2016 20161230 31");
    EXPECT_EQ(readings, 1);
}

TEST(UnixSecondsToTime, Table)
{
    const QDateTime now = At(2021, 2, 3, 4, 5, 6);
    struct Row {
        const char *what;
        const char16_t *seconds;
        const char16_t *hours;
        QDateTime result;
    };
    // Hours are added as 3600 seconds each: 1467331200 is midnight on 2016-07-01, and 8 hours make
    // it 08:00. Unreadable hours count as 0, but unreadable seconds give the clock's time with no
    // hours added.
    const Row rows[] = {
        {"zero without hours", u"0", u"", At(1970, 1, 1)},
        {"seconds plus eight hours", u"1467331200", u"8", At(2016, 7, 1, 8, 0, 0)},
        {"hours not numeric count as zero", u"1467331200", u"x", At(2016, 7, 1)},
        {"fraction of a second dropped", u"59.9", u"", At(1970, 1, 1, 0, 0, 59)},
        {"negative seconds", u"-1", u"", At(1969, 12, 31, 23, 59, 59)},
        {"beyond the 32-bit range", u"4102444800", u"0", At(2100, 1, 1)},
        {"empty seconds give now", u"", u"8", now},
        {"text seconds give now", u"abc", u"8", now},
        {"seconds past year 9999 give now", u"1E15", u"", now},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QDateTime t = UnixSecondsToTime(QStringView(row.seconds), QStringView(row.hours), FixedClock(now));
        // Date and time are compared separately, which leaves the time zone setting of the result
        // out of the check.
        EXPECT_EQ(t.date(), row.result.date());
        EXPECT_EQ(t.time(), row.result.time());
    }
    // The way the sequence test uses it: milliseconds cut to ten digits, shown as a date.
    EXPECT_EQ(FormatTime(UnixSecondsToTime(u"1567987200", u"8", FixedClock(now)), 5), "20190909");
}

}  // namespace
}  // namespace lumenra::text
