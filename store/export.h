#pragma once
// A data item of the store written back as an input file of its kind, so that importing
// that file gives the same store bytes again.
#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumenra::store {

enum class DataKind { Series, String, Unrelated };

// The kinds that a data name has in the store under root (a folder, a .str, a .oth).
QList<DataKind> KindsInStore(const QString &root, const QString &name);

struct ExportResult {
    QByteArray bytes;     // the file's bytes
    int lines = 0;        // data lines written
    QStringList skipped;  // records that no input line can give back, named (a NaN value, a
                          // text holding a TAB, a string code that is no stock's code)
};

// The text file: a header line without TAB (which every importer skips), then one line
// per record, CR LF after each.
// - series: "code TAB date TAB value", by code (the file's name, SH600000) and then in
//   the file's order (ascending time);
// - string: "code TAB text", in the file's order, the stored bytes as they are;
// - unrelated: "date TAB value", last record first (the importer collects its lines
//   from the last to the first, so that gives the file's order back).
// Dates are yyyy-mm-dd, with " hh:mm:ss" when the time is not midnight; values the
// shortest text that gives back the stored single-precision number. Code page 936;
// csv: comma-separated, quoted where needed, UTF-8 with a byte-order mark (for Excel).
Result<ExportResult> ExportDataItem(const QString &root, const QString &name, DataKind kind, bool csv);

// The shortest text of a stored value that the importers read back as the same value
// and whose entry passes their length rule for time; nullopt when there is none (NaN,
// infinities, -0).
std::optional<QByteArray> ExactValueText(float value, int32_t time);

}  // namespace lumenra::store
