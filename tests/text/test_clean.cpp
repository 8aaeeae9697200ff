// The filter and replacement lists: matching in slices, the cleaning budget, the
// whole-content filter and the final lists.
#include "text/clean.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

namespace lumenra::text {
namespace {

Clock FixedClock()
{
    return [] { return QDateTime(QDate(2016, 1, 1), QTime(9, 30, 0), Qt::UTC); };
}

TEST(RegexReplace, CatastrophicPatternReturnsUnchanged)
{
    // The first match attempt runs into the matcher's limit (after a fraction of a
    // second, instead of the years a full backtracking search would take). Without the
    // limit the "x" at the start would be replaced; with it, the text stays whole and no
    // partial result escapes.
    const QString text = QStringLiteral("xx") + QString(50000, u'a') + QStringLiteral("c");
    EXPECT_EQ(RegexReplace(text, QStringLiteral("(a+)+b|x"), QStringLiteral("y")), text);
    // The same pattern on a text it can finish does replace.
    EXPECT_EQ(RegexReplace(QStringLiteral("xaab"), QStringLiteral("(a+)+b|x"), QStringLiteral("y")),
              QStringLiteral("yy"));
}

TEST(RegexReplace, RepeatedGroupRunsOverALongPage)
{
    // A common way to say "anything up to the end marker" in these rules; over a long
    // table cell the match must still be found, not dropped for want of matcher stack.
    const QString cell = QStringLiteral("<td>") + QString(200000, u'a') + QStringLiteral("\r\n") +
                         QString(200000, u'b') + QStringLiteral("</td>");
    EXPECT_EQ(RegexReplace(QStringLiteral("x") + cell + QStringLiteral("y"), QStringLiteral("<td>(.|\\r|\\n)*?</td>"),
                           QStringLiteral("-")),
              QStringLiteral("x-y"));
}

TEST(RegexReplace, TextTheMatcherCannotReadIsLeftAlone)
{
    QString text = QStringLiteral("a");
    text += QChar(0xD800);  // a lone surrogate
    text += QStringLiteral("a");
    EXPECT_EQ(RegexReplace(text, QStringLiteral("a"), QStringLiteral("b")), text);
}

// A page-long text with a pattern of literal alternatives (as a whole-content filter
// "<tr>|</tr>" is): the result must be the matcher's own, leftmost match first and there
// the first alternative, case-insensitive, and a page the matcher cannot read stays.
TEST(RegexReplace, LiteralAlternativesOnAPageMatchAsTheMatcherDoes)
{
    struct Row {
        const char *what;
        QString piece, pattern, replacement;
    };
    const QString kelvin(QChar(0x212A));
    const QString longS(QChar(0x017F));
    const QString astral = QString::fromUcs4(U"\U0001F600");
    const Row rows[] = {
        {"tags", "<tr>sh600000|1.5</tr>\r\n", "<tr>|</tr>", ""},
        {"case", "<TR>a</Tr>\r\n<tR>", "<tr>|</tr>", ""},
        {"first alternative at a position", "abcd abd ", "ab|abc", "-"},
        {"longer alternative first", "abcd abd ", "abc|ab", "-"},
        {"matches do not overlap", "aaaaa|", "aa", "x"},
        {"replacement text", "<td>1</td><td>2</td>", "<td>|</td>", "|"},
        {"Chinese texts", "广告：推广，正常广告广", "广告|推广", ""},
        {"fullwidth and CJK punctuation", "１２：。、", "：|。", "="},
        {"k matches the Kelvin sign", "<tk>" + kelvin + "K", "k", ""},
        {"s matches the long s", "s" + longS + "S.", "s", "_"},
        {"astral characters are left whole", astral + "<b>" + astral, "<b>", ""},
        {"a dot is a class, not a literal", "a.b.c", ".", ""},
        {"an empty alternative", "ab", "a|", "x"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QString text;
        while (text.size() < 20000)
            text += row.piece;
        QString expected = text;
        expected.replace(QRegularExpression(row.pattern == "." ? "[^\\r\\n]" : row.pattern,
                                            QRegularExpression::CaseInsensitiveOption),
                         row.replacement);
        EXPECT_EQ(RegexReplace(text, row.pattern, row.replacement).toStdString(), expected.toStdString());
    }

    // A lone surrogate anywhere in the page: the matcher refuses it, the text stays.
    QString unreadable = QStringLiteral("<tr>x</tr>").repeated(1000);
    unreadable += QChar(0xDC00);
    unreadable += QStringLiteral("<tr>");
    EXPECT_EQ(RegexReplace(unreadable, QStringLiteral("<tr>|</tr>"), QString()), unreadable);
    QString unreadableHigh = QStringLiteral("<tr>").repeated(2000);
    unreadableHigh.insert(17, QChar(0xD800));
    EXPECT_EQ(RegexReplace(unreadableHigh, QStringLiteral("<tr>"), QString()), unreadableHigh);
}

TEST(RegexReplace, RandomPatternsNeverGrowTheTextWhenRemoving)
{
    // Pieces that stress the dialect translation: classes, escapes cut short, anchors.
    const QString pieces[] = {"[", "]", "[^", "\\", "\\u", "\\u4e2d", "\\x4", "\\v", "^", "$", ".", "(", ")",
                              "?", "*", "+", "{", "}", "|", "a", "中", "\\d", "\\s", "-"};
    const QString text = QStringLiteral("a中b\r\n[x]$.1 2{3}|a-中");
    uint32_t state = 99;
    auto below = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    };
    for (int round = 0; round < 5000; ++round) {
        QString pattern;
        const int n = 1 + below(6);
        for (int k = 0; k < n; ++k)
            pattern += pieces[below(int(std::size(pieces)))];
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_LE(RegexReplace(text, pattern, {}).size(), text.size());
    }
}

// Every match replaced by "[$&]" with one global search of the matcher's own, the way
// the replacement looked before matching was cut into slices; patterns here are written
// so that the dialect translation leaves them as they are.
QString OneSearchReplace(const QString &text, const QString &pattern)
{
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    bool any = false;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart(0) - last);
        out += u'[';
        out += m.capturedView(0);
        out += u']';
        last = m.capturedEnd(0);
        any = true;
    }
    return any ? out + text.mid(last) : text;
}

TEST(RegexReplace, SlicedSearchFindsWhatOneSearchFinds)
{
    // Long texts, so that the search windows end inside matches, lookarounds and anchors.
    const QString patterns[] = {"a+",       "(a|b)*\\z",  "\\bb",        "b(?=a)",       "<[^>]*>", "a*",
                                "[^\\n]+1", "(?<=a)b",    "a[\\s\\S]*?b", "^a",           "a\\z",    "\\w+\\b",
                                "(ab)+",    "[^\\n]*",    "1(?![\\s\\S]*1)", "b{2,5}?", "\\s*", "(?:a|<)[^a]{3}"};
    const QString alphabet = QStringLiteral("aab\n <>1中");
    uint32_t state = 7;
    auto below = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    };
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int length = below(round % 3 == 0 ? 200000 : 3000);
        // Long runs of one character, which cross window ends.
        while (text.size() < length)
            text += QString(1 + below(round % 2 ? 2000 : 4), alphabet[below(int(alphabet.size()))]);
        const QString &pattern = patterns[round % std::size(patterns)];
        SCOPED_TRACE(pattern.toStdString() + " on " + std::to_string(text.size()) + " characters");
        // The rule dialect's "$" is the matcher's "\z".
        const QString sliced = RegexReplace(text, QString(pattern).replace(QStringLiteral("\\z"), QStringLiteral("$")),
                                            QStringLiteral("[$&]"));
        const QString whole = OneSearchReplace(text, pattern);
        if (sliced != whole) {
            qsizetype at = 0;
            while (at < sliced.size() && at < whole.size() && sliced[at] == whole[at])
                ++at;
            FAIL() << "first difference at " << at << ": " << sliced.mid(std::max<qsizetype>(0, at - 20), 60).toStdString()
                   << " instead of " << whole.mid(std::max<qsizetype>(0, at - 20), 60).toStdString();
        }
    }
}

TEST(CleanBudget, ABuiltTextOverTheCapStopsTheStep)
{
    struct Row {
        const char *what;
        QString text, list;
        QString problem;  // "" = within the cap
    };
    const QString page = QString(22, u'x');
    const Row rows[] = {
        {"each entry multiplies the text", page,
         QStringLiteral("[\\s\\S]{h}$&$&$&$&$&$&$&$&|[\\s\\S]{h}$&$&$&$&$&$&$&$&|[\\s\\S]{h}$&$&$&$&$&$&$&$&|"
                        "[\\s\\S]{h}$&$&$&$&$&$&$&$&|[\\s\\S]{h}$&$&$&$&$&$&$&$&|[\\s\\S]{h}$&$&$&$&$&$&$&$&"),
         QStringLiteral("过滤结果超过 1 MB，已停止：第 6 项")},
        {"the text before every match", QString(4000, u'x'), QStringLiteral("x{h}$`"),
         QStringLiteral("过滤结果超过 1 MB，已停止：第 1 项")},
        {"an empty pattern between every two characters", QString(300000, u'x'), QStringLiteral("{h}abc"),
         QStringLiteral("过滤结果超过 1 MB，已停止：第 1 项")},
        {"a literal text with a long replacement", QString(10000, u'x'), QStringLiteral("x{h}") + QString(200, u'y'),
         QStringLiteral("过滤结果超过 1 MB，已停止：第 1 项")},
        {"growth that stays under the cap", page, QStringLiteral("x{h}$&$&|x{h}$&$&"), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CleanBudget budget(1024 * 1024);
        const Result<QString> r = ApplyFilterListBounded(row.text, row.list, FixedClock(), budget);
        if (row.problem.isEmpty()) {
            ASSERT_TRUE(r.ok()) << r.status.message().toStdString();
            EXPECT_EQ(r.value, QString(88, u'x'));
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.status.message(), row.problem);
        }
    }
}

TEST(CleanBudget, SlowMatchingStopsAtTheBudget)
{
    // Quadratic: every start position of the long line scans to its end. Without the
    // budget this takes minutes; with it the step stops after its time.
    const QString line = QString(100000, u'a');
    CleanBudget budget(kMaxBuiltChars, 300);
    const Result<QString> r = ApplyFilterListBounded(line, QStringLiteral("x{h}y|.+\\d"), FixedClock(), budget);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status.message(), QStringLiteral("过滤用时超过 0.3 秒，已停止：第 2 项"));
    // A stopped budget leaves every later replacement alone.
    const CleanBudgetScope scope(budget);
    EXPECT_EQ(RegexReplace(QStringLiteral("abc"), QStringLiteral("b")), QStringLiteral("abc"));
}

TEST(CleanBudget, FinalListsOfManyRowsShareOneBudget)
{
    // (a+)+ before an end that never comes backtracks at length for every row.
    FinalLists lists;
    lists.textFilter = QStringLiteral("(a+)+\\d$");
    CleanBudget budget(kMaxBuiltChars, 300);
    const CleanBudgetScope scope(budget);
    int rows = 0;
    while (!budget.stopped() && rows < 100000)
        (void)FinalReplace(QString(22, u'a') + QString::number(rows++) + u'x', 0, lists, FixedClock());
    EXPECT_TRUE(budget.stopped());
    EXPECT_EQ(budget.problem(), QStringLiteral("过滤用时超过 0.3 秒，已停止：字符最终过滤 第 1 项"));
}

TEST(ApplyFilterList, ListSyntax)
{
    struct Row {
        const char *what;
        QString text, list, result;
    };
    const Row rows[] = {
        {"filters only: the list is one pattern", "广告A推广B", "广告|推广", "AB"},
        {"one replacement", "12万", "万{h}0000", "120000"},
        {"replacements and filters in order", "a1b2c", "\\d{h}#|b|#{h}!", "a!!c"},
        {"order matters", "ab", "a{h}b|b{h}c", "cc"},
        {"text after a second {h} is ignored", "a", "a{h}b{h}c", "b"},
        {"group reference in an entry", "x=1;y=2", "(\\w)=(\\d){h}$2$1", "1x;2y"},
        {"trailing bar adds an empty entry", "abc", "b{h}x|", "axc"},
        {"empty entries in the middle", "abc", "a{h}|||c{h}", "b"},
        {"invalid entry skipped, others applied", "abc", "({h}x|b{h}y", "ayc"},
        {"date variables expanded first", "on 2016-01-01 and 2015-12-31", "【时间1】{h}today|【昨日时间1】{h}yesterday",
         "on today and yesterday"},
        {"date variable in a filter", "20160101x", "【时间2】", "x"},
        {"empty list", "abc", "", "abc"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ApplyFilterList(row.text, row.list, FixedClock()).toStdString(), row.result.toStdString());
    }
}

TEST(FinalReplace, TextAndValueModes)
{
    struct Row {
        const char *what;
        FinalLists lists;
        int mode;
        QString text, result;
    };
    const Row rows[] = {
        {"text filter removes both words", {"广告|推广", "", ""}, 0, "广告A推广", "A"},
        {"text replacement", {"", "万{h}0000", ""}, 0, "12万", "120000"},
        {"filter first, then replacements", {"x", "a{h}b", ""}, 1, "xa", "b"},
        {"replacement list entries without {h} are skipped", {"", "a|b{h}c", ""}, 0, "ab", "ac"},
        {"replacement list without {h} removes its matches", {"", "a|b", ""}, 0, "abc", "c"},
        {"value list used for both steps", {"a", "b{h}c", "元|万{h}0000"}, kFinalModeValue, "3万元ab", "30000ab"},
        {"value list ignored in text mode", {"", "", "1"}, 0, "1", "1"},
        {"text lists ignored in value mode", {"1", "1{h}2", ""}, kFinalModeValue, "1", "1"},
        {"date variables in the lists", {"【时间5】", "", ""}, 0, "2016年", "年"},
        {"date variables in the result", {"", "x{h}【时间2】", ""}, 0, "x", "20160101"},
        {"nothing to do", {"", "", ""}, 0, "abc", "abc"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FinalReplace(row.text, row.mode, row.lists, FixedClock()).toStdString(), row.result.toStdString());
    }
}

}  // namespace
}  // namespace lumenra::text
