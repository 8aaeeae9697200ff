#pragma once
// Command-line parsing for lumenra-cli. Nothing here touches files.
#include "cli/collect_records.h"

#include <QString>
#include <QStringList>

namespace lumenra::cli {

enum class Command { Help, Import, Dump, Collect };

struct Options {
    Command command = Command::Help;
    QString helpTopic;  // "", "import", "dump" or "collect" for Command::Help
    // import
    QString root;
    QStringList series, strings, unrelated;  // input paths as given
    bool sync = false;
    int workers = 0;  // 0: one per core
    // dump
    QString dumpFile;
    // collect
    QString ruleFile;         // --rule FILE.qov
    QString programDir;       // --program-dir DIR; empty: the folder of the executable
    bool printSource = false; // --source: print the collected source text
    RecordOptions records;    // --kind, --data-number, --data-name, --out: the record lines
};

struct ParseResult {
    Options options;
    QString error;      // empty when parsing succeeded
    QString usageTopic; // which usage text goes with the error
    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments after the program name.
ParseResult ParseArguments(const QStringList &args);

QString UsageText(const QString &topic);

}  // namespace lumenra::cli
