#include "base/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumenra {
namespace {

TEST(NumericValue, AcceptsTheRuntimeForms)
{
    struct Row {
        const char *what;
        const char16_t *text;
        double value;
    };
    const Row rows[] = {
        {"plain integer", u"42", 42},
        {"blanks around", u"  \t12.5 ", 12.5},
        {"leading sign", u"-3", -3},
        {"plus sign", u"+7", 7},
        {"point first", u".5", 0.5},
        {"point last", u"5.", 5},
        {"signed point first", u"-.25", -0.25},
        {"exponent E", u"1.5E3", 1500},
        {"exponent lower e with sign", u"2e-2", 0.02},
        {"exponent D", u"1D2", 100},
        {"hexadecimal", u"&H1F", 31},
        {"hexadecimal lower", u"&hff", 255},
        {"octal", u"&O17", 15},
        {"leading zeros", u"007", 7},
        {"octal lower", u"&o7", 7},
        {"exponent d lower with plus", u"1d+2", 100},
        {"plus sign point first", u"+.5", 0.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto v = NumericValue(QStringView(row.text));
        ASSERT_TRUE(v.has_value());
        EXPECT_DOUBLE_EQ(*v, row.value);
        EXPECT_TRUE(IsNumeric(QStringView(row.text)));
    }
}

TEST(NumericValue, RejectsEverythingElse)
{
    struct Row {
        const char *what;
        const char16_t *text;
    };
    const Row rows[] = {
        {"empty", u""},
        {"only blanks", u"   "},
        {"lone point", u"."},
        {"lone sign", u"-"},
        {"thousands separator", u"1,234"},
        {"currency", u"$5"},
        {"yuan sign", u"¥5"},
        {"percent", u"5%"},
        {"exponent without digits", u"1E"},
        {"exponent sign without digits", u"1E+"},
        {"exponent alone", u"E5"},
        {"two points", u"1.2.3"},
        {"inner blank", u"1 2"},
        {"trailing letter", u"12a"},
        {"hex without digits", u"&H"},
        {"hex bad digit", u"&HG"},
        {"octal digit 8", u"&O8"},
        {"unknown radix", u"&X1"},
        {"full-width digits", u"１２"},
        {"too large for a double", u"1E999"},
        {"line break after", u"5\n"},
        {"ampersand alone", u"&"},
        {"text after the exponent", u"1E5x"},
        {"sign and point only", u"-."},
        {"blank inside the exponent", u"1E 5"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(IsNumeric(QStringView(row.text)));
    }
    // Hexadecimal digits beyond a double's range.
    EXPECT_FALSE(IsNumeric(QString(QStringLiteral("&H") + QString(300, u'F'))));
}

TEST(ShortestNumberText, Table)
{
    struct Row {
        const char *what;
        double value;
        const char *text;
    };
    const Row rows[] = {
        {"whole number", 12, "12"},
        {"zero", 0, "0"},
        {"negative zero", -0.0, "0"},
        {"one decimal", 12.5, "12.5"},
        {"elapsed seconds", 3.547, "3.547"},
        {"fraction below one", 0.5, "0.5"},
        {"negative", -1234.5, "-1234.5"},
        {"binary noise cut at 15 digits", 0.1 + 0.2, "0.3"},
        {"one third", 1.0 / 3, "0.333333333333333"},
        {"smallest plain", 0.0001, "0.0001"},
        {"first exponent below", 0.00001, "1E-05"},
        {"exponent below with digits", 0.000015, "1.5E-05"},
        {"largest plain", 999999999999999, "999999999999999"},
        {"first exponent above", 1e15, "1E+15"},
        {"exponent above with digits", 1.5e15, "1.5E+15"},
        {"negative exponent form", -2.5e20, "-2.5E+20"},
        {"three-digit exponent", 1e100, "1E+100"},
        {"rounding to 15 digits reaches 1E+15", 999999999999999.9, "1E+15"},
        {"many digits", 123456789.123456789, "123456789.123457"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ShortestNumberText(row.value).toStdString(), row.text);
    }
}

TEST(FormatFixed, RoundsHalfAwayFromZeroOnTheDecimalForm)
{
    struct Row {
        const char *what;
        double value;
        int decimals;
        const char *text;
    };
    const Row rows[] = {
        {"exact half", 0.125, 2, "0.13"},
        {"binary below half", 2.675, 2, "2.68"},
        {"binary below half again", 1.005, 2, "1.01"},
        {"negative half", -0.125, 2, "-0.13"},
        {"below half", 0.124, 2, "0.12"},
        {"padding", 12.5, 2, "12.50"},
        {"whole", 100, 2, "100.00"},
        {"zero", 0, 2, "0.00"},
        {"small rounds to zero", 0.004, 2, "0.00"},
        {"small rounds up", 0.005, 2, "0.01"},
        {"negative that rounds to zero has no sign", -0.001, 2, "0.00"},
        {"carry through the nines", 999.995, 2, "1000.00"},
        {"three decimals", 12.5, 3, "12.500"},
        {"three decimals half", 0.0005, 3, "0.001"},
        {"no decimals", 2.5, 0, "3"},
        {"no decimals negative", -2.5, 0, "-3"},
        {"large value keeps its digits", 1e20, 2, "100000000000000000000.00"},
        {"one third", 1.0 / 3, 2, "0.33"},
        {"far below", 1e-10, 2, "0.00"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FormatFixed(row.value, row.decimals).toStdString(), row.text);
    }
}

TEST(BankersRound, HalvesGoToTheEvenNeighbour)
{
    struct Row {
        const char *what;
        double value;
        double rounded;
    };
    const Row rows[] = {
        {"half to even below", 2.5, 2},
        {"half to even above", 3.5, 4},
        {"half of zero", 0.5, 0},
        {"negative half", -2.5, -2},
        {"negative half odd", -3.5, -4},
        {"below half", 2.4, 2},
        {"above half", 2.6, 3},
        {"negative above half", -2.6, -3},
        {"whole", 7, 7},
        {"large", 1e18, 1e18},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(BankersRound(row.value), row.rounded);
    }
}

}  // namespace
}  // namespace lumenra
