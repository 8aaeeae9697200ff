// Hexadecimal and number-text conversions of the TDX tools.
#include "tdx_fixture.h"

namespace lumenra::store::tdx {
namespace {

// ---- conversions ----

TEST(TdxText, WorkedRecordBothWays)
{
    // 20160722 is 0x0133A0D2, and the lowest byte comes first: D2 A0 33 01. In the same way 14534
    // as a single is 0x46631800 and is written 00186346.
    EXPECT_EQ(IntToHexLE(u"20160722"), QStringLiteral("D2A03301"));
    EXPECT_EQ(SingleToHexLE(u"14534.000"), QStringLiteral("00186346"));
    EXPECT_EQ(HexFromList(QStringLiteral("20160722,14534.000")).value, QStringLiteral("D2A0330100186346"));
    const ListForm form = ListFromHex(u"D2A0330100186346", false);
    EXPECT_EQ(form.list, QStringLiteral("20160722,14534.000"));
    EXPECT_EQ(form.tailDigits, 0);
    // The flag adds a | after the last entry too.
    EXPECT_EQ(ListFromHex(u"D2A0330100186346", true).list, QStringLiteral("20160722,14534.000|"));
    // These two read the digits with the highest byte first, the reverse of the stored order used
    // above.
    EXPECT_EQ(HexToSingle(u"46631800"), 14534.0f);
    EXPECT_EQ(Hex2Dec(u"0133a0d2").value_or(-1), 20160722.0);
}

TEST(TdxText, ConversionEdgeCases)
{
    EXPECT_FALSE(Hex2Dec(u"12G4").has_value());
    // Text that is no number, or too large for 32 bits, becomes zeros instead of an error, so a
    // caller cannot tell it from a real 0.
    EXPECT_EQ(IntToHexLE(u"abc"), QStringLiteral("00000000"));
    EXPECT_EQ(IntToHexLE(u""), QStringLiteral("00000000"));
    EXPECT_EQ(IntToHexLE(u"99999999999"), QStringLiteral("00000000"));
    EXPECT_EQ(IntToHexLE(u"-1"), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(SingleToHexLE(u""), QStringLiteral("00000000"));
    // 北 takes two bytes in GBK, B1 B1, and A one.
    EXPECT_EQ(AnsiToHex(QStringLiteral("北A")), QStringLiteral("B1B141"));
    EXPECT_EQ(BytesToHex(Hex("00ff10")), QStringLiteral("00FF10"));
    EXPECT_EQ(HexToBytes(u"  0aFF ").value, Hex("0aff"));
    EXPECT_FALSE(HexToBytes(u"ABC").ok());
    EXPECT_FALSE(HexToBytes(u"ZZ").ok());

    // A refusal is turned into 0 below, which lies outside the accepted range of 1 to 65535.
    // Fractions are refused, not rounded: 2.0000001 does not pass as 2.
    struct Row {
        const char *what;
        const char16_t *text;
        int expected;  // 0: refused
    } rows[] = {
        {"plain", u"300", 300},   {"blanks", u" 12 ", 12},   {"highest", u"65535", 65535},
        {"zero", u"0", 0},        {"too big", u"65536", 0},  {"negative", u"-3", 0},
        {"fraction", u"1.5", 0},  {"empty", u"", 0},         {"letters", u"12a", 0},
        // Other numeric forms of a whole number are that number.
        {"sign", u"+7", 7},       {"point", u"8.0", 8},      {"exponent", u"9e0", 9},
        {"hexadecimal", u"&H10", 16}, {"tiny fraction", u"2.0000001", 0}, {"blank only", u"  ", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ParseDataNumber(row.text).value_or(0), row.expected);
    }
}

}  // namespace
}  // namespace lumenra::store::tdx
