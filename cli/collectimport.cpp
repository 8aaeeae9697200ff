// collect --import-dzh / --import-tdx: a rule's record lines through the importers of
// import and tdx import.
#include "cli/collectimport.h"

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
#include "cli/tdx.h"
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

void Problem(const QString &text) { WriteProblem(u"collect", text); }

// The series lines into TDX's signal files of dataNumber, as tdx import puts a file.
ExitStatus ImportIntoTdx(const CollectedInput &in, const QString &root, const QString &name, const QString &dataNumber,
                         const CollectImport &target)
{
    const double number = LeadingNumber(QStringView(dataNumber));
    if (number < 1 || number > 65535) {
        Problem(CliText::tr("no TDX data number (--data-number N): %1").arg(dataNumber));
        return ExitStatus::Failed;
    }
    // TDX's importer reads a file: the lines go to one named after the data item, in
    // a folder of this run's own.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        Problem(CliText::tr("no temporary folder: %1").arg(scratch.errorString()));
        return ExitStatus::Failed;
    }
    const QString file = scratch.path() + u'/' + name + QStringLiteral(".txt");
    if (const Status st = ReplaceFileAtomically(file, codec::Encode(in.text)); !st.ok()) {
        WriteProblem(u"collect", st);
        return ExitStatus::Failed;
    }
    CliHost host(root, TraceLogPath(), {});
    host.setQuiet(target.quiet);
    host.setJson(target.json);
    store::BackupRun backup(root, BackupsKept(target.backups));
    const store::ImportOutcome outcome =
        store::tdx::ImportSignalSeries(root, int(BankersRound(number)), name, file, host);
    backup.finish(!outcome.failed());
    host.fileFinished({store::FileReport::Pass::Series, name, file, false, outcome});
    host.log(LogLine(TdxRestartText()));
    const bool nothing = outcome.kind == store::ImportOutcome::Kind::NothingToImport;
    if (target.json) {
        store::RunState state;
        state.counter = 1;
        state.failed = outcome.failed() ? 1 : 0;
        state.empty = nothing ? 1 : 0;
        state.backupId = backup.id();
        WriteRunObject(root, store::RunResult::Finished, state, host.takePendingLog());
    }
    return outcome.failed() || nothing ? ExitStatus::Failed : ExitStatus::Ok;
}

// The lines into the DZH store, as import puts an input file of their kind.
ExitStatus ImportIntoDzh(const CollectedInput &in, bool series, const QString &root, const QString &name,
                         const CollectImport &target)
{
    CliHost host(root, TraceLogPath(), {});
    host.setBackupRunsKept(BackupsKept(target.backups));
    host.setQuiet(target.quiet);
    host.setJson(target.json);
    store::RunState state;
    store::RunResult result = store::RunResult::NothingToDo;
    if (const Status st = store::ImportCollectedInput(in, series, name, host, state, result); !st.ok()) {
        WriteProblem(u"collect", st);
        return ExitStatus::Failed;
    }
    if (target.json)
        WriteRunObject(root, result, state, host.takePendingLog());
    return result != store::RunResult::Finished || state.failed > 0 || state.empty > 0 ? ExitStatus::Failed
                                                                                       : ExitStatus::Ok;
}

}  // namespace

ExitStatus ImportRecordLines(const QStringList &records, bool series, const QString &name, const QString &dataNumber,
                             const CollectImport &target)
{
    const bool tdx = !target.tdxRoot.isEmpty();
    if (tdx && !series) {
        Problem(CliText::tr("--import-tdx takes series lines only (the rule gives string lines)"));
        return ExitStatus::Failed;
    }
    // A root that is no DZH installation is refused before the rule's lines go anywhere.
    const store::RootCheck check = tdx ? store::CheckTdxRoot(target.tdxRoot) : store::CheckDzhRoot(target.dzhRoot);
    if (!check.ok()) {
        Problem(tdx ? store::TdxRootProblem(check) : store::DzhRootProblem(check));
        return ExitStatus::Usage;
    }
    const CollectedInput in = InputOfRecordLines(records, series);
    for (const QString &s : in.skipped)
        WriteDataProblem(u"collect", CliText::tr("skipped record line %1").arg(s));
    if (in.lines == 0) {
        Problem(CliText::tr("no record line to import"));
        return ExitStatus::Failed;
    }
    const ExitStatus status = tdx ? ImportIntoTdx(in, check.root, name, dataNumber, target)
                                  : ImportIntoDzh(in, series, check.root, name, target);
    // A record line that could not be imported (named above) fails the command.
    return in.skipped.isEmpty() ? status : ExitStatus::Failed;
}

}  // namespace lumenra::cli
