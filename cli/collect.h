#pragma once
// lumenra-cli collect: runs the collection of a rule file and prints its record lines or
// source text, or imports the record lines at once.
#include "cli/exitstatus.h"

#include <QString>
#include <QStringList>

namespace lumenra::cli {

// The arguments after "collect". Exit status: Ok collected, Failed the rule file, a fetch
// or the record lines failed, Usage a wrong command line.
ExitStatus RunCollect(const QStringList &args);

QString CollectUsageText();

}  // namespace lumenra::cli
