// lumenra-cli: imports text files into DZH's custom-data store, prints a store file,
// runs a collection rule, and the TDX, undo and export tools (the table in commands.cpp).
// Never reads standard input, so scheduled tasks cannot hang on it; only a start from
// Explorer, whose console closes with the program, waits for Enter before it ends.
#include "base/platform/console.h"
#include "base/platform/process.h"
#include "base/uilanguage.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

using namespace lumenra;
using cli::CliText;

// Reads standard input up to the end of a line (or its end).
void WaitForEnter()
{
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    // Line ends are written as they are (CR LF on Windows, see console.h).
    platform::SetStandardStreamsBinary();
    // A file-size limit makes a write fail with its error instead of ending the program.
    platform::IgnoreFileSizeLimitSignal();
    QCoreApplication app(argc, argv);
    (void)InstallTranslations(app, UiLocale());
    QStringList args = QCoreApplication::arguments().mid(1);
    // Started from Explorer, the console closes with the program: without arguments it
    // shows the help rather than a usage error, and either way the text stays until the
    // user presses Enter. This is the only time the program reads standard input.
    const bool ownConsole = platform::HasOwnConsole();
    if (ownConsole && args.isEmpty())
        args = {cli::opt::kHelp.toString()};
    const cli::ExitStatus status = cli::RunCommandLine(args);
    if (ownConsole) {
        std::fflush(stderr);
        cli::WriteLine(stdout, QString());
        cli::WriteLine(stdout, CliText::tr("Press Enter to exit."));
        std::fflush(stdout);
        WaitForEnter();
    }
    return cli::ExitCode(status);
}
