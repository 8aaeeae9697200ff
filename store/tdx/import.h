#pragma once
// Related-series text files ("code TAB date TAB value", as for DZH) merged into TDX's
// signal files of one data number: one file per stock, one record per date.
#include "store/importers.h"
#include "store/sink.h"

#include <QString>

namespace lumenra::store::tdx {

// Merges one input file into {root}\T0002\signals\signals_user_{number}\ (created when
// missing; {root}\T0002 must exist). A new value replaces the stored one of its date,
// and of two input lines with one date the later wins; a date with a time of day counts
// as its day; records are sorted by date; stored values pass through bit for bit; a
// stock that gets no new line keeps its file untouched; each file is replaced whole.
// The log lines are those of the DZH series import, with the word "【通达信序列】".
ImportOutcome ImportSignalSeries(const QString &root, int number, const QString &name, const QString &inputPath,
                                 ImportSink &sink, const ImportOptions &options = {});

}  // namespace lumenra::store::tdx
