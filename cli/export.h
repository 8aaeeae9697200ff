#pragma once
// lumenra-cli export: a data item of the store back as an input file of its kind.
#include <QStringList>

namespace lumenra::cli {

// The arguments after "export"; returns the exit status.
int RunExport(const QStringList &args);

QString ExportUsageText();

}  // namespace lumenra::cli
