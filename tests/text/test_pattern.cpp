// The patterns of the lists: the script dialect, replacement references and the kept
// matchers, seen through RegexReplace.
#include "text/clean.h"

#include <gtest/gtest.h>

namespace lumenra::text {
namespace {

TEST(RegexReplace, DialectAndReplacementReferences)
{
    struct Row {
        const char *what;
        QString text, pattern, replacement, result;
    };
    const Row rows[] = {
        {"every match, letter case ignored", "aXbxc", "x", "-", "a-b-c"},
        {"missing replacement removes", "a1b22c", "\\d+", "", "abc"},
        {"group references", "2019-09-09", "(\\d+)-(\\d+)-(\\d+)", "$3/$2/$1", "09/09/2019"},
        {"whole match and dollar", "ab", "b", "[$&$$]", "a[b$]"},
        {"text before and after the match", "abc", "b", "($`|$')", "a(a|c)c"},
        {"two-digit group when the pattern has it", "abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "$11$10",
         "kj"},
        {"two digits fall back to one group", "ab", "(a)(b)", "$21", "b1"},
        {"missing group stays as written", "ab", "(a)", "$2$0", "$2$0b"},
        {"unmatched group is empty", "b", "(a)?b", "[$1]", "[]"},
        {"lone dollar at the end", "a", "a", "x$", "x$"},
        {"dollar before another character stays", "ab", "a", "$x$", "$x$b"},
        {"backslash references are not Qt's", "ab", "(a)", "\\1", "\\1b"},
        {"dot stops at LF", "a\nb", "a.b", "X", "a\nb"},
        {"dot stops at CR", "a\rb", "a.b", "X", "a\rb"},
        {"dot takes other characters", "a中b", "a.b", "X", "X"},
        {"\\d is ASCII only", "1２3", "\\d", "#", "#２#"},
        {"\\u escape names a character", "中文", "\\u4e2d", "Z", "Z文"},
        {"\\x escape", "AB", "\\x41", "-", "-B"},
        {"\\x without two digits is the letter", "x4", "\\x4", "-", "-"},
        {"\\v is the vertical tab only", "a\vb\nc\rd", "\\v", "-", "a-b\nc\rd"},
        {"escaped letter without a meaning is the letter", "eph", "\\e\\p\\h", "-", "-"},
        {"escaped punctuation", "a.b<c>", "\\.|\\<|\\>", "", "abc"},
        {"\\u range inside a class", "a中文b", "[\\u4e00-\\u9fa5]+", "", "ab"},
        {"dollar is the end of the text only", "a\n", "a$", "X", "a\n"},
        {"dollar at the end", "ba", "a$", "X", "bX"},
        {"empty class never matches", "abc", "a[]", "X", "abc"},
        {"negated class", "abc", "[^a]", "-", "a--"},
        {"a POSIX-like class is characters of the dialect", "1d]", "[[:digit:]]", "-", "1-"},
        {"\\B inside a class is the letter", "aBc", "[\\B]", "-", "a-c"},
        {"\\B outside a class is no word boundary", "ab c", "\\B", "-", "a-b c"},
        {"\\u without four digits is the letter", "u12", "\\u12", "-", "-"},
        {"trailing backslash leaves the text", "a\\b", "a\\", "X", "a\\b"},
        {"negated empty class matches anything", "a\nb", "a[^]b", "X", "X"},
        {"literal dot and dollar inside a class", "a.b$c", "[.$]", "", "abc"},
        {"empty matches advance", "abc", "x*", "-", "-a-b-c-"},
        {"empty match at the end", "abc", "$", "!", "abc!"},
        {"empty and non-empty matches", "axxb", "x*", "-", "-a--b-"},
        {"escaped slash", "a/b", "\\/", "|", "a|b"},
        {"braces that are no quantifier", "1{h}2", "{h}", "+", "1+2"},
        {"lazy tags", "<b>12</b>", "<.+?>", "", "12"},
        {"case-insensitive tags", "<SCRIPT>x</script>", "<script>.*?</script>", "", ""},
        {"invalid pattern leaves the text", "a(b", "(", "x", "a(b"},
        {"invalid pattern with class", "abc", "[a", "x", "abc"},
        {"no match leaves the text", "abc", "z", "x", "abc"},
        {"empty text", "", "a", "x", ""},
        {"empty text matched by an empty match", "", "^$", "无", "无"},
        {"empty text matched at its start", "", "^", "<", "<"},
        {"empty pattern and replacement", "abc", "", "", "abc"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(RegexReplace(row.text, row.pattern, row.replacement).toStdString(), row.result.toStdString());
    }
}

TEST(RegexReplace, ManyDistinctPatternsKeepTheirOwnMatchers)
{
    // More patterns than the matcher cache holds, each used twice, interleaved.
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 700; ++k) {
            SCOPED_TRACE(k);
            const QString n = QString::number(k);
            ASSERT_EQ(RegexReplace(QStringLiteral("<") + n + QStringLiteral(">"), QStringLiteral("^<") + n + u'>',
                                   QStringLiteral("[$&]")),
                      QStringLiteral("[<") + n + QStringLiteral(">]"));
        }
    }
}

}  // namespace
}  // namespace lumenra::text
