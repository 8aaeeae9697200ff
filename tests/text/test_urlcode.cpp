// URL coding: escaping and unescaping, UTF-8 addresses and the hexadecimal pairs.
#include "text/urlcode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

namespace lumenra::text {
namespace {

struct Row {
    const char *what;
    const char16_t *input;
    const char16_t *output;
};

void CheckTable(QString (*f)(QStringView), std::initializer_list<Row> rows)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(f(QStringView(row.input)).toStdU16String(), std::u16string(row.output));
    }
}

TEST(UrlCode, GbkPercentEncoding)
{
    CheckTable(UrlCode, {
        {"Chinese and a letter", u"中A", u"%D6%D0A"},
        {"space", u"a b", u"a%20b"},
        {"digits and letters copied", u"Az09", u"Az09"},
        {"ASCII punctuation escaped", u"a=1&b/c", u"a%3D1%26b%2Fc"},
        {"trail byte in the ASCII range escaped too", u"丂", u"%81%40"},
        {"two characters", u"中文", u"%D6%D0%CE%C4"},
        {"empty", u"", u""},
    });
}

TEST(Utf8EncodeUri, Table)
{
    CheckTable(Utf8EncodeUri, {
        {"two-byte form", u"é", u"%C3%A9"},
        {"three-byte form", u"中", u"%E4%B8%AD"},
        {"ASCII never escaped", u"a b&c=%", u"a b&c=%"},
        {"mixed", u"x中y", u"x%E4%B8%ADy"},
        {"character outside the basic plane", u"\U0001F600", u"%F0%9F%98%80"},
        {"lone surrogate as its own unit", u"\xD800" "a", u"%ED%A0%80a"},
        {"top of the two-byte range", u"\x07FF", u"%DF%BF"},
        {"empty", u"", u""},
    });
}

TEST(UnUrlCode, RunsOfEscapesAsGbkBytes)
{
    CheckTable(UnUrlCode, {
        {"Chinese then letter", u"%D6%D0A", u"中A"},
        {"two characters", u"%D6%D0%CE%C4", u"中文"},
        {"escaped ASCII stays single", u"%41%42", u"AB"},
        {"ASCII escape before a pair", u"%41%D6%D0", u"A中"},
        {"trail byte in the ASCII range", u"%81%40", u"丂"},
        {"plain text copied", u"a b+c", u"a b+c"},
        {"lead byte without trail copied", u"%D6", u"%D6"},
        {"lead byte broken by text copied", u"%D6x%D0", u"%D6x%D0"},
        {"percent near the end", u"中%D6%D0%4", u"中中%4"},
        {"lone percent at the end", u"a%", u"a%"},
        {"not hexadecimal", u"%zz%D6%D0", u"%zz中"},
        {"single byte 0x80 is the euro sign", u"%80", u"€"},
        {"0xFF has no character", u"%FF", u"%FF"},
        {"only blanks", u"   ", u""},
        {"empty", u"", u""},
        {"blanks around kept", u" %41 ", u" A "},
    });
}

TEST(UrlDecodeHex, Table)
{
    struct HexRow {
        const char *what;
        const char16_t *text;
        int value;
    };
    const HexRow rows[] = {
        {"upper", u"D6", 0xD6}, {"lower", u"d6", 0xD6},  {"blanks around", u" 4F ", 0x4F},
        {"zero", u"00", 0},     {"one digit", u"F", -1}, {"three digits", u"ABC", -1},
        {"not hex", u"G1", -1}, {"sign", u"-1", -1},     {"empty", u"", -1},
    };
    for (const HexRow &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(UrlDecodeHex(QStringView(row.text)), row.value);
    }
}

TEST(UrlDecode, DetectsUtf8OrGbk)
{
    CheckTable(UrlDecode, {
        {"UTF-8", u"%E4%B8%AD", u"中"},
        {"GBK: the test of D6 fails on D0", u"%D6%D0", u"中"},
        {"plus is a space", u"a+b", u"a b"},
        {"no escape", u"ab", u"ab"},
        {"short text", u"%4", u"%4"},
        {"head and tail around the escapes", u"q=%E4%B8%AD&x=1", u"q=中&x=1"},
        {"ASCII escapes", u"%41%20%42", u"A B"},
        {"two UTF-8 characters", u"%E4%B8%AD%E6%96%87", u"中文"},
        {"two-byte sequence read as GBK", u"%C3%A9", u"茅"},
        {"two-byte guess given up for UTF-8", u"%C3%A9%E4%B8%AD", u"é中"},
        {"two-byte guess given up for GBK", u"%C3%A9%D6%D0", u"茅中"},
        {"GBK trail byte written as a character", u"%D6A", u"諥"},
        {"truncated UTF-8 falls back to GBK", u"%E4%B8", u"涓"},
        {"four-byte UTF-8", u"%F0%9F%98%80", u"\U0001F600"},
        {"ideographic space is kept", u"%E3%80%80", u"\x3000"},
        {"escaped control character drops the percent", u"a%0Ab", u"a0Ab"},
        {"not hexadecimal kept", u"%zz%E4%B8%AD", u"%zz中"},
        {"percent too near the end kept", u"%E4%B8%AD%4", u"中%4"},
        {"lead byte at the very end kept", u"ab%D6", u"ab%D6"},
        {"lead byte with no valid trail kept", u"%D6%20x", u"%D6 x"},
        {"UTF-8, then a stray continuation byte kept", u"%E4%B8%AD%B8", u"中%B8"},
        {"UTF-8, then a sequence cut short gives nothing", u"%E4%B8%AD%E4%B8x", u"中x"},
        {"UTF-8, then an overlong zero gives nothing", u"%E4%B8%AD%E0%80%80", u"中"},
        {"code point above the Unicode range", u"%F8%88%80%80%80", u"\xFFFD"},
        {"encoded surrogate", u"%ED%A0%80", u"\xFFFD"},
        {"euro sign before an escape that is no trail", u"%80%41", u"€A"},
        {"euro sign before plain text", u"%80x", u"€x"},
        {"no lead byte before an escape kept", u"%FF%41", u"%FFA"},
    });
}

TEST(UrlRoundTrips, EncodeThenDecode)
{
    const QString texts[] = {QStringLiteral("上证指数 600000"), QStringLiteral("a=b&c=中文"),
                             QStringLiteral("沪深300")};
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(UnUrlCode(UrlCode(t)), t);
        EXPECT_EQ(UrlDecode(Utf8EncodeUri(t)), t);
        EXPECT_EQ(UrlDecode(UrlCode(t)), t);
    }
}

}  // namespace
}  // namespace lumenra::text

namespace lumenra::text {
namespace {

// A small deterministic generator, so a failing case can be reproduced.
struct Lcg {
    uint32_t state;
    uint32_t Next() { return state = state * 1664525u + 1013904223u; }
    int Below(int n) { return int((Next() >> 8) % uint32_t(n)); }
};

TEST(UrlDecoding, RandomEscapesStayInBoundsAndNeverGrow)
{
    // Pieces chosen to produce cut-off escapes, lead bytes without trails, broken UTF-8
    // sequences and two-byte guesses that are given up.
    const QString pieces[] = {"%", "%D6", "%D0", "%E4", "%B8", "%AD", "%C3", "%A9", "%F0", "%9F",
                              "%8", "%0A", "%41", "%FF", "%80", "A", "+", "中", "%%", "z"};
    Lcg rng{12345};
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int n = rng.Below(12);
        for (int k = 0; k < n; ++k)
            text += pieces[rng.Below(int(std::size(pieces)))];
        SCOPED_TRACE(text.toStdString());
        EXPECT_LE(UrlDecode(text).size(), text.size());
        EXPECT_LE(UnUrlCode(text).size(), text.size());
    }
}

TEST(UrlEncoding, RandomTextsRoundTrip)
{
    const QString alphabet = QStringLiteral("aZ09 %+&=?/.-_~中文股票沪深年月日，。€");
    Lcg rng{777};
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int n = 1 + rng.Below(10);
        for (int k = 0; k < n; ++k)
            text += alphabet[rng.Below(int(alphabet.size()))];
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(UnUrlCode(UrlCode(text)), text);
        // Every non-ASCII character here takes three UTF-8 bytes, which the decoder
        // recognises; ASCII is not escaped, so only texts without "%" and "+" come back.
        if (!text.contains(u'%') && !text.contains(u'+')) {
            EXPECT_EQ(UrlDecode(Utf8EncodeUri(text)), text);
        }
    }
}

}  // namespace
}  // namespace lumenra::text
