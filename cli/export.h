#pragma once
// lumenra-cli export: a data item of the store back as an input file of its kind.
#include "cli/exitstatus.h"

#include <QStringList>

namespace lumenra::cli {

// The arguments after "export"; returns the exit status.
ExitStatus RunExport(const QStringList &args);

QString ExportUsageText();

}  // namespace lumenra::cli
