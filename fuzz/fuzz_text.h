#pragma once
// What the text and collection fuzz targets share: the input cut into texts at 0xFF
// bytes, each piece read as UTF-8 or as code page 936 by the byte in front of it.
#include "base/codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace lumenra::fuzz {

// The pieces of the input between 0xFF bytes; a piece whose first byte is odd is read as
// code page 936, any other as UTF-8 (that byte dropped). At least `count` pieces, empty
// ones added.
inline QStringList TextPieces(const uint8_t *data, size_t size, int count)
{
    QStringList out;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &raw : bytes.split('\xFF')) {
        if (raw.isEmpty()) {
            out.append(QString());
            continue;
        }
        const QByteArray body = raw.mid(1);
        out.append((uchar(raw[0]) & 1) ? codec::Decode(body) : QString::fromUtf8(body));
    }
    while (out.size() < count)
        out.append(QString());
    return out;
}

}  // namespace lumenra::fuzz
