#include "store/tdx/text.h"

#include "base/codec.h"
#include "base/numtext.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "store/records.h"
#include "store/seriesfile.h"

#include <bit>
#include <cmath>
#include <limits>

namespace lumenra::store::tdx {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

QString LE32Hex(uint32_t v)
{
    char bytes[4];
    PutLE32(bytes, v);
    return BytesToHex(QByteArrayView(bytes, 4));
}

}  // namespace

QString BytesToHex(QByteArrayView bytes)
{
    QString out(bytes.size() * 2, Qt::Uninitialized);
    QChar *o = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *o++ = QLatin1Char(kDigits[b >> 4]);
        *o++ = QLatin1Char(kDigits[b & 0x0F]);
    }
    return out;
}

QString AnsiToHex(const QString &text) { return BytesToHex(codec::Encode(text)); }

Result<QByteArray> HexToBytes(QStringView hex)
{
    const QStringView digits = hex.trimmed();
    if (digits.size() % 2 != 0)
        return Status::BadFormat(QStringLiteral("HexToBytes"), QStringLiteral("odd number of hexadecimal digits"));
    QByteArray out(digits.size() / 2, '\0');
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = DigitValue(digits[2 * i].unicode());
        const int lo = DigitValue(digits[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            return Status::BadFormat(QStringLiteral("HexToBytes"),
                                     QStringLiteral("not a hexadecimal digit at %1").arg(2 * i + (hi < 0 ? 1 : 2)));
        out[i] = char(hi * 16 + lo);
    }
    return out;
}

QString FileToHex(const QString &path)
{
    const auto bytes = ReadFileBytes(path);
    return bytes.ok() ? BytesToHex(bytes.value) : QString();
}

std::optional<double> Hex2Dec(QStringView digits)
{
    double v = 0;
    for (const QChar c : digits) {
        const int d = DigitValue(c.unicode());
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

bool IsNumericText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.size() > 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h' || t[1] == u'O' || t[1] == u'o')) {
        const bool hex = t[1] == u'H' || t[1] == u'h';
        for (const QChar c : t.sliced(2)) {
            const int d = DigitValue(c.unicode());
            if (d < 0 || (!hex && d > 7))
                return false;
        }
        return true;
    }
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    int digits = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 0x80) {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == t.size();
}

std::optional<int> ParseDataNumber(QStringView text)
{
    const std::optional<double> v = NumericValue(text);
    if (!v || !(*v >= 1 && *v <= 65535) || *v != std::floor(*v))
        return std::nullopt;
    return int(*v);
}

QString IntToHexLE(QStringView numberText)
{
    if (!IsNumericText(numberText))
        return QStringLiteral("00000000");
    const double n = std::nearbyint(LeadingNumber(numberText));
    if (!(n >= double(std::numeric_limits<int32_t>::min()) && n <= double(std::numeric_limits<int32_t>::max())))
        return QStringLiteral("00000000");
    return LE32Hex(static_cast<uint32_t>(static_cast<int32_t>(n)));
}

float HexToSingle(QStringView digits)
{
    if (digits.size() != 8)
        return 0;
    const auto v = Hex2Dec(digits);
    if (!v)
        return 0;
    return std::bit_cast<float>(static_cast<uint32_t>(*v));
}

QString SingleToHexLE(QStringView numberText)
{
    const double d = LeadingNumber(numberText);
    return LE32Hex(std::bit_cast<uint32_t>(ToSingle(d)));
}

}  // namespace lumenra::store::tdx
