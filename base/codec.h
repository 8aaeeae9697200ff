#pragma once
// The one conversion between program text and file bytes: code page 936 (GBK).
// On Windows it is the system's own conversion for page 936; elsewhere Qt's
// ICU-based "GBK" converter (which, like page 936, maps byte 0x80 to the euro sign).
// Characters the code page lacks become "?".
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace lumenra::codec {

QString Decode(QByteArrayView bytes);
QByteArray Encode(QStringView text);

// Number of bytes the character at text[i] takes in code page 936 (1 or 2).
// Each half of a surrogate pair counts one byte, as the "?" it becomes alone.
int ByteWidth(QChar c);

// Length in bytes of the double-byte character that starts at bytes[i], or 1.
inline int CharLengthAt(QByteArrayView bytes, qsizetype i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < bytes.size()) {
        const auto trail = static_cast<unsigned char>(bytes[i + 1]);
        if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
            return 2;
    }
    return 1;
}

// The longest prefix of whole characters of bytes that takes at most size bytes (a
// double-byte character is never split).
inline QByteArrayView WholeCharsWithin(QByteArrayView bytes, qsizetype size)
{
    if (bytes.size() <= size)
        return bytes;
    qsizetype n = 0;
    while (n < bytes.size()) {
        const int len = CharLengthAt(bytes, n);
        if (n + len > size)
            break;
        n += len;
    }
    return bytes.first(n);
}

// UTF-8 byte-order mark, which users' editors often put before UTF-8 text.
inline bool HasUtf8Bom(QByteArrayView bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
           static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

// Decodes the bytes of a text file: UTF-8 without the mark when it starts with the
// UTF-8 byte-order mark, code page 936 otherwise.
QString DecodeFile(QByteArrayView bytes);

// True when every byte is below 0x80 (so bytes and characters coincide).
bool IsAscii(QByteArrayView bytes);
// The first byte in from ... to-1 that is 0x80 or more, or to.
qsizetype FirstNonAscii(QByteArrayView bytes, qsizetype from, qsizetype to);
// True when the bytes from `from` on are strict UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF; four-byte sequences allowed.
bool IsValidUtf8(QByteArrayView bytes, qsizetype from = 0);

}  // namespace lumenra::codec
