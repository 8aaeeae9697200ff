#pragma once
// The sequence test of the extraction panel: one list item of the raw source taken
// apart into its columns, the column list shown in 测试结果 and the picker, and the
// code, time, value and string that item gives under the rule.
#include "collect/rule.h"
#include "collect/state.h"
#include "extract/display.h"

namespace lumenra::extract {

// Tests list item number item (0-based) of the raw source; writes the result labels, the
// picker and the state's result box.
void SequenceTest(int item, const collect::RuleRecord &rule, collect::CollectionState &state,
                  const ExtractContext &context, ExtractionDisplay &display);
// "下一条": the next list item.
void NextSequenceTest(const collect::RuleRecord &rule, collect::CollectionState &state, const ExtractContext &context,
                      ExtractionDisplay &display);

}  // namespace lumenra::extract
