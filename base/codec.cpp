#include "base/codec.h"

#include "base/platform/codepage936.h"

#include <cstdint>
#include <cstring>

namespace lumenra::codec {

bool IsAscii(QByteArrayView bytes) { return FirstNonAscii(bytes, 0, bytes.size()) == bytes.size(); }

qsizetype FirstNonAscii(QByteArrayView text, qsizetype from, qsizetype to)
{
    const char *p = text.data();
    qsizetype i = from;
    for (; i + 8 <= to; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull)
            break;
    }
    for (; i < to; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return i;
    return to;
}

bool IsValidUtf8(QByteArrayView text, qsizetype from)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    qsizetype i = from;
    while (i < n) {
        if (p[i] < 0x80) {
            i = FirstNonAscii(text, i, n);
            continue;
        }
        const unsigned c = p[i];
        int len;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + len > n || p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += len;
    }
    return true;
}

QString Decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    return platform::DecodeCodePage936(bytes);
}

QByteArray Encode(QStringView text)
{
    if (text.isEmpty())
        return {};
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1();
    return platform::EncodeCodePage936(text);
}

int ByteWidth(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return 1;
    if (c.isHighSurrogate() || c.isLowSurrogate())
        return 1;
    return int(Encode(QStringView(&c, 1)).size());
}

QString DecodeFile(QByteArrayView bytes)
{
    if (HasUtf8Bom(bytes))
        return QString::fromUtf8(bytes.sliced(3));
    return Decode(bytes);
}

}  // namespace lumenra::codec
