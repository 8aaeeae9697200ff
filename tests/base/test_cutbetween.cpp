#include "base/cutbetween.h"

#include <gtest/gtest.h>

namespace lumenra {
namespace {

struct CutCase {
    const char *text;
    const char *start;
    const char *end;
    bool includeStart;
    bool includeEnd;
    const char *expected;
};

TEST(CutBetween, Table)
{
    const CutCase cases[] = {
        // A list entry: the path after "|".
        {"a|C:\\x.txt", "|", "", false, false, "C:\\x.txt"},
        {"a|C:\\x.txt", "|", "", true, false, "|C:\\x.txt"},
        // A date variable with both markers kept.
        {"格式 【时间1】 代替", "【", "】", true, true, "【时间1】"},
        {"格式 【时间1】 代替", "【", "】", false, false, "时间1"},
        {"格式 【时间1】 代替", "【", "】", true, false, "【时间1"},
        {"格式 【时间1】 代替", "【", "】", false, true, "时间1】"},
        // Missing markers and empty markers.
        {"abc", "|", "", false, false, ""},
        {"abc", "|", "c", false, false, ""},
        {"abc", "", "", true, true, ""},
        {"abc", "a", "x", false, false, ""},
        // Empty start marker: from the beginning up to the end marker.
        {"key=value;rest", "", ";", false, false, "key=value"},
        {"key=value;rest", "", ";", false, true, "key=value;"},
        // The end marker is searched only behind the start marker, first occurrence.
        {"<b>1</b><b>2</b>", "<b>", "</b>", false, false, "1"},
        {"x]y[z]w]", "[", "]", false, false, "z"},
        {"x]y[z]w]", "[", "]", false, true, "z]"},
        // The end marker right behind the start marker gives empty text, not a miss.
        {"[]", "[", "]", false, false, ""},
        {"[]", "[", "]", true, true, "[]"},
        // A marker that is both start and end: the end is looked for behind the start.
        {"|a|b|", "|", "|", false, false, "a"},
        // Case is told apart.
        {"ABCabc", "a", "c", false, false, "b"},
        {"ABCabc", "B", "c", false, false, "Cab"},
    };
    for (const CutCase &c : cases) {
        EXPECT_EQ(CutBetween(QString::fromUtf8(c.text), QString::fromUtf8(c.start), QString::fromUtf8(c.end),
                             c.includeStart, c.includeEnd),
                  QString::fromUtf8(c.expected))
            << c.text << " / " << c.start << " / " << c.end << " / " << c.includeStart << c.includeEnd;
    }
}

TEST(CutBetween, IncludeEndEndsExactlyAtTheMarker)
{
    const QString piece = CutBetween(QStringLiteral("head<td>cell</td>tail</td>"), QStringLiteral("<td>"),
                                     QStringLiteral("</td>"), false, true);
    EXPECT_EQ(piece, QStringLiteral("cell</td>"));
    EXPECT_TRUE(piece.endsWith(QStringLiteral("</td>")));
}

}  // namespace
}  // namespace lumenra
