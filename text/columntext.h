#pragma once
// The cleaning of extracted columns: a column's text without tags and control
// characters, its number, its "\u" escapes decoded, a page without HTML, a text
// without the characters that would break a record line, and a stock title as a code.
#include <QString>

namespace lumenra::text {

// A column without tags, control characters (codes 0 to 13) and "'".
QString CleanColumnText(const QString &text);  // 网页数据整理
// A column cut at its first "<", keeping only ASCII digits, "." and "-".
QString CleanColumnNumber(const QString &text);  // 网页数据整理数值

// "\u4e2d" style escapes decoded (the marker is always "\u" in practice); every "\"
// removed afterwards, and the four characters \r\n become "<br>".
QString UniToChi(const QString &text, const QString &marker = QStringLiteral("\\u"));  // UniToChi

// Scripts, styles, tags, blanks, CR and LF removed; "<" and ">" left over become 〈 and 〉.
QString RemoveHtml(const QString &text);  // RemoveHTML
// Every "|", "'", ",", '"', blank and control character (0 to 31) removed.
QString RemoveSeparatorBreakers(const QString &text);  // 过滤影响字符
// A string record line for a stock title looked up in the stock list text, or "" when
// the title is too short or not found.
QString StockTitleToCode(const QString &title, const QString &stockList,
                         const QString &dataNumber);  // 股票标题转代码

}  // namespace lumenra::text
