#pragma once
// Reading and writing whole series files (.Dat and .oth) and the value rules of their
// single-precision numbers.
#include "base/atomicfile.h"
#include "base/result.h"
#include "store/records.h"

#include <QString>

#include <cfloat>
#include <cmath>
#include <vector>

namespace lumenra::store {

// Decimal text of a stored single-precision value with at most 7 significant digits
// and no trailing zeros, never with an exponent ("3.5", "12345680", "0.0001").
QString SevenDigitText(float value);
// The same into a buffer; returns the number of characters written (at most 64).
int SevenDigitText(float value, char *buf);

// Nearest single-precision number, infinity beyond the largest one.
inline float ToSingle(double d)
{
    constexpr double kRoundsToInfinity = 3.4028235677973366e38;  // FLT_MAX + half an ulp
    if (std::isnan(d))
        return float(d);
    if (d >= kRoundsToInfinity)
        return INFINITY;
    if (d <= -kRoundsToInfinity)
        return -INFINITY;
    if (d > FLT_MAX)
        return FLT_MAX;
    if (d < -FLT_MAX)
        return -FLT_MAX;
    return float(d);
}

// A missing file reads as no records; records with time below 1 are left out, as are
// trailing bytes short of a whole record.
Result<std::vector<SeriesRecord>> ReadSeriesFile(const QString &path);
// The records of a series file's bytes as ReadSeriesFile gives them.
std::vector<SeriesRecord> DecodeStoredSeries(QByteArrayView bytes);
// Replaces the file atomically with the records.
Status WriteSeriesFile(const QString &path, const std::vector<SeriesRecord> &records, SyncMode sync = SyncMode::None);

}  // namespace lumenra::store
