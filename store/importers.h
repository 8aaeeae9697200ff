#pragma once
// The three importers: each merges one input file into the store under the DZH root
// and reports through the sink.
#include "base/atomicfile.h"
#include "store/sink.h"

#include <QString>

namespace lumenra::store {

struct ImportOptions {
    SyncMode sync = SyncMode::None;
    // Worker threads for parsing and writing; 0 uses every core.
    int workers = 0;
};

struct ImportOutcome {
    enum class Kind {
        Imported,         // records were stored: the success line and what was written
        NothingToImport,  // no record of the file was stored; a warning line says so
        Failed,           // a failure line, naming the cause, was written
    };
    ImportOutcome() = default;
    explicit ImportOutcome(Kind k) : kind(k) {}
    Kind kind = Kind::Imported;
    bool failed() const { return kind == Kind::Failed; }

    // What the import stored (all 0 for a failure before anything was written).
    qsizetype newRecords = 0;       // records for a time (or code) that was not stored before
    qsizetype replacedRecords = 0;  // records over a stored one of the same time (or code)
    qsizetype filesWritten = 0;     // store files written
    // The data lines that were not stored, and the first of them.
    qsizetype skippedLines = 0;
    qsizetype firstSkippedLine = 0;  // from 1; 0 when none
    QString firstSkippedReason;
    QString firstSkippedText;  // cut to 64 characters
};

// Related series: "code TAB date TAB value" lines into {name}\{market}{digits}.Dat files.
ImportOutcome 序列导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                       const ImportOptions &options = {});

// Unrelated series: "date TAB value" lines into {name}.oth.
ImportOutcome 无关序列导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                           const ImportOptions &options = {});

// String data: "code TAB text" lines into {name}.str.
ImportOutcome 字符串导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                         const ImportOptions &options = {});

}  // namespace lumenra::store
