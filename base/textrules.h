#pragma once
// The old runtime's rules for reading a number at the start of a text and for cutting
// a text to a byte budget, as the stored files and the users' formulas expect them.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace lumenra {

// The number at the start of a text: blanks, tabs and line feeds ignored anywhere, an
// optional sign, digits, "." and digits, an exponent with E or D; "&H" and "&O" give
// hexadecimal and octal integers. 0 when there is none.
double LeadingNumber(QStringView text);
double LeadingNumber(QByteArrayView bytes);

// True when LeadingNumber finds digits at the start of the text (so its 0 is a number
// read, not the absence of one).
bool HasLeadingNumber(QByteArrayView bytes);

// The text cut so that its code-page-936 encoding fits the budget (one byte more when a
// double-byte character straddles the limit).
QString ByteLeft(const QString &text, int budget);
QByteArrayView ByteLeftBytes(QByteArrayView gbk, int budget);  // a prefix of gbk

}  // namespace lumenra
