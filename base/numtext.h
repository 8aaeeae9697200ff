#pragma once
// The number rules of the old runtime that rule files, pages and record lines rely on:
// what counts as numeric, the shortest decimal form of a double, fixed "0.00" formats
// and banker's rounding.
#include <QString>
#include <QStringView>

#include <optional>

namespace lumenra {

// The value of c as a digit of the radix (2 to 16; letters A to F in either case), or -1
// when c is not one.
constexpr int DigitValue(char16_t c, int radix = 16)
{
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c - u'0';
    else if (c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
    return d < radix ? d : -1;
}

// The value of a numeric text: blanks (spaces, tabs) around it allowed, an optional sign,
// digits with an optional point (at least one digit), an optional exponent with E or D;
// or "&H" hexadecimal / "&O" octal digits. No thousands separators, no currency, nothing
// else; a value too large for a double is not numeric.
std::optional<double> NumericValue(QStringView text);
inline bool IsNumeric(QStringView text) { return NumericValue(text).has_value(); }

// At most 15 significant digits, no trailing zeros; exponent form ("1.5E+15", "1E-05")
// below 1e-4 and from 1e15 on; -0 shown as "0". Non-finite values give "0".
QString ShortestNumberText(double value);

// Fixed format with the given number of decimals (0 to 15), "0.00" style: at least one
// integer digit, rounded half away from zero on the 15-digit decimal form of the value
// (0.125 gives "0.13", 2.675 gives "2.68"); never "-0.00". Non-finite values give 0.
QString FormatFixed(double value, int decimals);

// The nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
double BankersRound(double value);

}  // namespace lumenra
