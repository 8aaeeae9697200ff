// The calculation in braces: expressions, their number texts and the formatting of a text.
#include "text/calc.h"

#include <gtest/gtest.h>

namespace lumenra::text {
namespace {

// Checks the arithmetic evaluator and the text formatter that applies it to expressions in braces.
// Calculate turns an expression into a double and answers every failure in these tables with 0, so
// a caller cannot tell an error from a true zero. FormatCalculations replaces each pair of braces
// from left to right with the formatted result, and there an error shows up as the text 0.
TEST(Calculate, PrecedenceAndOperators)
{
    struct Row {
        const char *what;
        const char16_t *expression;
        double value;
    };
    // Several rows have a telling wrong answer: 2^3^2 is (2^3)^2 = 64 and not 512, and 6*2\5 is
    // 12\5 = 2 and not 0. Integer division and Mod round their operands first, halves to even, so
    // 5.5 Mod 2.5 becomes 6 Mod 2 = 0. The quotient is then cut toward zero: -7\2 gives -3, not
    // -4.
    const Row rows[] = {
        {"number", u"7", 7},
        {"decimal", u"2.5", 2.5},
        {"point first", u".5", 0.5},
        {"blanks", u" 1 + 2 ", 3},
        {"product before sum", u"1+2*3", 7},
        {"parentheses", u"(1+2)*3", 9},
        {"left to right", u"10-4-3", 3},
        {"division left to right", u"8/4/2", 1},
        {"power before product", u"2*3^2", 18},
        {"power left to right", u"2^3^2", 64},
        {"power before unary minus", u"-2^2", -4},
        {"negative exponent", u"2^-1", 0.5},
        {"unary minus before product", u"-3*-2", 6},
        {"double minus", u"--3", 3},
        {"unary plus", u"+3", 3},
        {"integer division truncates", u"7\\2", 3},
        {"integer division of negatives", u"-7\\2", -3},
        {"integer division rounds operands to even", u"2.5\\1", 2},
        {"integer division rounds 3.5 up", u"3.5\\1", 4},
        {"integer division after product", u"6*2\\5", 2},
        {"integer division before Mod", u"7 Mod 5\\2", 1},
        {"Mod", u"7 Mod 3", 1},
        {"Mod keeps the left sign", u"-7 Mod 3", -1},
        {"Mod with negative right", u"7 Mod -3", 1},
        {"Mod rounds operands to even", u"5.5 Mod 2.5", 0},
        {"Mod in lower case", u"10 mod 4", 2},
        {"Mod before sum", u"1+7 Mod 3", 2},
        {"exponent in a number", u"1.5E3", 1500},
        {"fraction", u"10/4", 2.5},
        {"exactly 64 levels", u"((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_DOUBLE_EQ(Calculate(QStringView(row.expression)), row.value);
    }
}

TEST(Calculate, ErrorsGiveZero)
{
    struct Row {
        const char *what;
        QString expression;
    };
    // Rounding comes before the zero check, so 1\0.5 divides by 0. The two int32 rows lie one step
    // outside the range, and 65 levels is one more than the deepest nesting that still calculates.
    const Row rows[] = {
        {"empty", ""},
        {"dangling operator", "1+"},
        {"name", "abc"},
        {"call", "Sin(1)"},
        {"text", "\"1\""},
        {"division by zero", "1/0"},
        {"zero by zero", "0/0"},
        {"integer division by zero", "1\\0"},
        {"integer division by a half that rounds to zero", "1\\0.5"},
        {"Mod by zero", "5 Mod 0"},
        {"unclosed parenthesis", "(1+2"},
        {"extra parenthesis", "1+2)"},
        {"two numbers", "1 2"},
        {"two points", "1.2.3"},
        {"overflow", "1E308*10"},
        {"power overflow", "10^400"},
        {"zero to a negative power", "0^-1"},
        {"negative base with fractional power", "(-8)^0.5"},
        {"integer division operand above int32", "2147483648\\1"},
        {"Mod operand below int32", "-2147483649 Mod 2"},
        {"65 levels", QString(65, u'(') + "1" + QString(65, u')')},
        {"very deep nesting", QString(100000, u'(') + "1" + QString(100000, u')')},
        {"comma decimal", "1,5"},
        {"exponent without digits", "2E"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // An exact comparison also catches a NaN from 0/0, which would equal nothing.
        EXPECT_EQ(Calculate(row.expression), 0.0);
    }
    // Just inside the 32-bit range is fine.
    EXPECT_EQ(Calculate(u"2147483647\\1"), 2147483647.0);
    // The left operand is the lowest int32 value; the remainder keeps its sign.
    EXPECT_EQ(Calculate(u"-2147483648 Mod 10"), -8.0);
    // A long run of signs needs no deep recursion.
    EXPECT_EQ(Calculate(QString(100000, u'-') + "1"), 1.0);
}

TEST(FormatCalculations, Table)
{
    struct Row {
        const char *what;
        QString text, result;
    };
    // A result text shorter than three characters goes in as it is, a longer one in the 0.00 form:
    // 7 stays 7, but 100 becomes 100.00 and 2.5 becomes 2.50. Empty or unclosed braces end the
    // work, and the rest of the text stays, even a later valid pair. In {{1} the expression is {1,
    // an error, hence 0.
    const Row rows[] = {
        {"sum between text", "A{1+2}B", "A3B"},
        {"fraction in 0.00 form", "{10/4}", "2.50"},
        {"short whole number", "{7}", "7"},
        {"three characters get decimals", "{100}", "100.00"},
        {"one third", "{1/3}", "0.33"},
        {"empty braces stay and stop", "{}{1+1}", "{}{1+1}"},
        {"error gives zero", "{1+}", "0"},
        {"several pairs", "{1+1}|{2*3}|{10/3}", "2|6|3.33"},
        {"negative short", "{-1}", "-1"},
        {"negative longer", "{0-2.5}", "-2.50"},
        {"half rounds away from zero", "{0.125}", "0.13"},
        {"unclosed pair stops", "{1+1}x{2", "2x{2"},
        {"closing brace first", "}{1}", "}1"},
        {"nested opening brace is part of the expression", "{{1}", "0"},
        {"no braces", "abc", "abc"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FormatCalculations(row.text).toStdString(), row.result.toStdString());
    }
}

}  // namespace
}  // namespace lumenra::text
