#pragma once
// lumenra-cli tdx: the TDX (通达信) tools on the command line.
#include "cli/exitstatus.h"

#include <QString>
#include <QStringList>

namespace lumenra::cli {

// Runs "tdx" with the arguments after it.
ExitStatus RunTdx(const QStringList &args);

QString TdxUsageText();

// The log text after signal files were written: TDX reads them only at start-up.
QString TdxRestartText();

}  // namespace lumenra::cli
