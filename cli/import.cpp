// lumenra-cli import: parses its options, checks the root, and runs the import (or its
// preview) with the command line's run host.
#include "cli/import.h"

#include "base/platform/console.h"
#include "base/programfiles.h"
#include "cli/clihost.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/undo.h"
#include "store/importrun.h"
#include "store/listentry.h"
#include "store/preview.h"
#include "store/roots.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <vector>

namespace lumenra::cli {

namespace {

// Turns the words after "import" into one run of the store's import and the run's outcome into an
// exit status. RunImport fills an ImportArgs through the option parser, answers help and usage
// errors, and hands the struct to Import. Import checks the root before it builds the file lists,
// the import options and the host the run reports to. Control then goes either to Preview, which
// runs the same import against a scratch root and prints what would change, or straight to the
// store's import. Both paths read the same three failure counters from the run state.
struct ImportArgs {
    QString root;
    QStringList series, strings, unrelated;  // input paths as given
    bool sync = false;
    bool createStore = false;  // --create-store: import into a root without USERDATA
    // The parser accepts only 1 and above, so 0 can come only from this default, never from the
    // command line.
    int workers = 0;           // 0: one per core
    // The parser accepts 0 and above, so -1 stays distinct from a typed 0: "--backups 0" asks for
    // no backups, while leaving the option out passes -1 to BackupsKept.
    int backups = -1;          // --backups N: run backups kept (0: none); -1: the settings file's
    bool quiet = false;        // only failure and warning lines and the summary
    bool json = false;         // JSON objects per file and for the run on standard output
    bool dryRun = false;       // the import on a scratch copy, then what it would change
};

// Paths go to the run as they are: "|" is legal in file names outside Windows.
QList<store::ListEntry> Entries(const QStringList &paths)
{
    QList<store::ListEntry> entries;
    entries.reserve(paths.size());
    // One entry per path, with order and duplicates kept: a file given twice becomes two entries.
    for (const QString &p : paths)
        entries.append(store::ListEntry::ForFile(p));
    return entries;
}

ExitStatus Preview(const ImportArgs &o, const QString &root, const store::RunLists &lists,
                   const store::ImportOptions &importOptions, const QString &traceLog)
{
    // Declared outside the callback because its failure counters are read after PreviewImport has
    // returned.
    store::RunState state;
    const std::vector<store::PreviewItem> items = store::PreviewItemsOf(lists);
    // Starts as NothingToDo, so a preview that leaves it untouched ends in the usage branch below
    // and not as a success.
    store::RunResult result = store::RunResult::NothingToDo;
    const std::vector<store::PreviewItem> preview = store::PreviewImport(
        root, items,
        [&](const QString &scratchRoot) {
            // The host gets the scratch root handed to the callback. Passing root here would tie
            // the host of a dry run to the real store.
            CliHost scratchHost(scratchRoot, traceLog, importOptions);
            scratchHost.setQuiet(o.quiet);
            return store::RunImport(lists, scratchHost, state);
        },
        result);
    // An empty preview means a missing scratch copy only when there were items to preview. With no
    // items it is the natural answer, and the checks of result below decide.
    if (preview.empty() && !items.empty()) {
        WriteProblem({}, CliText::tr("no scratch copy for the preview"));
        return ExitStatus::Failed;
    }
    for (const store::PreviewItem &i : preview)
        WriteDataLine(stdout, store::PreviewLine(i));
    if (result == store::RunResult::NothingToDo) {
        WriteLine(stderr, ImportUsageText());
        return ExitStatus::Usage;
    }
    // The same counters as at the end of Import, so a dry run answers with the import's exit
    // status: five files of which one is missing give state.missing = 1 and Failed. A stopped run
    // fails here too, even with all three counters at 0.
    return result != store::RunResult::Finished || state.failed > 0 || state.missing > 0 || state.empty > 0
               ? ExitStatus::Failed
               : ExitStatus::Ok;
}

// Everything after the root check uses check.root, not o.root as typed, so the host, the preview
// and the JSON object all refer to the same folder.
ExitStatus Import(const ImportArgs &o)
{
    // A root that is no DZH installation (mistyped, or USERDATA\SelfData pasted) is
    // refused before anything is written, unless the user asks for a new store there.
    const store::RootCheck check = store::CheckDzhRoot(o.root);
    // With no input file the root is not refused here. The run goes on to report that there is
    // nothing to do, and the user gets the usage text instead of a complaint about the folder.
    const bool anyFile = !o.series.isEmpty() || !o.strings.isEmpty() || !o.unrelated.isEmpty();
    if (anyFile && !check.ok() && !o.createStore) {
        WriteProblem({}, store::DzhRootProblem(check));
        WriteProblem({}, CliText::tr("--create-store imports there all the same"));
        return ExitStatus::Usage;
    }
    store::RunLists lists;
    // The three options fill three lists, so the way the kinds were mixed on the command line is
    // lost here. Only the order within one kind remains.
    lists.series = Entries(o.series);
    lists.strings = Entries(o.strings);
    lists.unrelated = Entries(o.unrelated);

    store::ImportOptions importOptions;
    importOptions.sync = o.sync ? SyncMode::Flush : SyncMode::None;
    importOptions.workers = o.workers;
    const QString traceLog = TraceLogPath();
    CliHost host(check.root, traceLog, importOptions);
    host.setBackupRunsKept(BackupsKept(o.backups));
    host.setQuiet(o.quiet);
    host.setJson(o.json);
    // Needs both conditions: a scheduled task whose standard error goes to a file gets no progress
    // line, even without --quiet.
    host.setProgressLine(!o.quiet && platform::IsTerminal(stderr));
    // Installed before the paths part, so that a stop request is caught during a preview as well
    // as during a real import.
    CliHost::InstallStopHandlers();

    // Preview builds its own host for the scratch root; the one set up above serves the real run.
    if (o.dryRun)
        return Preview(o, check.root, lists, importOptions, traceLog);
    store::RunState state;
    const store::RunResult result = store::RunImport(lists, host, state);
    // Comes before the switch so that a stopped run and one with nothing to do get their run
    // object too. The pending log is taken only now, when the run can add no more to it.
    if (o.json)
        WriteRunObject(check.root, result, state, host.takePendingLog());
    switch (result) {
    case store::RunResult::NothingToDo:
        // The run has shown "没有数据可以更新" on standard error already.
        WriteLine(stderr, ImportUsageText());
        return ExitStatus::Usage;
    // Fails whatever the counters say: three of ten files imported without trouble leave them all
    // at 0, which would otherwise end as Ok.
    case store::RunResult::Stopped:
        WriteProblem({}, CliText::tr("stopped before all files were imported"));
        return ExitStatus::Failed;
    case store::RunResult::Finished:
        break;
    }
    // A file from which no record was stored fails the command too, so that a scheduled
    // task learns of it.
    return state.failed > 0 || state.missing > 0 || state.empty > 0 ? ExitStatus::Failed : ExitStatus::Ok;
}

}  // namespace

ExitStatus RunImport(const QStringList &args)
{
    ImportArgs a;
    // The options hold references into a, so the parser writes the struct directly. After an error
    // it may be half filled, which is why it is not used until the help and error checks have
    // passed.
    const ParsedOptions parsed = ParseOptions(
        args,
        {ValueOption(opt::kRoot, a.root), ListOption(opt::kSeries, a.series), ListOption(opt::kString, a.strings),
         ListOption(opt::kUnrelated, a.unrelated), FlagOption(opt::kSync, a.sync), FlagOption(opt::kQuiet, a.quiet),
         FlagOption(opt::kJson, a.json), FlagOption(opt::kDryRun, a.dryRun),
         FlagOption(opt::kCreateStore, a.createStore), WholeNumberOption(opt::kWorkers, 1, a.workers),
         WholeNumberOption(opt::kBackups, 0, a.backups)},
        {{}, CliText::tr("unexpected argument: %1 (input files go after --series, --string or --unrelated)")});
    if (parsed.help)
        return PrintUsage(ImportUsageText());
    if (!parsed.error.isEmpty())
        return UsageError({}, parsed.error, ImportUsageText());
    // The parser already refuses "--root=" with its own error, so an empty root here means that
    // the option was not given.
    if (a.root.isEmpty())
        return UsageError({}, CliText::tr("missing --root DIR (the DZH installation directory)"), ImportUsageText());
    return Import(a);
}

QString ImportUsageText()
{
    // Two separately translated strings joined into one text, so an edit to one leaves the
    // translation of the other valid.
    return CliText::tr(
               "usage: lumenra-cli import --root DIR [--series FILE]... [--string FILE]... [--unrelated FILE]... "
               "[--sync]\n"
               "                         [--workers N] [--create-store]\n"
               "\n"
               "Imports tab-separated text files into the DZH custom-data store under DIR\\USERDATA\\SelfData.\n"
               "Each file is imported under its base name (the file name up to its first \".\").\n"
               "Related series go first, then string data, then unrelated series, whatever the option order.\n"
               "\n"
               "  --root DIR         the DZH installation directory\n"
               "  --series FILE      related series:   code TAB date TAB value   -> {name}\\{market}{digits}.Dat\n"
               "  --string FILE      string data:      code TAB text             -> {name}.str\n"
               "  --unrelated FILE   unrelated series: date TAB value            -> {name}.oth\n"
               "  --sync             force every store file to disk before it replaces the old one\n"
               "  --workers N        use at most N threads (default: one per core)\n"
               "  --create-store     import even when DIR holds no USERDATA folder (a new store is made there)\n"
               "\n"
               "Lines that cannot be read (a code without market letters, a value that is no number, ...) are\n"
               "skipped and named in the log. Files may be code page 936, UTF-8 or UTF-16, with CR LF, LF or CR\n"
               "line ends, tab- or comma-separated.\n"
               "The operation log goes to standard output, messages to standard error.\n"
               "Exit status: 0 every file imported, 1 some file failed, was missing or stored no record,\n"
               "2 usage error or DIR is no DZH installation.\n") +
           CliText::tr(
               "\n"
               "Run backups, output and preview (lumenra-cli help undo):\n"
               "  --backups N        keep the backups of the last N runs (0: make none; default: [备份] 保留次数\n"
               "                     of Lumenra_setup.ini beside the program, else 10)\n"
               "  --quiet            print only failure and warning lines and the summary\n"
               "  --json             standard output gets one JSON object (UTF-8, one line) per file: type \"file\",\n"
               "                     name, kind, path, outcome (imported, nothing, failed, missing), new,\n"
               "                     replaced, filesWritten, skipped, firstSkipped {line, reason, text}, log; then "
               "one\n"
               "                     for the run: type \"run\", outcome, files, failed, missing, empty, backup (the\n"
               "                     run's backup id or null), written (the store files changed), log; the\n"
               "                     log lines go to standard error\n"
               "  --dry-run          write nothing: run the import on a scratch copy of the data items it\n"
               "                     touches, print its log lines, then per data name a line \"preview NAME\n"
               "                     (kind): N file(s) created, N changed; N record(s) added, N replaced,\n"
               "                     N unchanged[, N dropped]; first date - last date\"; exit status as the import's\n"
               "When standard error is a terminal, a run that takes over two seconds shows its progress there.\n");
}

}  // namespace lumenra::cli
