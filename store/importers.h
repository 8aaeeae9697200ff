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
        Imported,         // the store was updated and the success line written
        NothingToImport,  // the file held no CR LF; a warning line names it
        Failed,           // a failure line, naming the cause, was written
    };
    Kind kind = Kind::Imported;
    bool failed() const { return kind == Kind::Failed; }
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
