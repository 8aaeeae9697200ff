// The separator and sequence-number checks of the extraction panel and its column picker.
#include "extract/checks.h"

#include "base/numtext.h"
#include "base/textops.h"
#include "extract/columns.h"
#include "extract/pieces.h"
#include "extract/sequencetest.h"

namespace lumenra::extract {

namespace {

using collect::CollectionState;
using collect::RuleRecord;

const QString kCheckContext = QStringLiteral("数据分隔符");

QString Parenthesised(qsizetype n) { return u'(' + QString::number(n) + u')'; }

// The numbers of a check: the columns of list item 1.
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

Status CheckDataSeparator(const RuleRecord &rule, const QString &source, ExtractionDisplay &display)
{
    if (source.isEmpty())
        return Status::NotFound(kCheckContext, QStringLiteral("no source to check"));
    if (!rule.listSeparator.isEmpty() && !source.contains(rule.listSeparator))
        return Status::NotFound(kCheckContext, QStringLiteral("the source holds no list separator"));
    // An empty list separator leaves the whole source as the only list item, so there
    // is no list item 1.
    if (rule.listSeparator.isEmpty())
        return Status::BadFormat(kCheckContext, kDataSeparatorFailure);
    if (rule.dataSeparator.isEmpty()) {
        display.dataStatus = {kDataRequest, StatusColour::DarkRed};
        display.maxIndex = Parenthesised(0);
        return Status::Ok();
    }
    // The source holds the list separator, so there is a list item 1.
    const QStringView one = NthPiece(source, rule.listSeparator, 1).value_or(QStringView());
    if (!Contains(one, rule.dataSeparator)) {
        display.dataStatus = {kDataSeparatorFailure, StatusColour::DarkRed};
        display.maxIndex = Parenthesised(0);
        return Status::Ok();
    }
    display.dataStatus = {kDataOk, StatusColour::Black};
    const std::vector<QStringView> columns = SplitViews(one, rule.dataSeparator);
    display.maxIndex = Parenthesised(static_cast<qsizetype>(columns.size()) - 1);
    display.picker = {kEmptyEntry};
    for (size_t k = 0; k < columns.size(); ++k)
        display.picker.append(
            QString::number(k) + u'|' +
            Removed(columns[k].toString(), {QChar(u'\r'), QChar(u'\t'), QChar(u'\n'), QChar(u'\0'), QChar(u' ')}));
    return Status::Ok();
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

}  // namespace lumenra::extract
