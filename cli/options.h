#pragma once
// Command-line parsing for lumenra-cli. Nothing here touches files.
#include "cli/collect_import.h"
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
    bool createStore = false;  // --create-store: import into a root without USERDATA
    int workers = 0;  // 0: one per core
    int backups = -1; // --backups N: run backups kept (0: none); -1: the settings file's
    bool quiet = false; // --quiet: only failure and warning lines and the summary
    bool json = false;  // --json: JSON objects per file and for the run on standard output
    bool dryRun = false; // --dry-run: the import on a scratch copy, then what it would change
    // dump
    QString dumpFile;
    // collect
    QString ruleFile;         // --rule FILE.qov
    QString programDir;       // --program-dir DIR; empty: the folder of the executable
    bool printSource = false; // --source: print the collected source text
    RecordOptions records;    // --kind, --data-number, --data-name, --out: the record lines
    CollectImport importTo;   // --import-dzh DIR / --import-tdx DIR, --name NAME, --backups N
};

struct ParseResult {
    Options options;
    QString error;      // empty when parsing succeeded
    QString usageTopic; // which usage text goes with the error
    bool ok() const { return error.isEmpty(); }
};

// "--name value" or "--name=value": the name, and the value when it came in the same word.
struct NamedArgument {
    QString name;
    QString value;
    bool haveValue = false;
};
NamedArgument SplitNamed(const QString &argument);
// Completes a's value from the next argument when it did not come with "=" (i moves on
// to it). An error text when there is none or it is empty, else an empty text.
QString TakeValue(const QStringList &args, qsizetype &i, NamedArgument &a);

// Parses the arguments after the program name.
ParseResult ParseArguments(const QStringList &args);

QString UsageText(const QString &topic);

}  // namespace lumenra::cli
