#include "store/dzhstore.h"

#include "base/codec.h"
#include "base/fspath.h"
#include "base/textfile.h"

#include <QDateTime>
#include <QDir>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace lumenra::store {

namespace {

// Every pair of backslashes becomes one, scanning left to right without overlap. A
// leading "\\" (a network path such as \\nas\dzh) is kept, since collapsing it would
// point somewhere else entirely.
QString CollapseBackslashes(const QString &path)
{
    static const QString two(2, QLatin1Char('\\'));
    if (path.startsWith(two) && !path.startsWith(QString(3, QLatin1Char('\\'))))
        return two + path.mid(2).replace(two, QStringLiteral("\\"));
    QString p = path;
    return p.replace(two, QStringLiteral("\\"));
}

}  // namespace

QString SelfDataFolder(const QString &root)
{
    return CollapseBackslashes(root + QStringLiteral("\\USERDATA\\SelfData\\"));
}

QString SeriesFolder(const QString &root, const QString &name)
{
    return CollapseBackslashes(root + QStringLiteral("\\USERDATA\\SelfData\\") + name + QLatin1Char('\\'));
}

QString SeriesFileName(int codeNumber)
{
    const QString digits = (QStringLiteral("00000") + QString::number(codeNumber)).right(6);
    return (codeNumber < 600000 ? QStringLiteral("SZ") : QStringLiteral("SH")) + digits + QStringLiteral(".Dat");
}

QString UnrelatedFilePath(const QString &root, const QString &name)
{
    return SelfDataFolder(root) + name + QStringLiteral(".oth");
}

QString StringFilePath(const QString &root, const QString &name)
{
    return root + QStringLiteral("\\USERDATA\\SelfData\\") + name + QStringLiteral(".str");
}

void MakeFolderPath(const QString &path)
{
    QDir().mkpath(ToFsPath(path));
}

// ---- dates ----

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

template <class Ch>
struct DateScanner {
    const Ch *p;
    const Ch *e;

    bool atEnd() const { return p == e; }
    bool peekIs(char16_t c) const { return p != e && char16_t(*p) == c; }
    bool take(char16_t c)
    {
        if (!peekIs(c))
            return false;
        ++p;
        return true;
    }
    int skipBlanks()
    {
        int n = 0;
        while (p != e && (*p == Ch(' ') || *p == Ch('\t') || char16_t(*p) == u'\u3000')) {
            ++p;
            ++n;
        }
        return n;
    }
    // Reads minDigits..maxDigits decimal digits; -1 when there are too few.
    int number(int minDigits, int maxDigits)
    {
        int n = 0, v = 0;
        while (p != e && n < maxDigits && *p >= Ch('0') && *p <= Ch('9')) {
            v = v * 10 + int(*p - Ch('0'));
            ++p;
            ++n;
        }
        if (n < minDigits || (p != e && *p >= Ch('0') && *p <= Ch('9')))
            return -1;
        return v;
    }
};

template <class Ch>
std::optional<CivilTime> ParseDateT(const Ch *b, const Ch *e)
{
    DateScanner<Ch> s{b, e};
    s.skipBlanks();
    CivilTime t;
    t.year = s.number(4, 4);
    if (t.year < 1)
        return std::nullopt;
    char16_t sep = 0;
    if (s.take(u'-'))
        sep = u'-';
    else if (s.take(u'/'))
        sep = u'/';
    else if (s.take(u'年'))
        sep = u'年';
    else
        return std::nullopt;
    t.month = s.number(1, 2);
    if (t.month < 1 || t.month > 12)
        return std::nullopt;
    if (!s.take(sep == u'年' ? u'月' : sep))
        return std::nullopt;
    t.day = s.number(1, 2);
    if (t.day < 1 || t.day > DaysInMonth(t.year, t.month))
        return std::nullopt;
    if (sep == u'年')
        s.take(u'日');
    if (s.skipBlanks() > 0 && !s.atEnd()) {
        t.hour = s.number(1, 2);
        if (t.hour < 0 || t.hour > 23 || !s.take(u':'))
            return std::nullopt;
        t.minute = s.number(1, 2);
        if (t.minute < 0 || t.minute > 59)
            return std::nullopt;
        if (s.take(u':')) {
            t.second = s.number(1, 2);
            if (t.second < 0 || t.second > 59)
                return std::nullopt;
        }
        s.skipBlanks();
    }
    if (!s.atEnd())
        return std::nullopt;
    return t;
}

Result<int32_t> ToStoredTime(int64_t seconds, QStringView text)
{
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return Status::Error(ErrorCode::Overflow, QStringLiteral("DateToUnix"),
                             QStringLiteral("日期超出范围：") + text.toString());
    return int32_t(seconds);
}

}  // namespace

std::optional<CivilTime> ParseDate(QStringView text)
{
    return ParseDateT(text.utf16(), text.utf16() + text.size());
}

std::optional<CivilTime> ParseDate(QByteArrayView asciiText)
{
    return ParseDateT(asciiText.data(), asciiText.data() + asciiText.size());
}

int64_t CivilToSeconds(const CivilTime &t)
{
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

CivilTime SecondsToCivil(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rem = seconds % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    // Inverse of DaysFromCivil.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilTime t;
    t.day = int(doy - (153 * mp + 2) / 5 + 1);
    t.month = int(mp < 10 ? mp + 3 : mp - 9);
    t.year = int(yoe + era * 400 + (t.month <= 2));
    t.hour = int(rem / 3600);
    t.minute = int(rem / 60 % 60);
    t.second = int(rem % 60);
    return t;
}

int64_t NowLocalSeconds()
{
    // Local time is looked up once per second of the system clock: lines with dates
    // that are not dates can be many.
    thread_local int64_t cachedUtc = std::numeric_limits<int64_t>::min();
    thread_local int64_t cachedLocal = 0;
    const int64_t utc =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (utc != cachedUtc) {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(utc);
        const QDate d = now.date();
        const QTime tm = now.time();
        cachedLocal = CivilToSeconds({d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second()});
        cachedUtc = utc;
    }
    return cachedLocal;
}

Result<int32_t> DateToUnix(QStringView text, DateKind *kind)
{
    const auto t = ParseDate(text);
    if (kind)
        *kind = t ? DateKind::Valid : DateKind::Invalid;
    return ToStoredTime(t ? CivilToSeconds(*t) : NowLocalSeconds(), text);
}

Result<int32_t> DateToUnix(QByteArrayView bytes, DateKind *kind)
{
    if (!codec::IsAscii(bytes))
        return DateToUnix(QStringView(codec::Decode(bytes)), kind);
    const auto t = ParseDate(bytes);
    if (kind)
        *kind = t ? DateKind::Valid : DateKind::Invalid;
    if (t)
        return ToStoredTime(CivilToSeconds(*t), QString::fromLatin1(bytes));
    return ToStoredTime(NowLocalSeconds(), {});
}

// ---- numbers ----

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
        const char16_t c = s.peek();
        int d;
        if (IsDigit(c))
            d = c - u'0';
        else if (radix == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (radix == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        if (d >= radix)
            break;
        v = v * radix + d;
        s.advance();
    }
    return v;
}

template <class Ch>
double LeadingNumberT(const Ch *b, const Ch *e)
{
    NumberScanner<Ch> s{b, e};
    if (s.peek() == u'&') {
        s.advance();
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

    // The number is gathered without blanks into a small buffer and converted once.
    char stackBuf[96];
    std::string heapBuf;
    int n = 0;
    auto put = [&](char c) {
        if (n < int(sizeof stackBuf)) {
            stackBuf[n++] = c;
            return;
        }
        if (heapBuf.empty())
            heapBuf.assign(stackBuf, sizeof stackBuf);
        heapBuf.push_back(c);
        ++n;
    };

    bool negative = false;
    char16_t c = s.peek();
    if (c == u'+' || c == u'-') {
        negative = c == u'-';
        s.advance();
        c = s.peek();
    }
    int intDigits = 0, fracZerosBeforeFirst = 0, fracDigits = 0;
    bool seenNonZero = false;
    for (; IsDigit(c); c = s.peek()) {
        if (c != u'0')
            seenNonZero = true;
        if (seenNonZero)
            put(char(c));  // leading zeros are left out
        ++intDigits;
        s.advance();
    }
    const int significantInt = n;
    if (c == u'.') {
        s.advance();
        c = s.peek();
        if (n == 0)
            put('0');
        put('.');
        for (; IsDigit(c); c = s.peek()) {
            if (!seenNonZero && c == u'0')
                ++fracZerosBeforeFirst;
            if (c != u'0')
                seenNonZero = true;
            put(char(c));
            ++fracDigits;
            s.advance();
        }
    }
    if (intDigits == 0 && fracDigits == 0)
        return 0;
    int64_t exponent = 0;
    if (c == u'E' || c == u'e' || c == u'D' || c == u'd') {
        // Take the exponent only when digits follow; otherwise reading stops before it.
        NumberScanner<Ch> save = s;
        s.advance();
        char16_t x = s.peek();
        bool expNegative = false;
        if (x == u'+' || x == u'-') {
            expNegative = x == u'-';
            s.advance();
            x = s.peek();
        }
        if (IsDigit(x)) {
            for (; IsDigit(x); x = s.peek()) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (x - u'0');
                s.advance();
            }
            if (expNegative)
                exponent = -exponent;
        } else {
            s = save;
        }
    }
    if (n == 0)
        return negative ? -0.0 : 0.0;
    if (exponent != 0) {
        put('e');
        const std::string exp = std::to_string(exponent);
        for (char ch : exp)
            put(ch);
    }
    const char *text = heapBuf.empty() ? stackBuf : heapBuf.data();
    double v = 0;
    const auto r = std::from_chars(text, text + n, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Decimal magnitude decides between overflow and underflow.
        const int64_t magnitude =
            significantInt > 0 ? significantInt - 1 + exponent : exponent - (fracZerosBeforeFirst + 1);
        v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -v : v;
}

}  // namespace

double LeadingNumber(QStringView text)
{
    return LeadingNumberT(text.utf16(), text.utf16() + text.size());
}

double LeadingNumber(QByteArrayView bytes)
{
    return LeadingNumberT(bytes.data(), bytes.data() + bytes.size());
}

// ---- byte budget ----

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

// ---- stored values ----

int SevenDigitText(float value, char *buf)
{
    if (value == 0 || !std::isfinite(value)) {
        buf[0] = '0';
        return 1;
    }
    // d.dddddde±x: seven significant digits, rounded from the exact binary value.
    char sci[32];
    const auto r = std::to_chars(sci, sci + sizeof sci, double(value), std::chars_format::scientific, 6);
    const char *p = sci;
    int n = 0;
    if (*p == '-') {
        buf[n++] = '-';
        ++p;
    }
    char digits[8];
    int nd = 0;
    for (; p != r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[nd++] = *p;
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exp);
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    if (exp >= 0) {
        for (int i = 0; i <= exp; ++i)
            buf[n++] = i < nd ? digits[i] : '0';
        if (nd > exp + 1) {
            buf[n++] = '.';
            for (int i = exp + 1; i < nd; ++i)
                buf[n++] = digits[i];
        }
    } else {
        buf[n++] = '0';
        buf[n++] = '.';
        for (int i = 0; i < -exp - 1; ++i)
            buf[n++] = '0';
        for (int i = 0; i < nd; ++i)
            buf[n++] = digits[i];
    }
    return n;
}

QString SevenDigitText(float value)
{
    char buf[80];
    return QString::fromLatin1(buf, SevenDigitText(value, buf));
}

// ---- store files ----

Result<std::vector<SeriesRecord>> ReadSeriesFile(const QString &path)
{
    auto bytes = ReadFileBytes(path);
    if (!bytes.ok())
        return bytes.status;
    std::vector<SeriesRecord> records;
    const qsizetype count = bytes.value.size() / kSeriesRecordSize;
    records.reserve(size_t(count));
    const char *p = bytes.value.constData();
    for (qsizetype i = 0; i < count; ++i) {
        const SeriesRecord r = DecodeSeries(p + i * kSeriesRecordSize);
        if (r.time >= 1)
            records.push_back(r);
    }
    return records;
}

Status WriteSeriesFile(const QString &path, const std::vector<SeriesRecord> &records, SyncMode sync)
{
    QByteArray bytes(qsizetype(records.size()) * kSeriesRecordSize, Qt::Uninitialized);
    char *p = bytes.data();
    for (const SeriesRecord &r : records) {
        EncodeSeries(r, p);
        p += kSeriesRecordSize;
    }
    return ReplaceFile(path, bytes, sync);
}

}  // namespace lumenra::store
