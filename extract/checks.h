#pragma once
// The checks the extraction panel runs as the user edits it: the list separator, the
// data separator and the four sequence numbers against the raw source, and the column
// picker that fills a sequence-number box.
#include "base/result.h"
#include "collect/rule.h"
#include "collect/state.h"
#include "extract/display.h"

#include <QString>

#include <optional>

namespace lumenra::extract {

// List-separator check: reads the raw source.
void CheckListSeparator(const collect::RuleRecord &rule, const QString &source, ExtractionDisplay &display);

// Data-separator check. Ok when it ran (the labels and the picker show its result);
// NotFound when there is nothing to check (no source, or one without the list
// separator; the labels stay as they are); BadFormat when the setting cannot work (an
// empty list separator leaves no list item 1): the caller shows the status's detail,
// kDataSeparatorFailure, in a message box.
[[nodiscard]] Status CheckDataSeparator(const collect::RuleRecord &rule, const QString &source,
                                        ExtractionDisplay &display);

// Sequence-number check of one of the four boxes; runs the sequence test on list item 1
// when the number is within range. Reads the raw source of the state.
void CheckSequenceNumber(SequenceField field, const collect::RuleRecord &rule, collect::CollectionState &state,
                         const ExtractContext &context, ExtractionDisplay &display);

// Column picker: a click in a sequence-number box shows the picker for it.
void OpenPicker(SequenceField field, ExtractionDisplay &display);
// A click on a picker entry: the text to write into the box the tag names ("" for
// "为空", else the entry's column number), or nothing for an unknown tag. Hides the picker.
struct PickerWrite {
    SequenceField field;
    QString text;
};
std::optional<PickerWrite> ChoosePickerEntry(const QString &entry, ExtractionDisplay &display);

}  // namespace lumenra::extract
