#pragma once
// Plain calendar arithmetic: dates as the program's users type them, turned into
// seconds from 1970-01-01 00:00:00 without any time-zone rule (DZH stores times so),
// and the accepted date shapes. The importers and the collection engine share it.
#include "base/result.h"

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace lumenra {

// A date and time as plain calendar fields.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days of each month in a common year.
inline constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days of the month (1..12) in the year, proleptic Gregorian calendar.
constexpr int DaysInMonth(int year, int month) { return month == 2 && IsLeapYear(year) ? 29 : kDaysInMonth[month - 1]; }

// Parses "yyyy-m-d" or "yyyy/m/d" (also "yyyy年m月d日"), optionally followed by blanks
// and "h:m" or "h:m:s"; blanks around it are allowed. Anything else, a bare number
// included, is not a date.
std::optional<CivilTime> ParseDate(QStringView text);
std::optional<CivilTime> ParseDate(QByteArrayView asciiText);

// The forms of a date that imports read beyond ParseDate's, rewritten into one that it
// accepts: "yyyymmdd" (eight digits alone), "yyyy.m.d" and full-width digits and signs
// ("２０２４－０１－０５"). Empty when the text has none of these forms.
QString WidenedDateText(QStringView text);

// Seconds from 1970-01-01 00:00:00 to the civil time, without any time-zone rule.
int64_t CivilToSeconds(const CivilTime &t);
CivilTime SecondsToCivil(int64_t seconds);
// The current local date and time as plain calendar seconds.
int64_t NowLocalSeconds();

enum class DateKind { Valid, Invalid };
// The stored time of a date text: plain calendar seconds of the local date as typed
// (not Unix time, which would count from midnight UTC). A text that is not a date
// stands for the current local date and time. Overflow when the result leaves the
// signed 32-bit range.
Result<int32_t> DateToUnix(QStringView text, DateKind *kind = nullptr);
Result<int32_t> DateToUnix(QByteArrayView bytes, DateKind *kind = nullptr);  // code page 936 bytes

}  // namespace lumenra
