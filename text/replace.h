#pragma once
// The replacement of every match of one pattern, the step every entry of a cleaning list
// comes down to (within the text rules; callers use clean.h).
#include "text/clean.h"

#include <QString>

namespace lumenra::text {

// Every match of the pattern replaced, written into out (whose buffer is reused when it
// is large enough). False when the text stays as it is: no match, an invalid pattern, a
// matcher error, a result over the size limit or a budget that stopped; out is then of
// no use. An empty text is matched as well: "^$" or "^" match it once, which is how a
// rule fills an empty column.
bool ReplaceInto(const QString &text, const QString &pattern, const QString &replacement, QString &out);

// Empties out and makes room for size characters; a page-sized buffer is asked for in
// large pages, so that filling it takes a few faults instead of one per 4 KiB.
void ReserveForPage(QString &out, qsizetype size);

// The budget the replacements of this thread run under (CleanBudgetScope), if any.
CleanBudget *ActiveBudget();

}  // namespace lumenra::text
