#pragma once
// Command-line parsing for lumenra-cli. Nothing here touches files.
#include <QString>
#include <QStringList>

namespace lumenra::cli {

enum class Command { Help, Import, Dump };

struct Options {
    Command command = Command::Help;
    QString helpTopic;  // "", "import" or "dump" for Command::Help
    // import
    QString root;
    QStringList series, strings, unrelated;  // input paths as given
    bool sync = false;
    // dump
    QString dumpFile;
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
