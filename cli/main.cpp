// lumenra-cli: imports text files into DZH's custom-data store, or prints a store file.
// Never reads standard input, so scheduled tasks cannot hang on it.
#include "base/fspath.h"
#include "cli/clihost.h"
#include "cli/console.h"
#include "cli/dump.h"
#include "cli/options.h"
#include "store/importrun.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

using namespace lumenra;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int UsageError(const QString &error, const QString &topic)
{
    cli::WriteLine(stderr, QStringLiteral("lumenra-cli: ") + error);
    cli::WriteLine(stderr, cli::UsageText(topic));
    return kExitUsage;
}

QStringList Entries(const QStringList &paths)
{
    QStringList entries;
    entries.reserve(paths.size());
    for (const QString &p : paths)
        entries.append(BaseName(p) + u'|' + p);
    return entries;
}

int RunImportCommand(const cli::Options &o)
{
    store::RunLists lists;
    lists.series = Entries(o.series);
    lists.strings = Entries(o.strings);
    lists.unrelated = Entries(o.unrelated);

    store::ImportOptions importOptions;
    importOptions.sync = o.sync ? SyncMode::Flush : SyncMode::None;
    const QString traceLog = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("run.log"));
    cli::CliHost host(o.root, traceLog, importOptions);
    cli::CliHost::InstallStopHandlers();

    store::RunState state;
    const store::RunResult result = store::RunImport(lists, host, state);
    switch (result) {
    case store::RunResult::NothingToDo:
        // The run has shown "没有数据可以更新" on standard error already.
        cli::WriteLine(stderr, cli::UsageText(QStringLiteral("import")));
        return kExitUsage;
    case store::RunResult::Stopped:
        cli::WriteLine(stderr, QStringLiteral("lumenra-cli: stopped before all files were imported"));
        return kExitFailed;
    case store::RunResult::Finished:
        break;
    }
    return state.failed > 0 || state.missing > 0 ? kExitFailed : kExitOk;
}

int RunDumpCommand(const cli::Options &o)
{
    const Result<QByteArray> dump = cli::DumpStoreFile(o.dumpFile);
    if (!dump.ok()) {
        cli::WriteLine(stderr, QStringLiteral("lumenra-cli dump: ") + dump.status.message());
        return kExitUsage;
    }
    cli::WriteRaw(stdout, dump.value);
    std::fflush(stdout);
    return kExitOk;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const cli::ParseResult parsed = cli::ParseArguments(QCoreApplication::arguments().mid(1));
    if (!parsed.ok())
        return UsageError(parsed.error, parsed.usageTopic);

    const cli::Options &o = parsed.options;
    switch (o.command) {
    case cli::Command::Help:
        cli::WriteRaw(stdout, cli::ConsoleBytes(cli::UsageText(o.helpTopic)));
        std::fflush(stdout);
        return kExitOk;
    case cli::Command::Import:
        return RunImportCommand(o);
    case cli::Command::Dump:
        return RunDumpCommand(o);
    }
    return kExitUsage;
}
