// List items and columns as pieces of a text between separators.
#include "extract/pieces.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumenra::extract {
namespace {

std::vector<QString> Texts(const std::vector<QStringView> &views)
{
    std::vector<QString> out;
    for (QStringView v : views)
        out.push_back(v.toString());
    return out;
}

TEST(PiecesTest, SplitNthAndCountAgree)
{
    const struct {
        const char *what;
        QString text, separator;
        std::vector<QString> pieces;
        qsizetype count;
    } rows[] = {
        {"no separator", QStringLiteral("abc"), QStringLiteral("|"), {QStringLiteral("abc")}, 0},
        {"empty text", QString(), QStringLiteral("|"), {QString()}, 0},
        {"empty pieces kept", QStringLiteral("|a||b|"), QStringLiteral("|"),
         {QString(), QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}, 4},
        {"two-character separator", QStringLiteral("a\r\nb\r\n"), QStringLiteral("\r\n"),
         {QStringLiteral("a"), QStringLiteral("b"), QString()}, 2},
        {"occurrences do not overlap", QStringLiteral("aaaa"), QStringLiteral("aa"), {QString(), QString(), QString()}, 2},
        {"letter case counts", QStringLiteral("aXbxc"), QStringLiteral("x"), {QStringLiteral("aXb"), QStringLiteral("c")}, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Texts(SplitViews(row.text, row.separator)), row.pieces);
        EXPECT_EQ(CountOccurrences(row.text, row.separator), row.count);
        for (qsizetype n = 0; n < qsizetype(row.pieces.size()); ++n) {
            const std::optional<QStringView> piece = NthPiece(row.text, row.separator, n);
            ASSERT_TRUE(piece.has_value()) << n;
            EXPECT_EQ(piece->toString(), row.pieces[size_t(n)]) << n;
        }
        EXPECT_FALSE(NthPiece(row.text, row.separator, qsizetype(row.pieces.size())).has_value());
        EXPECT_FALSE(NthPiece(row.text, row.separator, -1).has_value());
    }
    EXPECT_EQ(CountOccurrences(QStringLiteral("abc"), QString()), 0);
    EXPECT_FALSE(Contains(QStringLiteral("abc"), QString())) << "an empty separator occurs nowhere";
    EXPECT_TRUE(Contains(QStringLiteral("abc"), QStringLiteral("bc")));
}

TEST(PiecesTest, SplitIntoReusesTheVector)
{
    std::vector<QStringView> pieces = {u"old", u"older"};
    SplitViewsInto(u"x|y", u"|", pieces);
    EXPECT_EQ(Texts(pieces), (std::vector<QString>{QStringLiteral("x"), QStringLiteral("y")}));
}

}  // namespace
}  // namespace lumenra::extract
