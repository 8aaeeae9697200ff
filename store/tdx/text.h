#pragma once
// Hexadecimal and number-text conversions of the TDX tools. Hexadecimal text is two
// upper-case digits per byte, in file order, without separators.
#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace lumenra::store::tdx {

// The bytes as hexadecimal text.
QString BytesToHex(QByteArrayView bytes);
// The text's code-page-936 bytes as hexadecimal text.
QString AnsiToHex(const QString &text);
// The bytes of a hexadecimal text (blanks at both ends ignored): BadFormat for an odd
// number of digits or a character that is no hexadecimal digit.
[[nodiscard]] Result<QByteArray> HexToBytes(QStringView hex);
// The whole file as hexadecimal text; empty text for a missing file or on any failure.
QString FileToHex(const QString &path);

// The value of hexadecimal digits (upper- or lower-case); nullopt when a character is
// no hexadecimal digit (the caller reports "输入数字不是有效的十六进制数字" and uses 0).
std::optional<double> Hex2Dec(QStringView digits);
// The number text as a 32-bit integer in hexadecimal, file order (eight digits);
// "00000000" for a text that is not a number or does not fit.
QString IntToHexLE(QStringView numberText);
// The single-precision number whose bits are the eight digits, high byte first; 0 for
// text that is not eight hexadecimal digits.
float HexToSingle(QStringView digits);
// The text's leading number as single precision in hexadecimal, file order.
QString SingleToHexLE(QStringView numberText);

// True for a text that is wholly a number: blanks around it, an optional sign, digits
// with an optional fraction and exponent, or "&H" / "&O" digits.
bool IsNumericText(QStringView text);
// The number of a numeric text (see NumericValue: "+7", "8.0", "9e0" and "&H10" are
// numbers too) when it is a whole number 1 to 65535, the numbers a record can hold.
std::optional<int> ParseDataNumber(QStringView text);

}  // namespace lumenra::store::tdx
