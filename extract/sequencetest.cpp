// The sequence test of one list item: its columns, and the results the rule's sequence
// numbers and combination give for them.
#include "extract/sequencetest.h"

#include "base/numtext.h"
#include "base/textops.h"
#include "base/textrules.h"
#include "extract/columns.h"
#include "extract/pieces.h"
#include "text/calc.h"
#include "text/clean.h"
#include "text/columntext.h"

#include <optional>
#include <vector>

namespace lumenra::extract {

namespace {

using collect::CollectionState;
using collect::RuleRecord;

double Number(QStringView text) { return LeadingNumber(text); }

QString WithoutControlAndTabs(const QString &column)
{
    return Removed(column, {QChar(u'\r'), QChar(u'\t'), QChar(u'\n'), QChar(u'\0')});
}

QString TrimTrailingSpaces(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    text.truncate(n);
    return text;
}

// The first ten characters of the decimal text of a column's number, as a time of day
// (style 33) or a short date (style 99), or nothing when they are not ten characters.
std::optional<QString> UnixColumnText(const QString &column, int style, const RuleRecord &rule,
                                      const text::Clock &clock)
{
    const QString cleaned = text::FinalReplace(text::CleanColumnText(column), 0, ListsOf(rule), clock);
    const QString x = ShortestNumberText(Number(cleaned)).left(10);
    if (x.size() != 10)
        return std::nullopt;
    return text::FormatTime(text::UnixSecondsToTime(x, u"8", clock), style, clock);
}

// Every token replaced by the value, unless the text would pass the limit of built texts
// (the cleaning budget, if any, is then stopped).
void ReplaceToken(QString &text, const QString &token, const QString &value)
{
    const qsizetype count = text.count(token);
    if (count == 0 || !text::WithinBuiltLimit(text.size() + count * (value.size() - token.size())))
        return;
    text = Replace(text, token, value);
}

// 组合字符串: the column tokens "[k]" (text), "(k)" (number, two decimals), "【k】" (time
// of day) and "{k}" (short date), then "[s]", "[t]" and "[d]" (the value, time and
// code results), the calculations in braces and the final lists; leftover "[k]" removed.
QString CombinationText(const RuleRecord &rule, const std::vector<QString> &columns, const ExtractionDisplay &d,
                        const text::Clock &clock)
{
    const QString &tmpl = rule.combination;
    QString c = tmpl;
    const size_t count = columns.size();
    for (size_t k = 0; k < count; ++k) {
        const QString token = u'[' + QString::number(k) + u']';
        if (tmpl.contains(token))
            ReplaceToken(c, token, text::UniToChi(text::CleanColumnText(columns[k]), kUnicodeMarker));
    }
    for (size_t k = 0; k < count; ++k) {
        const QString token = u'(' + QString::number(k) + u')';
        if (tmpl.contains(token))
            ReplaceToken(c, token, FormatFixed(Number(text::CleanColumnText(columns[k])), 2));
    }
    for (size_t k = 0; k < count; ++k) {
        const QString token = QStringLiteral("【") + QString::number(k) + QStringLiteral("】");
        if (tmpl.contains(token))
            ReplaceToken(c, token, UnixColumnText(columns[k], 33, rule, clock).value_or(QString()));
    }
    for (size_t k = 0; k < count; ++k) {
        const QString token = u'{' + QString::number(k) + u'}';
        if (tmpl.contains(token))
            ReplaceToken(c, token, UnixColumnText(columns[k], 99, rule, clock).value_or(QString()));
    }
    const auto own = [&](const QString &token, const QString &value) {
        if (tmpl.contains(token))
            ReplaceToken(c, token, value);
    };
    own(QStringLiteral("[s]"), d.valueResult);
    own(QStringLiteral("[t]"), d.timeResult);
    own(QStringLiteral("[d]"), d.codeResult);
    c = text::FormatCalculations(c);
    c = text::FinalReplace(c, 0, ListsOf(rule), clock);
    c = text::RegexReplace(c, QStringLiteral("\\[\\d{1,}\\]"));
    return c;
}

// The column list: "[k]text " for every column into result, and one picker entry per
// column: the text it gives after cleaning and the final lists, or its text without
// blanks when nothing is left of it.
QString ColumnList(const std::vector<QString> &columns, const RuleRecord &rule, const text::Clock &clock,
                   ExtractionDisplay &display)
{
    const text::FinalLists lists = ListsOf(rule);
    QString result;
    display.picker = {kEmptyEntry};
    for (size_t k = 0; k < columns.size(); ++k) {
        const QString number = QString::number(k);
        result += u'[' + number + u']' + columns[k] + u' ';
        const QString s = WithoutControlAndTabs(columns[k]);
        const QString cleaned = text::FinalReplace(text::CleanColumnText(s), 0, lists, clock);
        display.picker.append(number + u'|' + (cleaned.isEmpty() ? Removed(s, {QChar(u' ')}) : cleaned));
    }
    return result;
}

// The code a code column shows: the column without market marks when that is a number;
// else its decoded text, or the six digits found in it after the final lists (its first
// six when it starts with a number, its last six when they are one, or the code of a
// stock name in "stock.dat").
QString CodeOfColumn(const QString &column, const RuleRecord &rule, const ExtractContext &context)
{
    const QString r = StripMarketMarks(column);
    if (IsNumeric(r))
        return r;
    QString t = text::UniToChi(text::CleanColumnText(column), kUnicodeMarker);
    const QString shown = t;
    t = text::FinalReplace(t, 0, ListsOf(rule), context.clock);
    if (Number(t) > 0)
        t = t.left(6);
    else if (IsNumeric(t.right(6)))
        t = t.right(6);
    if (!IsNumeric(t))
        t = StockNameToCode(context.programDir, t);
    t = DigitsOnly(t);
    return t.size() == 6 ? t : shown;
}

// The value a value column shows: minus signs cleaned, the value list applied, the
// number in its shortest text.
QString ValueOfColumn(const QString &column, const RuleRecord &rule, const text::Clock &clock)
{
    QString v = StripMinusSigns(column);
    v = text::FinalReplace(v, text::kFinalModeValue, ListsOf(rule), clock);
    v = text::CleanColumnNumber(v);
    return ShortestNumberText(Number(v));
}

// The time: the fixed time ("[当日]" = today) when the rule has one, else the time column.
void ShowTime(const std::vector<QString> &columns, qsizetype highest, const RuleRecord &rule, const text::Clock &clock,
              ExtractionDisplay &display)
{
    if (!rule.fixedTime.isEmpty()) {
        const QString t =
            rule.fixedTime == QStringLiteral("[当日]") ? text::FormatTime(clock(), 5, clock) : rule.fixedTime;
        display.timeResult = text::ReplaceDateVariables(t, clock);
        return;
    }
    ApplyColumnRule(kTimeColumn, rule, highest, display,
                    [&](size_t k) { return TimeFromColumn(columns[k], rule, clock); });
}

}  // namespace

void SequenceTest(int item, const RuleRecord &rule, CollectionState &state, const ExtractContext &context,
                  ExtractionDisplay &display)
{
    const text::Clock &clock = context.clock;
    const bool uploadMode = collect::UploadSetting(context.programDir) == 1;
    QString result = kTestResultHeading;
    const QString &source = state.currentSource;
    const auto finish = [&] { state.testResult = result; };
    if (!Contains(source, rule.listSeparator))
        return finish();
    display.listStatus = {kListOk, StatusColour::Black};
    const QString tested = NthPiece(source, rule.listSeparator, item).value_or(QStringView()).toString();
    if (!Contains(tested, rule.dataSeparator))
        return finish();
    display.dataStatus = {kDataOk, StatusColour::Black};

    std::vector<QString> columns;
    for (QStringView v : SplitViews(tested, rule.dataSeparator))
        columns.push_back(v.toString());
    const qsizetype highest = static_cast<qsizetype>(columns.size()) - 1;

    result = ColumnList(columns, rule, clock, display);
    ApplyColumnRule(kCodeColumn, rule, highest, display,
                    [&](size_t k) { return CodeOfColumn(columns[k], rule, context); });
    ShowTime(columns, highest, rule, clock, display);
    ApplyColumnRule(kValueColumn, rule, highest, display,
                    [&](size_t k) { return ValueOfColumn(columns[k], rule, clock); });

    // The string, then the combination (which reads the results above).
    QString text;
    StringResult(rule.stringIndex, columns, rule, clock, text);
    text = TrimTrailingSpaces(text);
    if (!rule.combination.isEmpty()) {
        const QString c = CombinationText(rule, columns, display, clock);
        if (!uploadMode)
            text += c;
    }
    display.stringResult = text;
    finish();
}

void NextSequenceTest(const RuleRecord &rule, CollectionState &state, const ExtractContext &context,
                      ExtractionDisplay &display)
{
    ++display.testRow;
    SequenceTest(display.testRow, rule, state, context, display);
}

}  // namespace lumenra::extract
