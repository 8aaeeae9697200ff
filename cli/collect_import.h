#pragma once
// collect --import-dzh / --import-tdx: the record lines of a rule imported at once,
// through the importers of import and tdx import.
#include <QString>
#include <QStringList>

namespace lumenra::cli {

struct CollectImport {
    QString dzhRoot;     // --import-dzh DIR
    QString tdxRoot;     // --import-tdx DIR
    QString name;        // --name NAME; empty: the rule's data name
    int backups = -1;    // --backups N (see BackupsKept)
};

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

// Imports the record lines under name (series: related series or TDX signal files of
// dataNumber; string: string data) and returns the exit status of import / tdx import.
int ImportRecordLines(const QStringList &records, bool series, const QString &name, const QString &dataNumber,
                      const CollectImport &target);

}  // namespace lumenra::cli
