#include "base/textops.h"

#include <gtest/gtest.h>

namespace lumenra {
namespace {

TEST(Split, RuntimeEdgeCases)
{
    struct Row {
        const char *what;
        QString text, separator;
        QStringList pieces;
    };
    const Row rows[] = {
        {"empty text gives no pieces", "", "|", {}},
        {"empty separator gives the whole text", "a|b", "", {"a|b"}},
        {"plain", "a|b|c", "|", {"a", "b", "c"}},
        {"separator at the end adds an empty piece", "a|", "|", {"a", ""}},
        {"separator only", "|", "|", {"", ""}},
        {"no separator in text", "abc", "|", {"abc"}},
        {"separator of two characters", "1{h}2{h}3", "{h}", {"1", "2", "3"}},
        {"letter case told apart", "aXbxc", "x", {"aXb", "c"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Split(row.text, row.separator), row.pieces);
    }
}

TEST(InStr, RuntimeEdgeCases)
{
    struct Row {
        const char *what;
        QString text, what_;
        qsizetype from, index;
    };
    const Row rows[] = {
        {"found", "abcabc", "c", 0, 2},
        {"found after from", "abcabc", "c", 3, 5},
        {"not found", "abc", "x", 0, -1},
        {"empty needle finds nothing", "abc", "", 0, -1},
        {"empty text finds nothing", "", "a", 0, -1},
        {"from past the end", "abc", "a", 3, -1},
        {"negative from counts as the start", "abc", "a", -5, 0},
        {"letter case told apart", "ABC", "b", 0, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(InStr(row.text, row.what_, row.from), row.index);
    }
}

TEST(Replace, RuntimeEdgeCases)
{
    struct Row {
        const char *what;
        QString text, from, to, result;
    };
    const Row rows[] = {
        {"every occurrence", "a-b-c", "-", "+", "a+b+c"},
        {"empty what changes nothing", "abc", "", "x", "abc"},
        {"empty text", "", "a", "x", ""},
        {"removal", "a-b", "-", "", "ab"},
        {"no overlaps, left to right", "aaa", "aa", "b", "ba"},
        {"replacement holding the searched text", "ab", "a", "aa", "aab"},
        {"letter case told apart", "Aa", "a", "x", "Ax"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Replace(row.text, row.from, row.to), row.result);
    }
}

}  // namespace
}  // namespace lumenra
