// The old runtime's number and byte-budget rules.
#include "base/codec.h"
#include "base/textrules.h"

#include "testutil.h"

#include <cmath>
#include <optional>

namespace lumenra {
namespace {

TEST(ImportValueTest, Table)
{
    struct Row {
        const char *what;
        const char16_t *text;
        std::optional<double> expected;  // empty: the line is refused
    };
    const Row rows[] = {
        {"plain", u"5.5", 5.5},
        {"percent and unit stay leading numbers", u"5.5%", 5.5},
        {"yuan", u"12.5元", 12.5},
        {"thousands separators", u"1,234.5", 1234.5},
        {"several groups", u"1,234,567.5", 1234567.5},
        {"negative with separators", u"-1,234", -1234},
        {"in quotes", u"\"1,234.5\"", 1234.5},
        {"blanks and quotes around", u"  \" 7 \"  ", 7},
        {"curly quotes", u"“1,000”", 1000},
        {"full-width digits and point", u"５．５", 5.5},
        {"full-width sign and separators", u"－１，２３４", -1234},
        {"a group of two is no separator", u"1,23", 1},
        {"a group of four is no separator", u"1,2345", 1},
        {"hexadecimal", u"&H1F", 31},
        {"zero is a number", u"0", 0},
        {"exponent", u"1.5e3", 1500},
        {"the largest single-precision value", u"3.4028234e38", 3.4028234e38},
        {"dashes", u"--", std::nullopt},
        {"a dash", u"-", std::nullopt},
        {"empty", u"", std::nullopt},
        {"blank", u"   ", std::nullopt},
        {"N/A", u"N/A", std::nullopt},
        {"letters", u"abc", std::nullopt},
        {"NaN", u"NaN", std::nullopt},
        {"inf", u"inf", std::nullopt},
        {"beyond single precision", u"1e39", std::nullopt},
        {"beyond single precision, negative", u"-1e39", std::nullopt},
        {"beyond double", u"1e400", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString text = QString::fromUtf16(row.text);
        EXPECT_EQ(ImportValue(QStringView(text)), row.expected);
        // The same for the field's bytes in code page 936 and in UTF-8.
        EXPECT_EQ(ImportValue(QByteArrayView(codec::Encode(text)), false), row.expected);
        EXPECT_EQ(ImportValue(QByteArrayView(text.toUtf8()), true), row.expected);
    }
}

TEST(LeadingNumberTest, Table)
{
    struct Row {
        const char *what;
        const char16_t *text;
        double expected;
    };
    const Row rows[] = {
        {"comma ends the number", u"1,234", 1},
        {"bar ends the number", u"12|3", 12},
        {"blanks inside are skipped", u"1 2", 12},
        {"sign, point, exponent", u" -3.5e2x", -350},
        {"hexadecimal", u"&H1F", 31},
        {"octal", u"&o17", 15},
        {"letters first", u"SH600000", 0},
        {"empty", u"", 0},
        {"decimal", u"5.5", 5.5},
        {"leading point", u".5", 0.5},
        {"trailing point", u"5.", 5},
        {"plus sign", u"+7", 7},
        {"two signs", u"--5", 0},
        {"exponent without digits", u"1e", 1},
        {"exponent sign without digits", u"1e+", 1},
        {"D exponent", u"2D3", 2000},
        {"tab and line feed skipped", u"1\t2\n3", 123},
        {"carriage return ends it", u"1\r2", 1},
        {"leading zeros", u"007", 7},
        {"small fraction", u"0.000123", 0.000123},
        {"many digits", u"12345678.9", 12345678.9},
        {"negative exponent", u"1E-2", 0.01},
        {"hex prefix alone", u"&H", 0},
        {"unknown radix", u"&x1", 0},
        {"full-width digits are no digits", u"１２", 0},
        {"blanks inside a hexadecimal number", u"& H 1 F", 31},
        {"zeros around a point", u"000.000", 0},
        {"sign before the hexadecimal prefix", u"-&H1F", 0},
        {"lone point", u".", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString s = QString::fromUtf16(row.text);
        EXPECT_DOUBLE_EQ(LeadingNumber(QStringView(s)), row.expected);
        EXPECT_DOUBLE_EQ(LeadingNumber(QByteArrayView(codec::Encode(s))), row.expected);
    }
    EXPECT_TRUE(std::isinf(LeadingNumber(QByteArrayView("1e999"))));
    EXPECT_EQ(LeadingNumber(QByteArrayView("1e-999")), 0.0);
    EXPECT_TRUE(std::isinf(LeadingNumber(QByteArrayView(QByteArray(400, '9')))));
    EXPECT_TRUE(std::signbit(LeadingNumber(QByteArrayView("-0"))));
    // Out of range: the decimal magnitude of the digits and the exponent decides.
    EXPECT_TRUE(std::isinf(LeadingNumber(QByteArrayView("0.1e400"))));
    EXPECT_EQ(LeadingNumber(QByteArrayView("0.0001e-400")), 0.0);
    EXPECT_TRUE(std::isinf(LeadingNumber(QByteArrayView("1e99999999999"))));
    EXPECT_EQ(LeadingNumber(QByteArrayView("12e-99999999999")), 0.0);
    // Numbers longer than the conversion's first buffer.
    EXPECT_DOUBLE_EQ(LeadingNumber(QByteArrayView("0." + QByteArray(150, '0') + "1e151")), 1.0);
    EXPECT_DOUBLE_EQ(LeadingNumber(QByteArrayView("-1" + QByteArray(120, '0') + ".5e-120")), -1.0);
}

TEST(ByteLeftTest, BudgetOf242)
{
    const QString twoByte(121, QChar(u'数'));
    const QString straddle = QStringLiteral("a") + twoByte;  // 243 bytes: the last character straddles
    struct Row {
        const char *what;
        QString text;
        int budget;
        QString expected;
    };
    const Row rows[] = {
        {"exactly the budget", twoByte, 242, twoByte},
        {"a straddling character stays", straddle, 242, straddle},
        {"after the straddling character", straddle + QStringLiteral("b"), 242, straddle},
        {"single-byte text", QString(300, QChar(u'x')), 242, QString(242, QChar(u'x'))},
        {"empty", QString(), 242, QString()},
        {"budget of one", QStringLiteral("ab"), 1, QStringLiteral("a")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ByteLeft(row.text, row.budget), row.expected);
    }
    // The byte form cuts the same way.
    for (const QString &s : {twoByte, straddle + QStringLiteral("bc"), QString(300, QChar(u'x')),
                             QStringLiteral("€€数x")}) {
        for (int budget : {1, 2, 3, 242}) {
            SCOPED_TRACE(s.left(8).toStdString() + " budget " + std::to_string(budget));
            EXPECT_EQ(ByteLeftBytes(codec::Encode(s), budget), codec::Encode(ByteLeft(s, budget)));
        }
    }
}

}  // namespace
}  // namespace lumenra
