#include "extract/extraction.h"

#include "base/cutbetween.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "base/logtime.h"
#include "base/numtext.h"
#include "base/textops.h"
#include "text/calc.h"
#include "text/clean.h"
#include "base/textrules.h"
#include "store/market.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumenra::extract {

namespace {

using collect::CollectionState;
using collect::RuleRecord;

const QString kListOk = QStringLiteral("列表分隔符设置成功");
const QString kListWrong = QStringLiteral("列表分隔符设置错误");
const QString kDataOk = QStringLiteral("数据分隔符设置成功");
const QString kDataRequest = QStringLiteral("请设置数据分隔符");
const QString kEmptyEntry = QStringLiteral("为空");
const QString kUnicodeMarker = QStringLiteral("\\u");

// Seconds since 1970 above this are read as a date (2000-01-01 01:01:01 at +8 hours).
constexpr double kUnixTimeThreshold = 946659661;
// A series line needs a time whose number is above this.
constexpr double kEarliestSeriesDate = 19600101;

double Number(QStringView text) { return LeadingNumber(text); }


QString Parenthesised(qsizetype n) { return u'(' + QString::number(n) + u')'; }

extract::FinalLists ListsOf(const RuleRecord &rule)
{
    return {rule.finalFilter, rule.finalReplace, rule.valueFilter};
}

// The pieces of text between occurrences of a non-empty separator, as views, into
// pieces (emptied first; its storage is reused from one list item to the next).
void SplitViewsInto(QStringView text, QStringView separator, std::vector<QStringView> &pieces)
{
    pieces.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseSensitive);
        if (at < 0) {
            pieces.push_back(text.mid(from));
            return;
        }
        pieces.push_back(text.mid(from, at - from));
        from = at + separator.size();
    }
}

std::vector<QStringView> SplitViews(QStringView text, QStringView separator)
{
    std::vector<QStringView> pieces;
    SplitViewsInto(text, separator, pieces);
    return pieces;
}

// Piece number n (from 0) of the text split by a non-empty separator, found without
// splitting the rest; nothing when there are fewer pieces.
std::optional<QStringView> NthPiece(QStringView text, QStringView separator, qsizetype n)
{
    if (n < 0)
        return std::nullopt;
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseSensitive);
        if (at < 0)
            return std::nullopt;
        from = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, from, Qt::CaseSensitive);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

qsizetype CountOccurrences(QStringView text, QStringView what)
{
    if (what.isEmpty())
        return 0;
    qsizetype n = 0;
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + what.size()))
        ++n;
    return n;
}

bool Contains(QStringView text, QStringView what) { return !what.isEmpty() && text.indexOf(what) >= 0; }

// Removes every occurrence of mark, found left to right in the text as it was (as
// QString::replace does), without building a matcher: the code column of every list item
// goes through this five times.
void RemoveAll(QString &text, QLatin1String mark)
{
    qsizetype next = text.indexOf(mark);
    if (next < 0)
        return;
    QChar *d = text.data();
    qsizetype write = next;
    for (;;) {
        const qsizetype from = next + mark.size();
        next = text.indexOf(mark, from);
        const qsizetype end = next < 0 ? text.size() : next;
        std::copy(d + from, d + end, d + write);
        write += end - from;
        if (next < 0)
            break;
    }
    text.truncate(write);
}

QString Removed(QString text, std::initializer_list<QChar> chars)
{
    text.removeIf([&](QChar c) { return std::find(chars.begin(), chars.end(), c) != chars.end(); });
    return text;
}

QString WithoutControlAndTabs(const QString &column)
{
    return Removed(column, {QChar(u'\r'), QChar(u'\t'), QChar(u'\n'), QChar(u'\0')});
}

// The decoded, cleaned text of a string column.
QString StringColumn(const QString &column, const RuleRecord &rule, const collect::Clock &clock)
{
    return FinalReplace(UniToChi(CleanColumnText(column), kUnicodeMarker), 0, ListsOf(rule), clock);
}

// The string result of the string sequence numbers (one number, or several joined by ",").
// Untouched when a single number is negative.
void StringResult(const QString &indexText, const std::vector<QString> &columns, const RuleRecord &rule,
                  const collect::Clock &clock, QString &result)
{
    const qsizetype highest = static_cast<qsizetype>(columns.size()) - 1;
    if (!indexText.contains(u',')) {
        if (indexText.isEmpty())
            return;
        const ColumnChoice c = ChooseColumn(indexText, highest);
        if (c.kind == ColumnChoice::Column)
            result = StringColumn(columns[static_cast<size_t>(c.column)], rule, clock);
        return;
    }
    const QStringList entries = Split(indexText, QStringLiteral(","));
    const extract::FinalLists lists = ListsOf(rule);
    for (const QString &entry : entries) {
        const ColumnChoice c = ChooseColumn(entry, highest);
        if (c.kind != ColumnChoice::Column)
            continue;
        result = FinalReplace(result + UniToChi(CleanColumnText(columns[static_cast<size_t>(c.column)]), kUnicodeMarker),
                              0, lists, clock);
    }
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
                                      const collect::Clock &clock)
{
    const QString cleaned = FinalReplace(CleanColumnText(column), 0, ListsOf(rule), clock);
    const QString x = ShortestNumberText(Number(cleaned)).left(10);
    if (x.size() != 10)
        return std::nullopt;
    return collect::FormatTime(collect::UnixSecondsToTime(x, u"8", clock), style, clock);
}

// Every token replaced by the value, unless the text would pass the limit of built texts
// (the cleaning budget, if any, is then stopped).
void ReplaceToken(QString &text, const QString &token, const QString &value)
{
    const qsizetype count = text.count(token);
    if (count == 0 || !WithinBuiltLimit(text.size() + count * (value.size() - token.size())))
        return;
    text = Replace(text, token, value);
}

QString CombinationText(const RuleRecord &rule, const std::vector<QString> &columns, const ExtractionDisplay &d,
                        const collect::Clock &clock)
{
    const QString &tmpl = rule.combination;
    QString c = tmpl;
    const size_t count = columns.size();
    for (size_t k = 0; k < count; ++k) {
        const QString token = u'[' + QString::number(k) + u']';
        if (tmpl.contains(token))
            ReplaceToken(c, token, UniToChi(CleanColumnText(columns[k]), kUnicodeMarker));
    }
    for (size_t k = 0; k < count; ++k) {
        const QString token = u'(' + QString::number(k) + u')';
        if (tmpl.contains(token))
            ReplaceToken(c, token, FormatFixed(Number(CleanColumnText(columns[k])), 2));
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
    c = FormatCalculations(c);
    c = FinalReplace(c, 0, ListsOf(rule), clock);
    c = RegexReplace(c, QStringLiteral("\\[\\d{1,}\\]"));
    return c;
}

// The numbers of a check: the list items of the source and the columns of list item 1.
struct ItemOneColumns {
    bool ok = false;
    qsizetype highest = 0;
};

// Steps shared by the sequence-number checks: the source must hold the list separator
// and list item 1 the data separator; reports the data separator's status.
ItemOneColumns CheckItemOne(const RuleRecord &rule, const QString &source, ExtractionDisplay &display)
{
    if (!Contains(source, rule.listSeparator))
        return {};
    if (rule.dataSeparator.isEmpty()) {
        display.dataStatus = {kDataRequest, StatusColour::DarkRed};
        return {};
    }
    const QStringView one = NthPiece(source, rule.listSeparator, 1).value_or(QStringView());
    if (!Contains(one, rule.dataSeparator)) {
        display.dataStatus = {kDataSeparatorFailure, StatusColour::DarkRed};
        return {};
    }
    display.dataStatus = {kDataOk, StatusColour::Black};
    return {true, CountOccurrences(one, rule.dataSeparator)};
}

void ShowHint(ExtractionDisplay &display, const QString &text)
{
    display.hintVisible = true;
    display.hint = text;
}

// Range check of one sequence number against the highest column; runs the test when
// it passes.
void CheckInRange(const QString &name, const QString &numberText, qsizetype highest, const RuleRecord &rule,
                  CollectionState &state, const ExtractContext &context, ExtractionDisplay &display)
{
    if (ChooseColumn(numberText, highest).kind == ColumnChoice::AboveHighest) {
        ShowHint(display, name + QStringLiteral("当前最多设置") + QString::number(highest));
        return;
    }
    display.hintVisible = false;
    SequenceTest(1, rule, state, context, display);
}

}  // namespace

QString FieldName(SequenceField field)
{
    switch (field) {
    case SequenceField::Code:
        return QStringLiteral("代码序号");
    case SequenceField::Time:
        return QStringLiteral("时间序号");
    case SequenceField::String:
        return QStringLiteral("字符串序号");
    case SequenceField::Value:
        return QStringLiteral("数值序号");
    }
    return {};
}

std::optional<SequenceField> FieldByName(const QString &name)
{
    for (SequenceField f : {SequenceField::Code, SequenceField::Time, SequenceField::String, SequenceField::Value})
        if (FieldName(f) == name)
            return f;
    return std::nullopt;
}

QString &FieldText(RuleRecord &rule, SequenceField field)
{
    switch (field) {
    case SequenceField::Code:
        return rule.codeIndex;
    case SequenceField::Time:
        return rule.timeIndex;
    case SequenceField::String:
        return rule.stringIndex;
    case SequenceField::Value:
        break;
    }
    return rule.valueIndex;
}

const QString &FieldText(const RuleRecord &rule, SequenceField field)
{
    return FieldText(const_cast<RuleRecord &>(rule), field);
}

ColumnChoice ChooseColumn(const QString &numberText, qsizetype highest)
{
    const double n = Number(numberText);
    if (!std::isfinite(n) || n > static_cast<double>(highest))
        return {ColumnChoice::AboveHighest, 0};
    if (n < 0)
        return {ColumnChoice::Negative, 0};
    // Within 0..highest now, so the rounded value fits.
    return {ColumnChoice::Column, static_cast<qsizetype>(BankersRound(n))};
}

QString StripMinusSigns(const QString &text)
{
    qsizetype lead = 0;
    while (lead < text.size() && (text.at(lead) == u' ' || text.at(lead) == u'\t'))
        ++lead;
    const bool keep = lead + 1 < text.size() && text.at(lead) == u'-' && text.at(lead + 1).isDigit() &&
                      text.at(lead + 1).unicode() < 128;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'-' || (keep && i == lead))
            out.append(c);
    }
    return out;
}

QString StripMarketMarks(const QString &text)
{
    if (!text.contains(u's', Qt::CaseInsensitive) && !text.contains(u'.'))
        return text;
    QString r = text;
    for (QLatin1String mark : {QLatin1String("sh"), QLatin1String("sz"), QLatin1String("."), QLatin1String("SH"), QLatin1String("SZ")})
        RemoveAll(r, mark);
    return r;
}

QString TimeFromColumn(const QString &column, const RuleRecord &rule, const collect::Clock &clock)
{
    QString t = Removed(CleanColumnText(column), {QChar(u'['), QChar(u']'), QChar(u'"')});
    t = FinalReplace(t, 0, ListsOf(rule), clock);
    if (const std::optional<double> v = NumericValue(t)) {
        if (*v > kUnixTimeThreshold)
            return collect::FormatTime(collect::UnixSecondsToTime(t.left(10), u"8", clock), 5, clock);
        return t;
    }
    if (collect::IsDate(t))
        return collect::FormatTime(QStringView(t), 5, clock);
    t = t.left(10);
    if (collect::IsDate(t))
        return collect::FormatTime(QStringView(t), 5, clock);
    return t;
}

QString DigitsOnly(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out.append(c);
    return out;
}

QString StockNameToCode(const QString &programDir, const QString &name)
{
    if (name.isEmpty())
        return {};
    return IniRead(QDir(ToFsPath(programDir)).filePath(QStringLiteral("stock.dat")), QStringLiteral("名称"), name);
}

void CheckListSeparator(const RuleRecord &rule, const QString &source, ExtractionDisplay &display)
{
    if (rule.listSeparator.isEmpty())
        return;
    const qsizetype n = CountOccurrences(source, rule.listSeparator);
    if (n > 0) {
        display.listStatus = {kListOk, StatusColour::Black};
        display.listCount = Parenthesised(n);
    } else {
        display.listStatus = {kListWrong, StatusColour::DarkRed};
        display.listCount = Parenthesised(0);
    }
}

CheckOutcome CheckDataSeparator(const RuleRecord &rule, const QString &source, ExtractionDisplay &display)
{
    if (source.isEmpty())
        return CheckOutcome::Skipped;
    if (!rule.listSeparator.isEmpty() && !source.contains(rule.listSeparator))
        return CheckOutcome::Skipped;
    // An empty list separator leaves the whole source as the only list item, so there
    // is no list item 1.
    if (rule.listSeparator.isEmpty())
        return CheckOutcome::Failed;
    if (rule.dataSeparator.isEmpty()) {
        display.dataStatus = {kDataRequest, StatusColour::DarkRed};
        display.maxIndex = Parenthesised(0);
        return CheckOutcome::Done;
    }
    // The source holds the list separator, so there is a list item 1.
    const QStringView one = NthPiece(source, rule.listSeparator, 1).value_or(QStringView());
    if (!Contains(one, rule.dataSeparator)) {
        display.dataStatus = {kDataSeparatorFailure, StatusColour::DarkRed};
        display.maxIndex = Parenthesised(0);
        return CheckOutcome::Done;
    }
    display.dataStatus = {kDataOk, StatusColour::Black};
    const std::vector<QStringView> columns = SplitViews(one, rule.dataSeparator);
    display.maxIndex = Parenthesised(static_cast<qsizetype>(columns.size()) - 1);
    display.picker = {kEmptyEntry};
    for (size_t k = 0; k < columns.size(); ++k)
        display.picker.append(QString::number(k) + u'|' +
                              Removed(columns[k].toString(), {QChar(u'\r'), QChar(u'\t'), QChar(u'\n'), QChar(u'\0'),
                                                              QChar(u' ')}));
    return CheckOutcome::Done;
}

void CheckSequenceNumber(SequenceField field, const RuleRecord &rule, CollectionState &state,
                         const ExtractContext &context, ExtractionDisplay &display)
{
    const QString name = FieldName(field);
    const QString &text = FieldText(rule, field);
    if (field != SequenceField::String) {
        if (!text.isEmpty() && !IsNumeric(text)) {
            ShowHint(display, name + QStringLiteral("只能使用数字"));
            return;
        }
    }
    const ItemOneColumns one = CheckItemOne(rule, state.currentSource, display);
    if (field == SequenceField::String && one.ok)
        display.stringResult.clear();
    if (!one.ok)
        return;
    if (field != SequenceField::String) {
        CheckInRange(name, text, one.highest, rule, state, context, display);
        return;
    }
    if (text.isEmpty())
        return;
    if (!text.contains(u',')) {
        CheckInRange(name, text, one.highest, rule, state, context, display);
        return;
    }
    for (const QString &entry : Split(text, QStringLiteral(",")))
        CheckInRange(name, entry, one.highest, rule, state, context, display);
}

void OpenPicker(SequenceField field, ExtractionDisplay &display)
{
    display.pickerVisible = true;
    display.pickerTag = FieldName(field);
}

std::optional<PickerWrite> ChoosePickerEntry(const QString &entry, ExtractionDisplay &display)
{
    display.pickerVisible = false;
    const std::optional<SequenceField> field = FieldByName(display.pickerTag);
    if (!field)
        return std::nullopt;
    if (entry == kEmptyEntry)
        return PickerWrite{*field, QString()};
    return PickerWrite{*field, collect::RuleNumberText(entry.section(u'|', 0, 0))};
}

void SequenceTest(int item, const RuleRecord &rule, CollectionState &state, const ExtractContext &context,
                  ExtractionDisplay &display)
{
    const collect::Clock &clock = context.clock;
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
    const extract::FinalLists lists = ListsOf(rule);

    // Column list.
    display.picker = {kEmptyEntry};
    result.clear();
    for (size_t k = 0; k < columns.size(); ++k) {
        const QString number = QString::number(k);
        result += u'[' + number + u']' + columns[k] + u' ';
        // One entry per column: the text it gives after cleaning and the final lists, or
        // its text without blanks when nothing is left of it.
        const QString s = WithoutControlAndTabs(columns[k]);
        const QString cleaned = FinalReplace(CleanColumnText(s), 0, lists, clock);
        display.picker.append(number + u'|' + (cleaned.isEmpty() ? Removed(s, {QChar(u' ')}) : cleaned));
    }

    // Code.
    if (rule.codeIndex.isEmpty()) {
        display.codeResult.clear();
    } else if (const ColumnChoice c = ChooseColumn(rule.codeIndex, highest); c.kind == ColumnChoice::AboveHighest) {
        display.codeResult.clear();
    } else if (c.kind == ColumnChoice::Column) {
        const QString &column = columns[static_cast<size_t>(c.column)];
        const QString r = StripMarketMarks(column);
        if (IsNumeric(r)) {
            display.codeResult = r;
        } else {
            QString t = UniToChi(CleanColumnText(column), kUnicodeMarker);
            display.codeResult = t;
            t = FinalReplace(t, 0, lists, clock);
            if (Number(t) > 0)
                t = t.left(6);
            else if (IsNumeric(t.right(6)))
                t = t.right(6);
            if (!IsNumeric(t))
                t = StockNameToCode(context.programDir, t);
            t = DigitsOnly(t);
            if (t.size() == 6)
                display.codeResult = t;
        }
    }

    // Time.
    if (!rule.fixedTime.isEmpty()) {
        const QString t = rule.fixedTime == QStringLiteral("[当日]") ? collect::FormatTime(clock(), 5, clock)
                                                                      : rule.fixedTime;
        display.timeResult = collect::ReplaceDateVariables(t, clock);
    } else if (rule.timeIndex.isEmpty()) {
        display.timeResult.clear();
    } else if (const ColumnChoice c = ChooseColumn(rule.timeIndex, highest); c.kind == ColumnChoice::AboveHighest) {
        display.timeResult.clear();
    } else if (c.kind == ColumnChoice::Column) {
        display.timeResult = TimeFromColumn(columns[static_cast<size_t>(c.column)], rule, clock);
    }

    // Value.
    if (rule.valueIndex.isEmpty()) {
        display.valueResult = QStringLiteral("0.00");
    } else if (const ColumnChoice c = ChooseColumn(rule.valueIndex, highest); c.kind == ColumnChoice::AboveHighest) {
        display.valueResult = QStringLiteral("0.00");
    } else if (c.kind == ColumnChoice::Column) {
        QString v = StripMinusSigns(columns[static_cast<size_t>(c.column)]);
        v = FinalReplace(v, kFinalModeValue, lists, clock);
        v = CleanColumnNumber(v);
        display.valueResult = ShortestNumberText(Number(v));
    }

    // String, then the combination.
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

QString TestImportFailureLine(const QString &dataSource)
{
    return TimeOfDay() + QStringLiteral(" 导入失败 ") + dataSource;
}

TestImportResult TestImport(RuleRecord &rule, CollectionState &state, const store::DataItemList &dataItems,
                            const ExtractContext &context, ExtractionDisplay &display, TestImportHost &host)
{
    const collect::Clock &clock = context.clock;
    display.testRow = 1;
    if (state.dataSource.isEmpty())
        return TestImportResult::NoTask;
    const auto refuse = [&](const QString &message) {
        host.showMessage(message);
        host.logFailureLine(TestImportFailureLine(state.dataSource));
        return TestImportResult::Refused;
    };
    if (rule.listSeparator.isEmpty())
        return refuse(QStringLiteral("请设置列表分隔符"));
    if (rule.dataSeparator.isEmpty())
        return refuse(kDataRequest);
    if (!collect::UploadModeOn(context.programDir)) {
        if (rule.codeIndex.isEmpty())
            return refuse(QStringLiteral("请设置代码序号"));
        rule.codeIndex = collect::RuleNumberText(rule.codeIndex);
    }

    display.records.clear();
    display.codeResult.clear();
    display.timeResult.clear();
    display.stringResult.clear();
    display.valueResult.clear();
    host.recordsCleared();

    state.preValue = CutBetween(state.preSource, rule.preStart, rule.preEnd, false, false);

    // The markers and the whole-content filter run once over a page: a source prepared
    // under this rule stays as it is, one prepared under another rule is prepared again
    // from its pages, and any other source is the page itself.
    QString &source = state.currentSource;
    const QString key = collect::PreparationKey(rule);
    if (!state.sourceIsPrepared() || state.preparedFor != key) {
        QStringList raw = state.sourceIsPrepared() ? state.pages : QStringList{source};
        // The work gets copies: window events let through meanwhile may change the rule.
        const QString taken = source;
        std::optional<Result<QString>> ready =
            host.prepare([raw, copy = rule, clock] { return collect::PreparePages(raw, copy, clock); });
        if (!ready)
            return TestImportResult::Stopped;
        // Another source loaded meanwhile is the one to show: this import is over.
        if (state.currentSource.constData() != taken.constData() || state.currentSource.size() != taken.size())
            return TestImportResult::Stopped;
        Result<QString> prepared = std::move(*ready);
        if (!prepared.ok()) {
            // A page the filter could not finish is no page to take records from.
            source.clear();
            state.sourceView.clear();
            host.sourceCut();
            host.showMessage(prepared.status.message());
            host.logFailureLine(TestImportFailureLine(state.dataSource));
            return TestImportResult::Limited;
        }
        source = std::move(prepared.value);
        state.markSourcePrepared(std::move(raw), key);
    }
    state.sourceView = source;
    host.sourceCut();
    // The final lists and the column cleaning of every list item share one budget.
    CleanBudget finalBudget;
    const CleanBudgetScope finalScope(finalBudget);

    const bool series = state.isSeries();
    const bool haveItems = !dataItems.items.empty();
    const store::DataItem *selected = dataItems.selectedItem();
    // With entries but none selected the line carries the number of the data-number box.
    const QString dataNumber =
        selected ? QString::number(selected->number) : collect::RuleNumberText(dataItems.dataNumber);
    const auto countCaption = [&] { display.countCaption = QString::number(display.records.size()) + kCountSuffix; };

    // One clock reading for the whole import, so that the date variables of the lists
    // cannot change between two list items; with it the cleaning of a time or string
    // column depends on the column text alone, and repeated texts (one date on every row
    // is common) are cleaned once.
    const QDateTime now = clock();
    const collect::Clock frozen = [now] { return now; };
    constexpr qsizetype kMemoLimit = 1 << 16;
    QHash<QString, QString> timeMemo, stringMemo;
    const auto memo = [&](QHash<QString, QString> &table, const QString &key, auto compute) -> QString {
        if (const auto it = table.constFind(key); it != table.constEnd())
            return *it;
        if (table.size() >= kMemoLimit)
            table.clear();
        QString value = compute();
        table.insert(key, value);
        return value;
    };
    const bool singleString = !rule.stringIndex.isEmpty() && !rule.stringIndex.contains(u',');

    if (Contains(source, rule.listSeparator)) {
        // The source is held by the state while the items are walked; keep a copy of
        // the text the views point into, since window events may replace the state's.
        const QString walked = source;
        // The list items are found one at a time: no list of every item is held, and the
        // first one is handled (and window events let through) without a pass over the
        // whole source first.
        const QStringView whole(walked);
        const QString listSeparator = rule.listSeparator;
        std::vector<QString> columns;
        qsizetype itemNumber = 1;
        std::vector<QStringView> views;
        for (qsizetype from = 0; from >= 0;) {
            const qsizetype at = whole.indexOf(listSeparator, from, Qt::CaseSensitive);
            const QStringView item = at < 0 ? whole.mid(from) : whole.mid(from, at - from);
            from = at < 0 ? -1 : at + listSeparator.size();
            if (Contains(item, rule.dataSeparator)) {
                SplitViewsInto(item, rule.dataSeparator, views);
                const qsizetype highest = static_cast<qsizetype>(views.size()) - 1;
                const auto column = [&](const ColumnChoice &c) { return views[static_cast<size_t>(c.column)].toString(); };

                // Code.
                ColumnChoice code;
                if (rule.codeIndex.isEmpty() ||
                    (code = ChooseColumn(rule.codeIndex, highest)).kind == ColumnChoice::AboveHighest) {
                    display.codeResult.clear();
                } else if (code.kind == ColumnChoice::Column) {
                    display.codeResult = StripMarketMarks(column(code));
                }
                // A control character (a CR or LF among them) or a "|" would break the record line.
                const bool control = std::any_of(display.codeResult.begin(), display.codeResult.end(),
                                                 [](QChar c) { return c.unicode() < 0x20 || c == u'|'; });
                if (!(Number(display.codeResult) > 0 && display.codeResult.size() == 6) || control) {
                    display.codeResult.clear();
                } else {
                    // Time.
                    if (!rule.timeIndex.isEmpty()) {
                        const ColumnChoice c = ChooseColumn(rule.timeIndex, highest);
                        if (c.kind == ColumnChoice::AboveHighest) {
                            display.timeResult.clear();
                        } else if (c.kind == ColumnChoice::Column) {
                            const QString text = column(c);
                            display.timeResult =
                                memo(timeMemo, text, [&] { return TimeFromColumn(text, rule, frozen); });
                        }
                    }
                    // String.
                    display.stringResult.clear();
                    if (singleString) {
                        const ColumnChoice c = ChooseColumn(rule.stringIndex, highest);
                        if (c.kind == ColumnChoice::Column) {
                            const QString text = column(c);
                            display.stringResult =
                                memo(stringMemo, text, [&] { return StringColumn(text, rule, frozen); });
                        }
                    } else if (!rule.stringIndex.isEmpty()) {
                        columns.clear();
                        for (QStringView v : views)
                            columns.push_back(v.toString());
                        StringResult(rule.stringIndex, columns, rule, frozen, display.stringResult);
                    }
                    // Value, read directly.
                    if (rule.valueIndex.isEmpty()) {
                        display.valueResult = QStringLiteral("0.00");
                    } else if (const ColumnChoice c = ChooseColumn(rule.valueIndex, highest);
                               c.kind == ColumnChoice::AboveHighest) {
                        display.valueResult = QStringLiteral("0.00");
                    } else if (c.kind == ColumnChoice::Column) {
                        // The importers' value rule (thousands separators, quotes, full-width
                        // digits), as the sequence test shows the value; 0 when none.
                        const QStringView v = views[static_cast<size_t>(c.column)];
                        display.valueResult = ShortestNumberText(ImportValue(v).value_or(Number(v)));
                    }

                    if (series) {
                        if (Number(display.timeResult) > kEarliestSeriesDate)
                            display.records.append(display.codeResult + u'|' + display.timeResult + u',' +
                                                   display.valueResult + u'|');
                    } else if (haveItems && !(display.timeResult.isEmpty() && display.stringResult.isEmpty())) {
                        const QString market = QString::number(store::MarketOfCodeNumber(Number(display.codeResult)));
                        display.records.append(market + u'|' + display.codeResult + u'|' + dataNumber + u'|' +
                                               display.timeResult + display.stringResult + u'|' +
                                               FormatFixed(Number(display.valueResult), 3));
                    }
                }
            }
            countCaption();
            if (finalBudget.stopped()) {
                host.showMessage(finalBudget.problem() + QStringLiteral("（列表第 %1 条）").arg(itemNumber));
                host.logFailureLine(TestImportFailureLine(state.dataSource));
                return TestImportResult::Limited;
            }
            ++itemNumber;
            if (!host.itemDone(display.records))
                return TestImportResult::Stopped;
        }
    }
    countCaption();
    return TestImportResult::Finished;
}

}  // namespace lumenra::extract
