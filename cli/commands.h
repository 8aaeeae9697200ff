#pragma once
// The commands of lumenra-cli as one table: each entry's name, its line in the overview,
// its usage text and its handler. "help", "--help", "help TOPIC", the list of topics and
// the unknown-command message all come from the table. To add a command, write its
// handler and usage text in a file of its own and add a row to Commands().
#include "cli/exitstatus.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace lumenra::cli {

struct Command {
    QStringView name;
    std::vector<QStringView> aliases;            // other words that start it ("--help" for help)
    QString (*summary)();                        // its line in the overview
    QString (*usage)();                          // its help topic; null: none of its own
    ExitStatus (*run)(const QStringList &args);  // the arguments after the command word
    bool startsGroup = false;                    // the overview puts a blank line before it
    bool usageInOverview = false;                // the overview ends with its usage text
};

// Every command, in the order of the overview.
const std::vector<Command> &Commands();

// The command that word starts, or null.
const Command *FindCommand(QStringView word);

// The text of "lumenra-cli help": the command list and the usage of the main commands.
QString OverviewText();

// Runs the command line (the arguments after the program name).
ExitStatus RunCommandLine(const QStringList &args);

}  // namespace lumenra::cli
