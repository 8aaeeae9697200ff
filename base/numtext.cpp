#include "base/numtext.h"

#include <charconv>
#include <cmath>
#include <string>

namespace lumenra {

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::optional<double> RadixValue(QStringView digits, int radix)
{
    if (digits.isEmpty())
        return std::nullopt;
    double v = 0;
    for (QChar qc : digits) {
        const int d = DigitValue(qc.unicode(), radix);
        if (d < 0)
            return std::nullopt;
        v = v * radix + d;
    }
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The 15 significant digits and the decimal exponent of a finite, non-zero magnitude:
// value = d0.d1d2...d14 x 10^exponent.
struct Decimal15 {
    char digits[15];
    int exponent;
};

Decimal15 ToDecimal15(double magnitude)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    // buf holds "d.ddddddddddddddde[+-]xx"
    Decimal15 d{};
    d.digits[0] = buf[0];
    for (int i = 1; i < 15; ++i)
        d.digits[i] = buf[i + 1];
    const char *e = buf + 17;  // just after the "e"
    int exponent = 0;
    std::from_chars(e[0] == '+' ? e + 1 : e, r.ptr, exponent);
    d.exponent = exponent;
    return d;
}

// The text without the blanks around it.
QStringView TrimBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// "&H" hexadecimal or "&O" octal digits, the text starting at its "&".
std::optional<double> PrefixedRadixValue(QStringView t)
{
    if (t.size() < 2)
        return std::nullopt;
    const char16_t kind = t[1].unicode();
    if (kind == u'H' || kind == u'h')
        return RadixValue(t.mid(2), 16);
    if (kind == u'O' || kind == u'o')
        return RadixValue(t.mid(2), 8);
    return std::nullopt;
}

// The ASCII digits from t[i] on appended to buf; the index after them.
qsizetype AppendDigits(QStringView t, qsizetype i, std::string &buf)
{
    for (; i < t.size() && IsAsciiDigit(t[i].unicode()); ++i)
        buf.push_back(char(t[i].unicode()));
    return i;
}

// The whole text as a decimal number written for from_chars ("-1.5e3"): false when any
// of it is not part of one (no digit around the point, an exponent without digits, a
// character after the number).
bool DecimalSyntax(QStringView t, std::string &buf)
{
    buf.reserve(size_t(t.size()));
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-') {
        if (t[i] == u'-')
            buf.push_back('-');
        ++i;
    }
    qsizetype digitsEnd = AppendDigits(t, i, buf);
    qsizetype mantissaDigits = digitsEnd - i;
    i = digitsEnd;
    if (i < t.size() && t[i] == u'.') {
        buf.push_back('.');
        digitsEnd = AppendDigits(t, i + 1, buf);
        mantissaDigits += digitsEnd - (i + 1);
        i = digitsEnd;
    }
    if (mantissaDigits == 0)
        return false;
    if (i == t.size())
        return true;
    const char16_t c = t[i].unicode();
    if (c != u'E' && c != u'e' && c != u'D' && c != u'd')
        return false;
    buf.push_back('e');
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        buf.push_back(char(t[i++].unicode()));
    digitsEnd = AppendDigits(t, i, buf);
    return digitsEnd > i && digitsEnd == t.size();
}

// The value of a decimal number in from_chars' syntax, once a point without a digit on
// one side has one ("5." and ".5" are numbers); empty when not finite.
std::optional<double> DecimalValue(std::string &buf)
{
    if (!buf.empty() && buf.back() == '.')
        buf.push_back('0');
    if (buf[0] == '.' || (buf[0] == '-' && buf[1] == '.'))
        buf.insert(buf.begin() + (buf[0] == '-' ? 1 : 0), '0');
    const char *first = buf.data();
    double v = 0;
    const auto r = std::from_chars(first, first + buf.size(), v);
    if (r.ec != std::errc() || r.ptr != first + buf.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> NumericValue(QStringView text)
{
    const QStringView t = TrimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    if (t[0] == u'&')
        return PrefixedRadixValue(t);
    std::string buf;
    if (!DecimalSyntax(t, buf))
        return std::nullopt;
    return DecimalValue(buf);
}

QString ShortestNumberText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    const Decimal15 d = ToDecimal15(std::fabs(value));
    int count = 15;
    while (count > 1 && d.digits[count - 1] == '0')
        --count;

    QString out;
    out.reserve(24);
    if (value < 0)
        out += u'-';
    const int x = d.exponent;
    if (x >= 15 || x < -4) {
        out += QLatin1Char(d.digits[0]);
        if (count > 1) {
            out += u'.';
            out += QLatin1StringView(d.digits + 1, count - 1);
        }
        out += x < 0 ? u"E-" : u"E+";
        const int ax = x < 0 ? -x : x;
        if (ax < 10)
            out += u'0';
        out += QString::number(ax);
    } else if (x >= 0) {
        for (int i = 0; i <= x; ++i)
            out += QLatin1Char(i < count ? d.digits[i] : '0');
        if (count > x + 1) {
            out += u'.';
            out += QLatin1StringView(d.digits + x + 1, count - x - 1);
        }
    } else {
        out += u"0.";
        for (int i = 0; i < -x - 1; ++i)
            out += u'0';
        out += QLatin1StringView(d.digits, count);
    }
    return out;
}

QString FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 15)
        decimals = 15;
    // The digits of value x 10^decimals as a whole number, rounded half away from zero.
    std::string whole;
    if (std::isfinite(value) && value != 0) {
        const Decimal15 d = ToDecimal15(std::fabs(value));
        const int kept = d.exponent + decimals + 1;  // digits at or above 10^-decimals
        if (kept >= 15) {
            whole.assign(d.digits, 15);
            whole.append(size_t(kept - 15), '0');
        } else if (kept >= 0) {
            whole.assign(d.digits, size_t(kept));
            if (d.digits[kept] >= '5') {
                int i = kept - 1;
                for (; i >= 0 && whole[size_t(i)] == '9'; --i)
                    whole[size_t(i)] = '0';
                if (i >= 0)
                    ++whole[size_t(i)];
                else
                    whole.insert(whole.begin(), '1');
            }
        }
    }
    const bool allZero = whole.find_first_not_of('0') == std::string::npos;
    if (whole.size() < size_t(decimals) + 1)
        whole.insert(whole.begin(), size_t(decimals) + 1 - whole.size(), '0');

    QString out;
    out.reserve(qsizetype(whole.size()) + 2);
    if (value < 0 && !allZero)
        out += u'-';
    const size_t intLen = whole.size() - size_t(decimals);
    out += QLatin1StringView(whole.data(), qsizetype(intLen));
    if (decimals > 0) {
        out += u'.';
        out += QLatin1StringView(whole.data() + intLen, decimals);
    }
    return out;
}

double BankersRound(double value)
{
    if (!std::isfinite(value))
        return value;
    const double f = std::floor(value);
    const double diff = value - f;
    if (diff > 0.5)
        return f + 1;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

}  // namespace lumenra
