// lumenra-cli: imports text files into DZH's custom-data store, prints a store file, or
// runs a collection rule.
// Never reads standard input, so scheduled tasks cannot hang on it; only a start from
// Explorer, whose console closes with the program, waits for Enter before it ends.
#include "base/fspath.h"
#include "base/platform/console.h"
#include "base/platform/process.h"
#include "base/programfiles.h"
#include "base/uilanguage.h"
#include "cli/clihost.h"
#include "cli/clitext.h"
#include "cli/collect.h"
#include "cli/console.h"
#include "cli/dump.h"
#include "cli/exitstatus.h"
#include "cli/export.h"
#include "cli/options.h"
#include "store/preview.h"
#include "cli/tdx.h"
#include "cli/undo.h"
#include "store/backup.h"
#include "store/importrun.h"
#include "store/listentry.h"
#include "store/roots.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

using namespace lumenra;
using cli::CliText;

using cli::kExitFailed;
using cli::kExitOk;
using cli::kExitUsage;

int UsageError(const QString &error, const QString &topic)
{
    cli::WriteLine(stderr, QStringLiteral("lumenra-cli: ") + error);
    cli::WriteLine(stderr, cli::UsageText(topic));
    return kExitUsage;
}

// Paths go to the run as they are: "|" is legal in file names outside Windows.
QList<store::ListEntry> Entries(const QStringList &paths)
{
    QList<store::ListEntry> entries;
    entries.reserve(paths.size());
    for (const QString &p : paths)
        entries.append(store::ListEntry::ForFile(p));
    return entries;
}

int RunImportCommand(const cli::Options &o)
{
    // A root that is no DZH installation (mistyped, or USERDATA\SelfData pasted) is
    // refused before anything is written, unless the user asks for a new store there.
    const store::RootCheck check = store::CheckDzhRoot(o.root);
    const bool anyFile = !o.series.isEmpty() || !o.strings.isEmpty() || !o.unrelated.isEmpty();
    if (anyFile && !check.ok() && !o.createStore) {
        cli::WriteLine(stderr, QStringLiteral("lumenra-cli: ") + store::DzhRootProblem(check));
        cli::WriteLine(stderr, QStringLiteral("lumenra-cli: ") + CliText::tr("--create-store imports there all the same"));
        return kExitUsage;
    }
    store::RunLists lists;
    lists.series = Entries(o.series);
    lists.strings = Entries(o.strings);
    lists.unrelated = Entries(o.unrelated);

    store::ImportOptions importOptions;
    importOptions.sync = o.sync ? SyncMode::Flush : SyncMode::None;
    importOptions.workers = o.workers;
    const QString traceLog = QDir(QCoreApplication::applicationDirPath()).filePath(TraceLogFileName());
    cli::CliHost host(check.root, traceLog, importOptions);
    host.setBackupRunsKept(cli::BackupsKept(o.backups));
    host.setQuiet(o.quiet);
    host.setJson(o.json);
    host.setProgressLine(!o.quiet && platform::IsTerminal(stderr));
    cli::CliHost::InstallStopHandlers();

    store::RunState state;
    if (o.dryRun) {
        const std::vector<store::PreviewItem> items = store::PreviewItemsOf(lists);
        store::RunResult result = store::RunResult::NothingToDo;
        const std::vector<store::PreviewItem> preview = store::PreviewImport(
            check.root, items,
            [&](const QString &scratchRoot) {
                cli::CliHost scratchHost(scratchRoot, traceLog, importOptions);
                scratchHost.setQuiet(o.quiet);
                return store::RunImport(lists, scratchHost, state);
            },
            result);
        if (preview.empty() && !items.empty()) {
            cli::WriteLine(stderr, QStringLiteral("lumenra-cli: ") + CliText::tr("no scratch copy for the preview"));
            return kExitFailed;
        }
        for (const store::PreviewItem &i : preview)
            cli::WriteDataLine(stdout, store::PreviewLine(i));
        if (result == store::RunResult::NothingToDo) {
            cli::WriteLine(stderr, cli::UsageText(QStringLiteral("import")));
            return kExitUsage;
        }
        return result != store::RunResult::Finished || state.failed > 0 || state.missing > 0 || state.empty > 0
                   ? kExitFailed
                   : kExitOk;
    }
    const store::RunResult result = store::RunImport(lists, host, state);
    if (o.json)
        cli::WriteRunObject(check.root, result, state, host.takePendingLog());
    switch (result) {
    case store::RunResult::NothingToDo:
        // The run has shown "没有数据可以更新" on standard error already.
        cli::WriteLine(stderr, cli::UsageText(QStringLiteral("import")));
        return kExitUsage;
    case store::RunResult::Stopped:
        cli::WriteLine(stderr, QStringLiteral("lumenra-cli: ") + CliText::tr("stopped before all files were imported"));
        return kExitFailed;
    case store::RunResult::Finished:
        break;
    }
    // A file from which no record was stored fails the command too, so that a scheduled
    // task learns of it.
    return state.failed > 0 || state.missing > 0 || state.empty > 0 ? kExitFailed : kExitOk;
}

int RunDumpCommand(const cli::Options &o)
{
    const Result<QByteArray> dump = cli::DumpStoreFile(o.dumpFile);
    if (!dump.ok()) {
        cli::WriteLine(stderr, QStringLiteral("lumenra-cli ") + dump.status.message());
        // A file that is not there is a failure of the call; anything else is no store file.
        return dump.status.IsNotFound() ? kExitFailed : kExitUsage;
    }
    cli::WriteRaw(stdout, dump.value);
    std::fflush(stdout);
    return kExitOk;
}

int Run(const QStringList &args)
{
    if (!args.isEmpty() && (args.first() == u"--version" || args.first() == u"version")) {
        cli::WriteLine(stdout, QStringLiteral("lumenra-cli %1 (Qt %2)").arg(QStringLiteral(LUMENRA_VERSION), QString::fromLatin1(qVersion())));
        return kExitOk;
    }
    if (!args.isEmpty() && args.first() == u"tdx")
        return cli::RunTdx(args.mid(1));
    if (args.size() >= 2 && args.first() == u"help" && args.at(1) == u"tdx")
        return cli::RunTdx({QStringLiteral("--help")});
    if (!args.isEmpty() && args.first() == u"export")
        return cli::RunExport(args.mid(1));
    if (args.size() >= 2 && args.first() == u"help" && args.at(1) == u"export")
        return cli::RunExport({QStringLiteral("--help")});
    if (!args.isEmpty() && args.first() == u"undo")
        return cli::RunUndo(args.mid(1));
    if (args.size() >= 2 && args.first() == u"help" && args.at(1) == u"undo")
        return cli::RunUndo({QStringLiteral("--help")});
    const cli::ParseResult parsed = cli::ParseArguments(args);
    if (!parsed.ok())
        return UsageError(parsed.error, parsed.usageTopic);

    const cli::Options &o = parsed.options;
    switch (o.command) {
    case cli::Command::Help:
        cli::WriteRaw(stdout, cli::ConsoleLines(cli::UsageText(o.helpTopic)));
        std::fflush(stdout);
        return kExitOk;
    case cli::Command::Import:
        return RunImportCommand(o);
    case cli::Command::Dump:
        return RunDumpCommand(o);
    case cli::Command::Collect:
        return cli::RunCollectCommand(o);
    }
    return kExitUsage;
}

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
        args = {QStringLiteral("--help")};
    const int status = Run(args);
    if (ownConsole) {
        std::fflush(stderr);
        cli::WriteLine(stdout, QString());
        cli::WriteLine(stdout, CliText::tr("Press Enter to exit."));
        std::fflush(stdout);
        WaitForEnter();
    }
    return status;
}
