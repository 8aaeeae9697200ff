/*
 * Imports a rule's record lines into either a TDX or a DZH store and turns the outcome into an
 * exit status. The target is checked first, then the lines are converted to importer text, and
 * only then does either branch touch the store. The TDX branch goes through a temporary file and
 * does its own backup and run counts; the DZH branch hands the converted lines to the store's run
 * and reads back its state. Both report through a CliHost.
 */
#include "cli/collect_import.h"

#include "base/atomicfile.h"
#include "base/codec.h"
#include "base/fspath.h"
#include "base/logtime.h"
#include "base/numtext.h"
#include "base/programfiles.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "cli/clihost.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "cli/exitstatus.h"
#include "cli/undo.h"
#include "store/backup.h"
#include "store/importrun.h"
#include "store/roots.h"
#include "store/tdx/import.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace lumenra::cli {

namespace {

void Problem(const QString &text) { WriteLine(stderr, QStringLiteral("lumenra-cli collect: ") + text); }

}  // namespace

// A filled tdxRoot alone selects TDX, so it wins if both roots are set. An unsuitable root gives
// the usage status; the other refusals give the failure status.
int ImportRecordLines(const QStringList &records, bool series, const QString &name, const QString &dataNumber,
                      const CollectImport &target)
{
    const bool tdx = !target.tdxRoot.isEmpty();
    if (tdx && !series) {
        Problem(CliText::tr("--import-tdx takes series lines only (the rule gives string lines)"));
        return kExitFailed;
    }
    // A root that is no DZH installation is refused before the rule's lines go anywhere.
    const store::RootCheck check = tdx ? store::CheckTdxRoot(target.tdxRoot) : store::CheckDzhRoot(target.dzhRoot);
    if (!check.ok()) {
        Problem(tdx ? store::TdxRootProblem(check) : store::DzhRootProblem(check));
        return kExitUsage;
    }
    const CollectedInput in = InputOfRecordLines(records, series);
    for (const QString &s : in.skipped)
        WriteDataLine(stderr, QStringLiteral("lumenra-cli collect: ") + CliText::tr("skipped record line %1").arg(s));
    if (in.lines == 0) {
        Problem(CliText::tr("no record line to import"));
        return kExitFailed;
    }
    const QString traceLog = QDir(QCoreApplication::applicationDirPath()).filePath(TraceLogFileName());
    int status = kExitOk;
    if (tdx) {
        const double number = LeadingNumber(QStringView(dataNumber));
        // The range is tested before the rounding further down, so 0.6 is refused although it
        // would round to 1.
        if (number < 1 || number > 65535) {
            Problem(CliText::tr("no TDX data number (--data-number N): %1").arg(dataNumber));
            return kExitFailed;
        }
        // TDX's importer reads a file: the lines go to one named after the data item, in
        // a folder of this run's own.
        QTemporaryDir scratch;
        // The folder is removed when scratch goes out of scope, on the early returns too, so the
        // importer has to be done with the file within this block.
        if (!scratch.isValid()) {
            Problem(CliText::tr("no temporary folder: %1").arg(scratch.errorString()));
            return kExitFailed;
        }
        const QString file = scratch.path() + u'/' + name + QStringLiteral(".txt");
        if (const Status st = ReplaceFileAtomically(file, codec::Encode(in.text)); !st.ok()) {
            Problem(st.message());
            return kExitFailed;
        }
        CliHost host(check.root, traceLog, {});
        host.setQuiet(target.quiet);
        host.setJson(target.json);
        store::BackupRun backup(check.root, BackupsKept(target.backups));
        const store::ImportOutcome outcome =
            store::tdx::ImportSignalSeries(check.root, int(BankersRound(number)), name, file, host);
        backup.finish(!outcome.failed());
        // Reported before the restart notice is logged: with --json, lines logged after the last
        // file stay pending and go into the run's object.
        host.fileFinished({store::FileReport::Pass::Series, name, file, false, outcome});
        host.log(LogLine(QStringLiteral(" 通达信需重新启动才能读取新数据，请重新登录通达信。")));
        if (target.json) {
            // No run loop counts here, so the state of a one-file run is filled in by hand.
            store::RunState state;
            state.counter = 1;
            state.failed = outcome.failed() ? 1 : 0;
            state.empty = outcome.kind == store::ImportOutcome::Kind::NothingToImport ? 1 : 0;
            state.backupId = backup.id();
            WriteRunObject(check.root, store::RunResult::Finished, state, host.takePendingLog());
        }
        status = outcome.failed() || outcome.kind == store::ImportOutcome::Kind::NothingToImport ? kExitFailed : kExitOk;
    } else {
        CliHost host(check.root, traceLog, {});
        host.setBackupRunsKept(BackupsKept(target.backups));
        host.setQuiet(target.quiet);
        host.setJson(target.json);
        store::RunState state;
        // Starting from NothingToDo means that a result left unset counts as a failure below.
        store::RunResult result = store::RunResult::NothingToDo;
        // An error status returns before the run object is written, so --json then gets no such
        // object.
        if (const Status st = store::ImportCollectedInput(in, series, name, host, state, result); !st.ok()) {
            Problem(st.message());
            return kExitFailed;
        }
        if (target.json)
            WriteRunObject(check.root, result, state, host.takePendingLog());
        status = result != store::RunResult::Finished || state.failed > 0 || state.empty > 0 ? kExitFailed : kExitOk;
    }
    // With three record lines and one skipped, the other two are still imported, yet the command
    // fails.
    return in.skipped.isEmpty() ? status : kExitFailed;
}

}  // namespace lumenra::cli
