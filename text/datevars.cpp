// Date variables: dates read and formatted in the styles of the rules, the date tokens of
// a text replaced from one clock reading, and Unix seconds as a local time.
#include "text/datevars.h"

#include "base/numtext.h"
#include "base/textops.h"
#include "base/calendar.h"

#include <cmath>

namespace lumenra::text {

namespace {

// Reads, formats and substitutes calendar dates without keeping state. A text passes through
// ParseDate and the validity checks into a value built by Calendar; FormatTime then hands the date
// and time fields to Style, which maps each style number to a layout. The date tokens draw on the
// same layouts through DayValues. The present time comes from the clock passed in, which also
// supplies the fallback when a value cannot be used.
QDateTime Calendar(QDate date, QTime time) { return QDateTime(date, time, Qt::UTC); }

QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
QString Four(int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); }

QString Style(const QDate &d, const QTime &t, int style)
{
    const int y = d.year(), mo = d.month(), da = d.day();
    const int h = t.hour(), mi = t.minute(), s = t.second();
    switch (style) {
    case 0:
        return Two(da) + Two(h) + Two(mi) + Two(s);
    case 1:
        return Four(y) + u'-' + Two(mo) + u'-' + Two(da) + u' ' + Two(h) + u':' + Two(mi) + u':' + Two(s);
    case 2:
        return Four(y) + u'-' + Two(mo) + u'-' + Two(da);
    case 3:
        return Two(h) + u':' + Two(mi) + u':' + Two(s);
    case 33:
        return Two(h) + u':' + Two(mi);
    case 4:
        return Four(y) + QStringLiteral("年") + Two(mo) + QStringLiteral("月") + Two(da) + QStringLiteral("日");
    case 5:
        return Four(y) + Two(mo) + Two(da);
    case 6:
        // Without padding the result can be ambiguous: 2024-1-11 and 2024-11-1 both give
        // "2024111".
        return Four(y) + QString::number(mo) + QString::number(da);
    case 7:
        return Four(y) + Two(mo);
    case 8:
        return Four(y) + u'-' + Two(mo) + QStringLiteral("-01");
    case 9:
        return Four(y) + u'-' + QString::number(mo) + u'-' + QString::number(da);
    case 10:
        return Four(y) + Two(mo) + Two(da) + Two(h) + Two(mi) + Two(s);
    case 99:
        return Two(y % 100) + Two(mo) + Two(da);
    default:
        return {};
    }
}

// The nine values of one day, in token order 1..9.
void DayValues(const QDate &d, const QTime &t, QString (&v)[9])
{
    // Index i belongs to token i + 1, which the replacement loops rely on. For 2024-03-05 the
    // values are 2024-03-05, 20240305, 202435, 2024-3-5, 2024, 3, 03, 5 and 05.
    v[0] = Style(d, t, 2);
    v[1] = Style(d, t, 5);
    v[2] = Style(d, t, 6);
    v[3] = Style(d, t, 9);
    v[4] = Four(d.year());
    v[5] = QString::number(d.month());
    v[6] = Two(d.month());
    v[7] = QString::number(d.day());
    v[8] = Two(d.day());
}

}  // namespace

Clock SystemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

std::optional<QDateTime> ReadDate(QStringView text)
{
    const auto civil = ParseDate(text);
    if (!civil)
        return std::nullopt;
    const QDate date(civil->year, civil->month, civil->day);
    const QTime time(civil->hour, civil->minute, civil->second);
    // QDate and QTime reject impossible fields such as 30 February or hour 24.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return Calendar(date, time);
}

QString FormatTime(const QDateTime &value, int style, const Clock &clock)
{
    if (!value.isValid() || value.date().year() < 100 || value.date().year() > 9999) {
        const QDateTime now = clock();
        return Style(now.date(), now.time(), 1);
    }
    return Style(value.date(), value.time(), style);
}

QString FormatTime(QStringView value, int style, const Clock &clock)
{
    const auto date = ReadDate(value);
    // An unreadable text becomes an invalid date-time, so the fallback stays in the other
    // overload.
    return FormatTime(date ? *date : QDateTime(), style, clock);
}

QString ReplaceDateVariables(const QString &text, const Clock &clock)
{
    // Each token contains these two characters, so a text without them returns before the clock is
    // read.
    if (!text.contains(u"时间"))
        return text;
    const QDateTime now = clock();
    QString today[9], yesterday[9];
    DayValues(now.date(), now.time(), today);
    // addDays carries over months and years: 2024-03-01 gives 2024-02-29.
    DayValues(now.date().addDays(-1), now.time(), yesterday);

    QString out = text;
    // The opening bracket is part of the token, so 【时间1】 does not match inside 【昨日时间1】.
    for (int i = 0; i < 9; ++i)
        out = Replace(out, QStringLiteral("【时间%1】").arg(i + 1), today[i]);
    for (int i = 0; i < 9; ++i)
        out = Replace(out, QStringLiteral("【昨日时间%1】").arg(i + 1), yesterday[i]);
    return out;
}

QDateTime UnixSecondsToTime(QStringView seconds, QStringView hours, const Clock &clock)
{
    const auto s = NumericValue(seconds);
    if (s) {
        const auto h = NumericValue(hours);
        // Seconds and converted hours are each cut toward zero before adding: "90.7" and "1.5"
        // give 90 + 5400 = 5490.
        const double total = std::trunc(*s) + std::trunc((h ? *h : 0.0) * 3600.0);
        // Years 100..9999 lie well inside +-2.6e11 seconds of 1970.
        if (std::fabs(total) < 2.6e11) {
            // The bound checked above keeps the cast to qint64 in range, and a NaN total fails it
            // too and ends at the clock. The exact year limits still need the check below, as the
            // bound is wider.
            const QDateTime t = Calendar(QDate(1970, 1, 1), QTime(0, 0)).addSecs(qint64(total));
            if (t.isValid() && t.date().year() >= 100 && t.date().year() <= 9999)
                return t;
        }
    }
    return clock();
}

}  // namespace lumenra::text
