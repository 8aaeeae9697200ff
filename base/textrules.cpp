#include "base/textrules.h"

#include "base/codec.h"
#include "base/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace lumenra {

namespace {

template <class Ch>
struct NumberScanner {
    const Ch *p;
    const Ch *e;

    // The next character that is not a blank, tab or line feed, or 0 at the end.
    char16_t peek()
    {
        while (p != e && (*p == Ch(' ') || *p == Ch('\t') || *p == Ch('\n')))
            ++p;
        return p == e ? 0 : char16_t(*p);
    }
    void advance() { ++p; }
};

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

template <class Ch>
double RadixNumber(NumberScanner<Ch> &s, int radix)
{
    double v = 0;
    for (;;) {
        const int d = DigitValue(s.peek(), radix);
        if (d < 0)
            break;
        v = v * radix + d;
        s.advance();
    }
    return v;
}

// "&H" or "&O" and the digits after it, the scanner just past the "&"; 0 for any
// other letter.
template <class Ch>
double PrefixedRadixNumber(NumberScanner<Ch> &s)
{
    const char16_t c = s.peek();
    if (c == u'H' || c == u'h') {
        s.advance();
        return RadixNumber(s, 16);
    }
    if (c == u'O' || c == u'o') {
        s.advance();
        return RadixNumber(s, 8);
    }
    return 0;
}

// The characters of a decimal number gathered without blanks, for one conversion: in a
// small buffer, moved to the heap by a longer number.
class NumberText {
public:
    void put(char c)
    {
        if (n_ < int(sizeof stack_)) {
            stack_[n_++] = c;
            return;
        }
        if (heap_.empty())
            heap_.assign(stack_, sizeof stack_);
        heap_.push_back(c);
        ++n_;
    }
    int size() const { return n_; }
    const char *data() const { return heap_.empty() ? stack_ : heap_.data(); }

private:
    char stack_[96];
    std::string heap_;
    int n_ = 0;
};

// What reading the sign, the integer digits and the fraction found.
struct Mantissa {
    bool negative = false;
    int intDigits = 0;
    int significantInt = 0;  // integer digits after the leading zeros
    int fracZerosBeforeFirst = 0;
    int fracDigits = 0;
};

// Reads the sign and the digits around the point into text (leading zeros left out).
template <class Ch>
Mantissa ReadMantissa(NumberScanner<Ch> &s, NumberText &text)
{
    Mantissa m;
    char16_t c = s.peek();
    if (c == u'+' || c == u'-') {
        m.negative = c == u'-';
        s.advance();
        c = s.peek();
    }
    bool seenNonZero = false;
    for (; IsDigit(c); c = s.peek()) {
        seenNonZero = seenNonZero || c != u'0';
        if (seenNonZero)
            text.put(char(c));
        ++m.intDigits;
        s.advance();
    }
    m.significantInt = text.size();
    if (c != u'.')
        return m;
    s.advance();
    c = s.peek();
    if (text.size() == 0)
        text.put('0');
    text.put('.');
    for (; IsDigit(c); c = s.peek()) {
        if (!seenNonZero && c == u'0')
            ++m.fracZerosBeforeFirst;
        seenNonZero = seenNonZero || c != u'0';
        text.put(char(c));
        ++m.fracDigits;
        s.advance();
    }
    return m;
}

// The exponent after E or D (its digits beyond 100000 ignored), or 0 with the scanner
// left where it was when no digits follow.
template <class Ch>
int64_t ReadExponent(NumberScanner<Ch> &s)
{
    const char16_t c = s.peek();
    if (c != u'E' && c != u'e' && c != u'D' && c != u'd')
        return 0;
    const NumberScanner<Ch> save = s;
    s.advance();
    char16_t x = s.peek();
    bool negative = false;
    if (x == u'+' || x == u'-') {
        negative = x == u'-';
        s.advance();
        x = s.peek();
    }
    if (!IsDigit(x)) {
        s = save;
        return 0;
    }
    int64_t exponent = 0;
    for (; IsDigit(x); x = s.peek()) {
        if (exponent < 100000)
            exponent = exponent * 10 + (x - u'0');
        s.advance();
    }
    return negative ? -exponent : exponent;
}

// The gathered number with its exponent converted; out of range, the decimal magnitude
// decides between infinity and 0.
double ConvertNumber(NumberText &text, const Mantissa &m, int64_t exponent)
{
    if (exponent != 0) {
        text.put('e');
        for (char ch : std::to_string(exponent))
            text.put(ch);
    }
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        const int64_t magnitude =
            m.significantInt > 0 ? m.significantInt - 1 + exponent : exponent - (m.fracZerosBeforeFirst + 1);
        v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return m.negative ? -v : v;
}

template <class Ch>
double LeadingNumberT(const Ch *b, const Ch *e)
{
    NumberScanner<Ch> s{b, e};
    if (s.peek() == u'&') {
        s.advance();
        return PrefixedRadixNumber(s);
    }
    NumberText text;
    const Mantissa m = ReadMantissa(s, text);
    if (m.intDigits == 0 && m.fracDigits == 0)
        return 0;
    const int64_t exponent = ReadExponent(s);
    if (text.size() == 0)
        return m.negative ? -0.0 : 0.0;
    return ConvertNumber(text, m, exponent);
}

}  // namespace

double LeadingNumber(QStringView text) { return LeadingNumberT(text.utf16(), text.utf16() + text.size()); }

double LeadingNumber(QByteArrayView bytes) { return LeadingNumberT(bytes.data(), bytes.data() + bytes.size()); }

namespace {

template <class Ch>
bool HasLeadingNumberT(const Ch *b, const Ch *e)
{
    NumberScanner<Ch> s{b, e};
    char16_t c = s.peek();
    if (c == u'&') {
        s.advance();
        const char16_t r = s.peek();
        if (r != u'H' && r != u'h' && r != u'O' && r != u'o')
            return false;
        s.advance();
        return DigitValue(s.peek(), r == u'H' || r == u'h' ? 16 : 8) >= 0;
    }
    if (c == u'+' || c == u'-') {
        s.advance();
        c = s.peek();
    }
    if (c == u'.') {
        s.advance();
        c = s.peek();
    }
    return DigitValue(c, 10) >= 0;
}

}  // namespace

bool HasLeadingNumber(QByteArrayView bytes) { return HasLeadingNumberT(bytes.data(), bytes.data() + bytes.size()); }

QString ByteLeft(const QString &text, int budget)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        count += codec::ByteWidth(text[i]);
        if (count >= budget)
            return text.left(i + 1);
    }
    return text;
}

QByteArrayView ByteLeftBytes(QByteArrayView gbk, int budget)
{
    // Shorter than the budget: nothing is cut (the walk below would end at the end).
    if (gbk.size() <= budget)
        return gbk;
    qsizetype i = 0;
    int count = 0;
    while (i < gbk.size()) {
        const int len = codec::CharLengthAt(gbk, i);
        i += len;
        count += len;
        if (count >= budget)
            break;
    }
    return gbk.first(i);
}

namespace {

// Full-width ASCII forms (digits, signs, points, letters) as ASCII; the ideographic and
// the no-break blank as a blank; the minus sign as "-".
char16_t NarrowChar(char16_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFF01 + 0x21);
    if (c == 0x3000 || c == 0x00A0)
        return u' ';
    if (c == 0x2212)
        return u'-';
    return c;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsQuote(char16_t c) { return c == u'"' || c == u'\'' || c == 0x201C || c == 0x201D || c == 0x2018 || c == 0x2019; }

// The text with full-width forms narrowed and the blanks and quotes around the value
// gone, in any nesting (" "1,234.5" ").
QString NarrowedValueText(QStringView text)
{
    QString s;
    s.reserve(text.size());
    for (QChar ch : text)
        s.append(QChar(NarrowChar(ch.unicode())));
    qsizetype b = 0, e = s.size();
    for (bool more = true; more && b < e;) {
        more = false;
        while (b < e && IsBlank(s[b].unicode()))
            ++b, more = true;
        while (e > b && IsBlank(s[e - 1].unicode()))
            --e, more = true;
        if (b < e && IsQuote(s[b].unicode()))
            ++b, more = true;
        if (e > b && IsQuote(s[e - 1].unicode()))
            --e, more = true;
    }
    return s.sliced(b, e - b);
}

// Thousands separators dropped: one to three digits, then groups of "," and three
// digits, the whole run of commas well formed; anything else is left to be read as it is.
void DropThousandsSeparators(QString &s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype d = i;
    while (d < s.size() && IsDigit(s[d].unicode()))
        ++d;
    if (d - i < 1 || d - i > 3 || d >= s.size() || s[d] != u',')
        return;
    qsizetype j = d;
    int groups = 0;
    while (j + 3 < s.size() && s[j] == u',' && IsDigit(s[j + 1].unicode()) && IsDigit(s[j + 2].unicode()) &&
           IsDigit(s[j + 3].unicode()) && (j + 4 == s.size() || !IsDigit(s[j + 4].unicode()))) {
        j += 4;
        ++groups;
    }
    if (groups == 0 || (j != s.size() && s[j] == u','))
        return;
    QString digits = s.sliced(d, j - d);
    digits.remove(u',');
    s = s.left(d) + digits + s.sliced(j);
}

}  // namespace

std::optional<double> ImportValue(QStringView text)
{
    // Beyond the largest single-precision number by more than half a unit: infinity.
    constexpr double kRoundsToInfinity = 3.4028235677973366e38;
    const auto finite = [](double v) -> std::optional<double> {
        if (!std::isfinite(v) || std::fabs(v) >= kRoundsToInfinity)
            return std::nullopt;
        return v;
    };
    // The usual value: ASCII without quotes or commas needs no rewriting.
    if (std::all_of(text.begin(), text.end(),
                    [](QChar c) { return c.unicode() < 0x80 && c != u',' && !IsQuote(c.unicode()); })) {
        const char16_t *b = text.utf16(), *e = b + text.size();
        if (!HasLeadingNumberT(b, e))
            return std::nullopt;
        return finite(LeadingNumberT(b, e));
    }
    QString s = NarrowedValueText(text);
    DropThousandsSeparators(s);
    const QByteArray bytes = s.toLatin1();
    if (!HasLeadingNumber(bytes))
        return std::nullopt;
    return finite(LeadingNumber(bytes));
}

std::optional<double> ImportValue(QByteArrayView field, bool utf8)
{
    if (codec::IsAscii(field))
        return ImportValue(QStringView(QString::fromLatin1(field)));
    return ImportValue(QStringView(utf8 ? QString::fromUtf8(field) : codec::Decode(field)));
}

}  // namespace lumenra
