#pragma once
// collect --import-dzh / --import-tdx: the record lines of a rule imported at once,
// through the importers of import and tdx import.
#include "cli/exitstatus.h"
#include "store/recordlines.h"

#include <QString>
#include <QStringList>

namespace lumenra::cli {

struct CollectImport {
    QString dzhRoot;     // --import-dzh DIR
    QString tdxRoot;     // --import-tdx DIR
    QString name;        // --name NAME; empty: the rule's data name
    int backups = -1;    // --backups N (see BackupsKept)
    bool quiet = false;  // --quiet: only failure and warning lines and the summary
    bool json = false;   // --json: JSON objects per file and for the run, as import gives
};

// The record lines as the importers' input (store/recordlines.h).
using store::CollectedInput;
using store::InputOfRecordLines;

// Imports the record lines under name (series: related series or TDX signal files of
// dataNumber; string: string data) and returns the exit status of import / tdx import.
ExitStatus ImportRecordLines(const QStringList &records, bool series, const QString &name, const QString &dataNumber,
                             const CollectImport &target);

}  // namespace lumenra::cli
