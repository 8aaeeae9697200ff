#pragma once
// DZH's custom-data store under <root>\USERDATA\SelfData: where each file lies, how
// dates become stored times, and the small text rules every importer shares.
#include "base/atomicfile.h"
#include "base/result.h"
#include "store/records.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace lumenra::store {

inline constexpr int kMaxCodeNumber = 999999;

// {root}\USERDATA\SelfData\ with every pair of backslashes made one (a leading "\\" of a
// network path is kept).
QString SelfDataFolder(const QString &root);
// {root}\USERDATA\SelfData\{name}\ cleaned the same way.
QString SeriesFolder(const QString &root, const QString &name);
// "SZ000001.Dat" ... "SH999999.Dat": the market follows from the number alone.
QString SeriesFileName(int codeNumber);
// {root}\USERDATA\SelfData\{name}.oth (cleaned) and .str (joined as it stands).
QString UnrelatedFilePath(const QString &root, const QString &name);
QString StringFilePath(const QString &root, const QString &name);

// Creates every missing folder along the path; never fails.
void MakeFolderPath(const QString &path);

// A date and time as plain calendar fields.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Parses "yyyy-m-d" or "yyyy/m/d" (also "yyyy年m月d日"), optionally followed by blanks
// and "h:m" or "h:m:s"; blanks around it are allowed. Anything else, a bare number
// included, is not a date.
std::optional<CivilTime> ParseDate(QStringView text);
std::optional<CivilTime> ParseDate(QByteArrayView asciiText);

// Seconds from 1970-01-01 00:00:00 to the civil time, without any time-zone rule.
int64_t CivilToSeconds(const CivilTime &t);
CivilTime SecondsToCivil(int64_t seconds);
// The current local date and time as plain calendar seconds.
int64_t NowLocalSeconds();

enum class DateKind { Valid, Invalid };
// The stored time of a date text; a text that is not a date stands for the current local
// date and time. Overflow when the result leaves the signed 32-bit range.
Result<int32_t> DateToUnix(QStringView text, DateKind *kind = nullptr);
Result<int32_t> DateToUnix(QByteArrayView bytes, DateKind *kind = nullptr);  // code page 936 bytes

// The number at the start of a text: blanks, tabs and line feeds ignored anywhere, an
// optional sign, digits, "." and digits, an exponent with E or D; "&H" and "&O" give
// hexadecimal and octal integers. 0 when there is none.
double LeadingNumber(QStringView text);
double LeadingNumber(QByteArrayView bytes);

// The text cut so that its code-page-936 encoding fits the budget (one byte more when a
// double-byte character straddles the limit).
QString ByteLeft(const QString &text, int budget);
QByteArrayView ByteLeftBytes(QByteArrayView gbk, int budget);  // a prefix of gbk

// Decimal text of a stored single-precision value with at most 7 significant digits
// and no trailing zeros, never with an exponent ("3.5", "12345680", "0.0001").
QString SevenDigitText(float value);
// The same into a buffer; returns the number of characters written (at most 64).
int SevenDigitText(float value, char *buf);

// Reading and writing whole series files. A missing file reads as no records; records
// with time below 1 are left out.
Result<std::vector<SeriesRecord>> ReadSeriesFile(const QString &path);
Status WriteSeriesFile(const QString &path, const std::vector<SeriesRecord> &records,
                       SyncMode sync = SyncMode::None);

}  // namespace lumenra::store
