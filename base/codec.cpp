#include "codec.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

namespace lumenra::codec {

bool IsAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

#ifdef Q_OS_WIN
QString Decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    const int n = MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString out(n, Qt::Uninitialized);
    MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t *>(out.data()), n);
    return out;
}

QByteArray Encode(QStringView text)
{
    if (text.isEmpty())
        return {};
    const auto *w = reinterpret_cast<const wchar_t *>(text.utf16());
    const int n = WideCharToMultiByte(936, 0, w, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(n, Qt::Uninitialized);
    WideCharToMultiByte(936, 0, w, int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}
#else
QString Decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    thread_local QStringDecoder decoder("GBK");
    decoder.resetState();
    return decoder.decode(bytes);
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
    thread_local QStringEncoder encoder("GBK");
    encoder.resetState();
    return encoder.encode(text);
}
#endif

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
