#include "base/calendar.h"

#include "base/codec.h"

#include <QDateTime>

#include <chrono>
#include <limits>

namespace lumenra {

namespace {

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
        return Status::Overflow(QStringLiteral("DateToUnix"), QStringLiteral("日期超出范围：") + text.toString());
    return int32_t(seconds);
}

}  // namespace

std::optional<CivilTime> ParseDate(QStringView text) { return ParseDateT(text.utf16(), text.utf16() + text.size()); }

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
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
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

QString WidenedDateText(QStringView text)
{
    QString s;
    s.reserve(text.size());
    bool changed = false;
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c = char16_t(c - 0xFF01 + 0x21);
            changed = true;
        } else if (c == 0x3000) {
            c = u' ';
            changed = true;
        }
        s.append(QChar(c));
    }
    const QString t = s.trimmed();
    auto digitsAt = [&](qsizetype from, qsizetype n) {
        if (from + n > t.size())
            return false;
        for (qsizetype i = from; i < from + n; ++i)
            if (t[i] < u'0' || t[i] > u'9')
                return false;
        return true;
    };
    if (t.size() == 8 && digitsAt(0, 8))
        return t.left(4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2);
    // yyyy.m.d, the time of day (if any) kept as it is.
    if (digitsAt(0, 4) && t.size() > 4 && t[4] == u'.') {
        qsizetype i = 5, n = 0;
        while (n < 3 && i + n < t.size() && t[i + n] >= u'0' && t[i + n] <= u'9')
            ++n;
        if (n >= 1 && n <= 2 && i + n < t.size() && t[i + n] == u'.') {
            QString out = t;
            out[4] = u'-';
            out[i + n] = u'-';
            return out;
        }
    }
    return changed ? s : QString();
}

}  // namespace lumenra
