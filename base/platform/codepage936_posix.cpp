// Code page 936 through Qt's "GBK" converter, mended to convert as Windows does.
#include "base/platform/codepage936.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lumenra::platform {

// Qt's ICU-based "GBK" converter, which like page 936 maps byte 0x80 to the euro sign,
// mended where it differs from Windows' own conversion, so that both systems turn the
// same bytes into the same text and back:
// - a lead byte (0x81-0xFE) followed by a byte that cannot trail it is one "?" for both
//   bytes (ICU: U+FFFD, then the byte), except that a NUL after it stays; a lead byte at
//   the very end is "?" (ICU drops it);
// - every UTF-16 unit the code page lacks becomes one "?": ICU drops the
//   default-ignorable characters (U+00AD, U+200B-U+200F, U+FEFF, variation selectors
//   and the like), writes a single "?" for a surrogate pair and nothing for a high
//   surrogate at the end.
namespace {

bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The BMP code units that ICU's GBK converter drops instead of writing "?".
bool IsDroppedByIcu(char16_t u)
{
    if (u < 0x00AD)
        return false;
    if (u >= 0xD800 && u <= 0xDFFF)
        return true;
    return u == 0x00AD || u == 0x034F || u == 0x061C || u == 0x115F || u == 0x1160 || u == 0x17B4 || u == 0x17B5 ||
           (u >= 0x180B && u <= 0x180F) || (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2060 && u <= 0x206F) || u == 0x3164 || (u >= 0xFE00 && u <= 0xFE0F) || u == 0xFEFF || u == 0xFFA0 ||
           (u >= 0xFFF0 && u <= 0xFFF8);
}

}  // namespace

QString DecodeCodePage936(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK");
    QString out;
    qsizetype start = 0;  // first byte not yet decoded
    auto decodeUpTo = [&](qsizetype end) {
        if (end > start) {
            decoder.resetState();
            out += decoder.decode(bytes.sliced(start, end - start));
        }
    };
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x81 || b > 0xFE) {
            ++i;
            continue;
        }
        if (i + 1 < n && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            i += 2;
            continue;
        }
        decodeUpTo(i);
        out += u'?';
        i += i + 1 < n && bytes[i + 1] != '\0' ? 2 : 1;
        start = i;
    }
    if (start == 0) {  // the usual case: nothing to mend
        decoder.resetState();
        return decoder.decode(bytes);
    }
    decodeUpTo(n);
    return out;
}

QByteArray EncodeCodePage936(QStringView text)
{
    thread_local QStringEncoder encoder("GBK");
    QByteArray out;
    qsizetype start = 0;  // first unit not yet encoded
    bool mended = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsDroppedByIcu(text[i].unicode()))
            continue;
        if (i > start) {
            encoder.resetState();
            out += encoder.encode(text.sliced(start, i - start));
        }
        out += '?';
        start = i + 1;
        mended = true;
    }
    if (!mended) {
        encoder.resetState();
        return encoder.encode(text);
    }
    if (start < text.size()) {
        encoder.resetState();
        out += encoder.encode(text.sliced(start));
    }
    return out;
}

}  // namespace lumenra::platform
