#pragma once
// Date variables in rule addresses and lists, and the numbered date styles.
//
// Date-times here are calendar values in local time with one-second resolution: only
// their date() and time() fields count. Values built by these routines are marked as
// UTC (Qt::UTC) so that no daylight-saving rule can shift or reject a calendar time.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace lumenra::text {

// Where "now" comes from; tests inject a fixed clock.
using Clock = std::function<QDateTime()>;
Clock SystemClock();  // the local date and time of the machine

// The calendar value of a text that reads as a date ("yyyy-m-d", "yyyy/m/d",
// "yyyy年m月d日", optionally with "h:m" or "h:m:s"); nothing when it does not.
std::optional<QDateTime> ReadDate(QStringView text);
inline bool IsDate(QStringView text) { return ReadDate(text).has_value(); }

// The date in a numbered style (0, 1, 2, 3, 33, 4 to 10, 99; any other style gives "").
// An invalid date gives the current date and time in style 1, whatever the style.
QString FormatTime(const QDateTime &value, int style, const Clock &clock = SystemClock());  // 格式化时间
// The same for a text that may read as a date.
QString FormatTime(QStringView value, int style, const Clock &clock = SystemClock());  // 格式化时间

// Every 【时间1】..【时间9】 (today) and 【昨日时间1】..【昨日时间9】 (yesterday) replaced by
// its value. The clock is read once, so one call never mixes two days.
QString ReplaceDateVariables(const QString &text, const Clock &clock = SystemClock());  // 替换时间变量

// 1970-01-01 00:00:00 plus the whole seconds plus the hours, without any time-zone rule.
// Seconds that are empty or not numeric (or a result outside years 100..9999) give the
// current date and time; hours that are empty or not numeric count as 0.
QDateTime UnixSecondsToTime(QStringView seconds, QStringView hours,
                            const Clock &clock = SystemClock());  // Unix秒转时间

}  // namespace lumenra::text
