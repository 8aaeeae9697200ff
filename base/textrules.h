#pragma once
// The old runtime's rules for reading a number at the start of a text and for cutting
// a text to a byte budget, as the stored files and the users' formulas expect them.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace lumenra {

// The number at the start of a text: blanks, tabs and line feeds ignored anywhere, an
// optional sign, digits, "." and digits, an exponent with E or D; "&H" and "&O" give
// hexadecimal and octal integers. 0 when there is none.
double LeadingNumber(QStringView text);
double LeadingNumber(QByteArrayView bytes);

// True when LeadingNumber finds digits at the start of the text (so its 0 is a number
// read, not the absence of one).
bool HasLeadingNumber(QByteArrayView bytes);

// A value of an imported line: LeadingNumber of the text once surrounding blanks and
// quotes are gone, full-width digits, signs and points are read as their ASCII forms and
// thousands separators in groups of three ("1,234,567.5") are dropped. Empty when there
// is no leading number ("--", "N/A", empty) or the number is no finite single-precision
// value ("1e39"), so that such a line is refused rather than stored as 0 or infinity.
std::optional<double> ImportValue(QStringView text);
// The same for a field of an input file (UTF-8 or code page 936).
std::optional<double> ImportValue(QByteArrayView field, bool utf8);

// The text cut so that its code-page-936 encoding fits the budget (one byte more when a
// double-byte character straddles the limit).
QString ByteLeft(const QString &text, int budget);
QByteArrayView ByteLeftBytes(QByteArrayView gbk, int budget);  // a prefix of gbk

}  // namespace lumenra
