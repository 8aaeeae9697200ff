#pragma once
// Record lines of a collection (collect --import-dzh, the window's 导入大智慧) imported
// into the DZH store through the import run.
#include "base/result.h"
#include "store/importrun.h"

#include <QString>
#include <QStringList>

namespace lumenra::store {

// The importers' input text of record lines: series lines ("600000|20190909,12.5|")
// give "SH600000 TAB 2019-09-09 TAB 12.5", string lines
// ("1|600000|99|20190909利好|12.500") give "SH600000 TAB 20190909利好". Lines of
// neither form are left out and named in skipped (with their 1-based number).
struct CollectedInput {
    QString text;  // CR LF after each line
    int lines = 0;
    QStringList skipped;
};
CollectedInput InputOfRecordLines(const QStringList &records, bool series);

// Writes the input to a file named after the data item in a scratch folder and runs the
// import of it under name (series: a related series; else string data) into host's
// root, as the start button's run does (log lines, backup, summary). A failed status
// when the scratch file could not be written; result tells how the run ended.
[[nodiscard]] Status ImportCollectedInput(const CollectedInput &input, bool series, const QString &name, RunHost &host,
                                          RunState &state, RunResult &result);

}  // namespace lumenra::store
