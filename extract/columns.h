#pragma once
// The column rules of the sequence test and the test import: which column a sequence
// number names, and what the code, time, value and string of a list item are made of.
// Both steps take a column through the one table below, so a sequence number means the
// same in the window's test of one list item and in the record lines of all of them.
#include "collect/rule.h"
#include "extract/display.h"
#include "text/clean.h"
#include "text/columntext.h"
#include "text/datevars.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace lumenra::extract {

// The column a sequence-number text names among columns 0..highest: its leading number,
// rounded halves to even. The number is range-checked before any conversion: above the
// highest column (a number too large for an integer included) is AboveHighest, which
// the steps treat as an empty choice; a negative number names no column at all, and the
// step that needs it leaves its output unchanged.
struct ColumnChoice {
    enum Kind { Column, AboveHighest, Negative } kind = Column;
    qsizetype column = 0;
};
ColumnChoice ChooseColumn(const QString &numberText, qsizetype highest);

// One result label filled from one column: the rule's sequence-number box, the label,
// and what the label shows when the box is empty or names a column above the highest.
struct ColumnRule {
    QString collect::RuleRecord::*number;
    QString ExtractionDisplay::*result;
    QString none;
};
inline const ColumnRule kCodeColumn{&collect::RuleRecord::codeIndex, &ExtractionDisplay::codeResult, {}};
inline const ColumnRule kTimeColumn{&collect::RuleRecord::timeIndex, &ExtractionDisplay::timeResult, {}};
inline const ColumnRule kStringColumn{&collect::RuleRecord::stringIndex, &ExtractionDisplay::stringResult, {}};
inline const ColumnRule kValueColumn{&collect::RuleRecord::valueIndex, &ExtractionDisplay::valueResult,
                                     QStringLiteral("0.00")};

// The choice every step makes for a column rule: a named column gives the label
// fromColumn(its index); an empty box or one above the highest column gives the rule's
// "none"; a negative number leaves the label as it is.
template <class FromColumn>
void ApplyColumnRule(const ColumnRule &columnRule, const collect::RuleRecord &rule, qsizetype highest,
                     ExtractionDisplay &display, FromColumn fromColumn)
{
    const QString &number = rule.*columnRule.number;
    QString &label = display.*columnRule.result;
    if (number.isEmpty()) {
        label = columnRule.none;
        return;
    }
    const ColumnChoice c = ChooseColumn(number, highest);
    if (c.kind == ColumnChoice::AboveHighest)
        label = columnRule.none;
    else if (c.kind == ColumnChoice::Column)
        label = fromColumn(static_cast<size_t>(c.column));
}

// The value text for a value column: every "-" removed except one leading minus
// (after blanks) that is directly followed by a digit.
QString StripMinusSigns(const QString &text);

// The code column without "sh", "sz", ".", "SH" and "SZ", removed in this order.
QString StripMarketMarks(const QString &text);

// The time of a time column: tags, control characters, "[", "]" and '"' removed, the
// final text lists applied; seconds since 1970 above 946659661 (the first ten digits) at
// +8 hours, and dates, as yyyymmdd.
QString TimeFromColumn(const QString &column, const collect::RuleRecord &rule, const text::Clock &clock);

// The decoded, cleaned text of a string column.
QString StringColumn(const QString &column, const collect::RuleRecord &rule, const text::Clock &clock);

// The string of the string sequence numbers (one number, or several joined by ",", each
// column's text appended and the final lists applied to what is built so far) into
// result. Untouched when a single number is empty, negative or above the highest column.
void StringResult(const QString &numberText, const std::vector<QString> &columns, const collect::RuleRecord &rule,
                  const text::Clock &clock, QString &result);

// The final lists of a rule: 过滤字符2, 最终替换 and 过滤字符3.
text::FinalLists ListsOf(const collect::RuleRecord &rule);

// The ASCII digits of a text, in order.
QString DigitsOnly(const QString &text);

// Value of key name in section 名称 of "stock.dat" in the program directory; empty when
// anything is missing.
QString StockNameToCode(const QString &programDir, const QString &name);

// The text without the given characters.
QString Removed(QString text, std::initializer_list<QChar> chars);

// The marker of "\uXXXX" escapes in column texts.
inline const QString kUnicodeMarker = QStringLiteral("\\u");

}  // namespace lumenra::extract
