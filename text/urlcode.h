#pragma once
// Percent-encoding and decoding of addresses and POST bodies, in code page 936 (GBK)
// or UTF-8. Every read is bounds-checked: an escape cut off by the end of the text, or
// a lead byte without its trail byte, is copied literally.
#include <QString>
#include <QStringView>

namespace lumenra::text {

// ASCII digits and letters copied; every other character as its GBK bytes, "%XX" each.
QString UrlCode(QStringView text);  // urlcode
// ASCII copied unchanged; every other character as its UTF-8 bytes, "%XX" each (a lone
// surrogate as the three bytes of its own 16-bit value).
QString Utf8EncodeUri(QStringView text);  // UTF8EncodeURI
// GBK percent-decoding: runs of escapes are taken as bytes and decoded as code page 936.
QString UnUrlCode(QStringView text);  // UnUrlcode
// Percent-decoding that tells UTF-8 from GBK by the escaped bytes; "+" reads as a space.
QString UrlDecode(QStringView text);  // URLDecode
// Two hexadecimal digits (blanks around allowed) as 0..255, anything else -1.
int UrlDecodeHex(QStringView twoChars);  // URLDecode_Hex

}  // namespace lumenra::text
