#include "base/codec.h"

#include "base/platform/codepage936.h"

namespace lumenra::codec {

bool IsAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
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
