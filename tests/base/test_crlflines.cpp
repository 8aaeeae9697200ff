// Lines cut at CR LF and fields at TAB, on bytes.
#include "base/crlflines.h"

#include "testutil.h"

#include <vector>

namespace lumenra {
namespace {

std::vector<QByteArray> Forward(QByteArrayView text)
{
    std::vector<QByteArray> out;
    CrLfPieces pieces(text);
    for (QByteArrayView piece; pieces.next(piece);)
        out.push_back(piece.toByteArray());
    return out;
}

std::vector<QByteArray> Backward(QByteArrayView text)
{
    std::vector<QByteArray> out;
    CrLfPiecesBackward pieces(text, CountCrLf(text));
    for (QByteArrayView piece; pieces.next(piece);)
        out.insert(out.begin(), piece.toByteArray());
    return out;
}

TEST(CrLfLinesTest, PiecesBothWays)
{
    struct Row {
        const char *what;
        QByteArray text;
        std::vector<QByteArray> pieces;
    };
    const Row rows[] = {
        {"empty text", "", {""}},
        {"no line break", "a\tb", {"a\tb"}},
        {"final CR LF gives an empty last piece", "a\r\nb\r\n", {"a", "b", ""}},
        {"no final CR LF", "a\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\r\n", {"", "", ""}},
        {"lone LF stays inside", "a\nb\r\nc", {"a\nb", "c"}},
        {"lone CR stays inside", "a\rb\r\nc", {"a\rb", "c"}},
        {"CR before CR LF", "a\r\r\nb", {"a\r", "b"}},
        {"LF after CR LF", "\r\n\n", {"", "\n"}},
        {"lone LFs on both sides", "a\nb\nc\r\nd\ne\n", {"a\nb\nc", "d\ne\n"}},
        {"LF first", "\na\r\nb", {"\na", "b"}},
        {"double-byte text", "\xC9\xCF\xBA\xA3\r\n\xB1\xB1", {"\xC9\xCF\xBA\xA3", "\xB1\xB1"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CountCrLf(row.text), qsizetype(row.pieces.size()) - 1);
        EXPECT_EQ(Forward(row.text), row.pieces);
        EXPECT_EQ(Backward(row.text), row.pieces);
    }
}

TEST(CrLfLinesTest, Fields)
{
    struct Row {
        const char *what;
        QByteArray piece;
        qsizetype from;
        QByteArray field;
    };
    const Row rows[] = {
        {"first field", "SH600000\t2019-09-09\t5.5", 0, "SH600000"},
        {"middle field", "SH600000\t2019-09-09\t5.5", 9, "2019-09-09"},
        {"last field", "SH600000\t2019-09-09\t5.5", 20, "5.5"},
        {"no TAB", "abc", 0, "abc"},
        {"empty field", "a\t\tb", 2, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FieldAt(row.piece, row.from).toByteArray(), row.field);
    }
    EXPECT_EQ(FindTab("abc"), -1);
    EXPECT_EQ(FindTab("a\tb", 2), -1);
    EXPECT_EQ(FindTab("a\tb", 5), -1);
}

TEST(CountLineEndsTest, AgreesWithOneByteAtATimeAtEveryOffset)
{
    // Texts of CR, LF, high bytes and others at every length and start up to a few
    // 16-byte blocks, so that every position meets the vector loop and its borders.
    QByteArray text(300, 'a');
    uint32_t seed = 12345;
    for (char &c : text) {
        seed = seed * 1103515245u + 12345u;
        static constexpr char kinds[] = {'\r', '\n', 'x', '\t', char(0xC9)};
        c = kinds[(seed >> 16) % 5];
    }
    for (qsizetype from = 0; from < 40; ++from) {
        for (qsizetype to = from; to <= text.size(); to += 7) {
            LineEndCounts want;
            for (qsizetype i = from; i < to; ++i) {
                want.cr += text[i] == '\r';
                want.lf += text[i] == '\n';
                want.crlf += text[i] == '\n' && i > 0 && text[i - 1] == '\r';
                want.high = want.high || static_cast<unsigned char>(text[i]) >= 0x80;
            }
            const LineEndCounts got = CountLineEnds(text, from, to);
            ASSERT_EQ(got.cr, want.cr) << from << ".." << to;
            ASSERT_EQ(got.lf, want.lf) << from << ".." << to;
            ASSERT_EQ(got.crlf, want.crlf) << from << ".." << to;
            ASSERT_EQ(got.high, want.high) << from << ".." << to;
        }
    }
    EXPECT_EQ(CountCrLf(text), qsizetype(CountLineEnds(text, 0, text.size()).crlf));
}

}  // namespace
}  // namespace lumenra
