#pragma once
// Fast paths for the common shapes of input fields; each gives exactly what the general
// routines (LeadingNumber, DateToUnix) give, and returns false when the field has
// another shape.
#include "base/calendar.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstring>
#include <vector>

namespace lumenra::store::detail {

// "SH600000": two ASCII characters that are no digits, then six or seven digits.
inline bool FastCodeNumber(QByteArrayView f, int32_t &out)
{
    if (f.size() < 8 || f.size() > 9 || static_cast<unsigned char>(f[0]) >= 0x80 ||
        static_cast<unsigned char>(f[1]) >= 0x80 || unsigned(f[0] - '0') <= 9 || unsigned(f[1] - '0') <= 9)
        return false;
    int32_t v = 0;
    for (qsizetype i = 2; i < f.size(); ++i) {
        const unsigned d = unsigned(static_cast<unsigned char>(f[i])) - '0';
        if (d > 9)
            return false;
        v = v * 10 + int32_t(d);
    }
    out = v;
    return true;
}

// "2019-09-09" or "2019/09/09", a valid date; the time as stored.
inline bool FastDate(QByteArrayView f, int32_t &out)
{
    if (f.size() != 10 || f[4] != f[7] || (f[4] != '-' && f[4] != '/'))
        return false;
    int v[8];
    static constexpr int at[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i) {
        v[i] = static_cast<unsigned char>(f[at[i]]) - '0';
        if (v[i] < 0 || v[i] > 9)
            return false;
    }
    const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int month = v[4] * 10 + v[5];
    const int day = v[6] * 10 + v[7];
    // Years near the ends of the 32-bit range take the general path.
    constexpr int kFirstYear = 1902, kLastYear = 2037;
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1)
        return false;
    if (day > 28 && day > DaysInMonth(year, month))
        return false;
    // Seconds at the first of each month of those years, computed once.
    static const std::vector<int32_t> monthStart = [] {
        std::vector<int32_t> t;
        for (int y = kFirstYear; y <= kLastYear; ++y)
            for (int m = 1; m <= 12; ++m)
                t.push_back(int32_t(CivilToSeconds({y, m, 1, 0, 0, 0})));
        return t;
    }();
    out = monthStart[size_t((year - kFirstYear) * 12 + month - 1)] + (day - 1) * 86400;
    return true;
}

// "-12.345": an optional minus, digits, an optional point and digits, at most 15
// digits in all. Both the digits and the power of ten are exact doubles, so one
// division gives the correctly rounded value, as the general conversion does.
inline bool FastDecimal(QByteArrayView f, double &out)
{
    static constexpr double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const bool negative = !f.isEmpty() && f[0] == '-';
    if (negative)
        i = 1;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        const unsigned d = unsigned(static_cast<unsigned char>(c)) - '0';
        if (d > 9 || ++digits > 15)
            return false;
        mantissa = mantissa * 10 + d;
        fraction += point;
    }
    if (digits == 0)
        return false;
    const double v = double(mantissa) / pow10[fraction];
    out = negative ? -v : v;
    return true;
}

// The common related-series line "SH600000<TAB>2019-09-09<TAB>12.34" (more fields may
// follow; the code has a prefix without digits and six digits), parsed in one scan. valueChars is the length of the value field.
inline bool FastSeriesLine(QByteArrayView piece, int32_t &code, int32_t &time, double &value, qsizetype &valueChars)
{
    const char *p = piece.data();
    const char *e = p + piece.size();
    if (e - p < 20 || static_cast<unsigned char>(p[0]) >= 0x80 || p[0] == '\t' || unsigned(p[0] - '0') <= 9 ||
        static_cast<unsigned char>(p[1]) >= 0x80 || p[1] == '\t' || unsigned(p[1] - '0') <= 9)
        return false;
    const char *q = p + 2;
    int32_t c = 0;
    int digits = 0;
    for (; q < e && unsigned(*q - '0') <= 9; ++q) {
        if (++digits > 6)
            return false;
        c = c * 10 + (*q - '0');
    }
    if (digits != 6 || q == e || *q != '\t')
        return false;
    ++q;
    if (e - q < 11 || q[10] != '\t' || !FastDate(QByteArrayView(q, 10), time))
        return false;
    q += 11;
    const char *valueEnd = static_cast<const char *>(std::memchr(q, '\t', size_t(e - q)));
    if (!valueEnd)
        valueEnd = e;
    if (!FastDecimal(QByteArrayView(q, valueEnd - q), value))
        return false;
    code = c;
    valueChars = valueEnd - q;
    return true;
}

}  // namespace lumenra::store::detail
