#pragma once
// lumenra-cli import: text files into the DZH store through the window's import run,
// with its preview (--dry-run), --json and --quiet.
#include "cli/exitstatus.h"

#include <QString>
#include <QStringList>

namespace lumenra::cli {

// The arguments after "import".
ExitStatus RunImport(const QStringList &args);

QString ImportUsageText();

}  // namespace lumenra::cli
