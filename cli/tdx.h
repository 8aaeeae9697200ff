#pragma once
// lumenra-cli tdx: the TDX (通达信) tools on the command line.
#include <QString>
#include <QStringList>

namespace lumenra::cli {

// Runs "tdx" with the arguments after it; returns the exit status (0 done, 1 failed,
// 2 usage error).
int RunTdx(const QStringList &args);

QString TdxUsageText();

}  // namespace lumenra::cli
