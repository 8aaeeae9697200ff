// Column cleaning: tags, control characters, numbers, escapes, HTML, and stock titles.
#include "text/columntext.h"

#include <gtest/gtest.h>

namespace lumenra::text {
namespace {

// Checks the routines that turn scraped page text into column values, and the lookup of a stock by
// the name in a title. Each routine takes a text and returns a new one, so the tests are plain
// tables of input and result. Many rows fix the order of the steps inside a routine.
TEST(CleanColumnText, Table)
{
    struct Row {
        const char *what;
        QString text, result;
    };
    // Tags go before control characters: in the row with a line break inside a tag, removing the
    // break first would complete the tag and give xy instead of x. Character 14 stays, while 0, 9,
    // 10 and 13 go.
    const Row rows[] = {
        {"spaces and tags", "  <b>12.5</b>  ", "12.5"},
        {"open tag cut", "a<b", "a"},
        {"apostrophe removed", "it's", "its"},
        {"control characters removed", QStringLiteral("a\tb\r\nc") + QChar(0) + QChar(13) + QChar(14), QStringLiteral("abc") + QChar(14)},
        {"tag across lines is cut at its start", "x<b\n>y", "x"},
        {"only leading and trailing spaces", " a b ", "a b"},
        {"tabs around stay until the control step", "\t<i>v</i>\t", "v"},
        {"Chinese kept", "<td>浦发银行</td>", "浦发银行"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CleanColumnText(row.text).toStdString(), row.result.toStdString());
    }
}

TEST(CleanColumnNumber, Table)
{
    struct Row {
        const char *what;
        QString text, result;
    };
    // After the cut at the first tag, only ASCII digits, points and minus signs remain, with no
    // check that they form a number.
    const Row rows[] = {
        {"cut at the first tag before anything else", "<b>12.5</b>", ""},
        {"currency, separators and units dropped", "¥1,234.5元", "1234.5"},
        {"minus and percent", "-3.2%", "-3.2"},
        {"text before a tag kept", " 12.5<span>%</span>", "12.5"},
        {"every minus kept", "--", "--"},
        {"full-width digits are not digits", "１２3", "3"},
        {"control characters", "1\t2\n3", "123"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CleanColumnNumber(row.text).toStdString(), row.result.toStdString());
    }
}

TEST(UniToChi, Table)
{
    struct Row {
        const char *what;
        QString text, result;
    };
    const Row rows[] = {
        {"two escapes", "\\u4e2d\\u6587", "中文"},
        {"text around", "abc\\u4e2dx", "abc中x"},
        {"digits before the marker", "600000\\u4e2d", "600000中"},
        {"first character after the marker not a digit", "\\uff0c", "ff0c"},
        {"backslashes removed", "a\\b", "ab"},
        {"escaped line break becomes a tag", "a\\r\\nb", "a<br>b"},
        {"fewer than four hexadecimal digits", "\\u41x", "A"},
        {"the rest after the fourth character", "\\u41xyz", "Az"},
        {"upper-case digits", "\\u4E2D", "中"},
        {"marker at the end", "a\\u", "a"},
        {"no marker", "abc", "abc"},
        {"empty", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(UniToChi(row.text).toStdString(), row.result.toStdString());
    }
}

TEST(RoutinesWithoutCallers, Table)
{
    // Script and style blocks go with their content; a bracket left over after the tags becomes
    // its full-width form.
    EXPECT_EQ(RemoveHtml(QStringLiteral("<script type=x>var a;</script><style a>b{}</style><p>1 2&nbsp;3\r\n</p>a<b")),
              QStringLiteral("123a〈b"));
    EXPECT_EQ(RemoveHtml(QStringLiteral("x>y")), QStringLiteral("x〉y"));
    EXPECT_EQ(RemoveSeparatorBreakers(QStringLiteral("a|b'c,d\"e f\tg") + QChar(31) + QStringLiteral("h")),
              QStringLiteral("abcdefgh"));
    // No stock list: always empty, as in the window today.
    EXPECT_EQ(StockTitleToCode(QStringLiteral("浦发银行：年报"), {}, QStringLiteral("99")), QString());
    // The name stands at the very start of the list, with no room for a code before it.
    EXPECT_EQ(StockTitleToCode(QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("1")), QString());
    // The code stands 9 characters before the name in the list.
    const QString list = QStringLiteral("600000\t1\t浦发银行\r\n000001\t0\t平安银行\r\n");
    // The code (6), a TAB, the digit and another TAB make the 9 characters. The result holds the
    // digit, the code, the third argument, the title without the name and a fixed 0.000.
    EXPECT_EQ(StockTitleToCode(QStringLiteral("浦发银行2019年报"), list, QStringLiteral("99")),
              QStringLiteral("1|600000|99|2019年报|0.000"));
    EXPECT_EQ(StockTitleToCode(QStringLiteral("平安银行"), list, QStringLiteral("7")),
              QStringLiteral("0|000001|7||0.000"));
}

}  // namespace
}  // namespace lumenra::text
