#pragma once
// The record lines of "lumenra-cli collect": the test import over the source that the
// collection run left, printed one per line or written to a file.
#include "cli/exitstatus.h"
#include "cli/options.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumenra::collect {
class CollectEngine;
}

namespace lumenra::cli {

struct RecordOptions {
    std::optional<QString> kind;                     // --kind 序列|字符串: the data kind (Label5)
    std::optional<QString> dataNumber;               // --data-number N
    std::optional<QString> dataName;                 // --data-name NAME
    QString outFile;                                 // --out FILE: code page 936, CR LF; empty: standard output
    std::optional<std::pair<qint32, qint32>> pages;  // --pages FROM-TO: instead of 起点页码 and 终点页码
};

// The options --kind, --data-number, --data-name, --out and --pages, setting options.
std::vector<Option> RecordOptionList(RecordOptions &options);

// Usage lines of the record options.
QString RecordOptionsUsage();

// Runs the test import over the engine's current source with the data kind and data
// items the options and the program directory's settings give, and prints the record
// lines (or writes them to the file). Message texts and failure lines go to standard
// error. Exit status: Ok when at least one record line was built, Failed when none.
ExitStatus PrintRecordLines(collect::CollectEngine &engine, const RecordOptions &options);

// The test import of PrintRecordLines without the printing: the record lines, or none
// and the reason (messages and failure lines have gone to standard error).
struct RecordLines {
    QStringList lines;
    QString reason;
    bool limited = false;  // a step stopped at a limit and said so: no lines
};
RecordLines BuildRecordLines(collect::CollectEngine &engine, const RecordOptions &options);

}  // namespace lumenra::cli
