#include "store/importrun.h"

#include "base/fspath.h"
#include "base/logtime.h"
#include "base/textfile.h"
#include "store/backup.h"
#include "store/listentry.h"
#include "store/logtexts.h"

#include <QElapsedTimer>

namespace lumenra::store {

namespace {

// A listed file that has gone: one log line, and it counts as processed.
bool ReportMissing(const QString &path, RunHost &host, RunState &state)
{
    if (FileExists(path))
        return false;
    host.log(LogLine(MissingFileText(path)));
    ++state.missing;
    return true;
}

using Importer = ImportOutcome (*)(const QString &, const QString &, const QString &, ImportSink &,
                                   const ImportOptions &);

void Count(const ImportOutcome &outcome, RunState &state)
{
    if (outcome.failed())
        ++state.failed;
    else if (outcome.kind == ImportOutcome::Kind::NothingToImport)
        ++state.empty;
}

// The string and unrelated passes: the bar is advanced after each file and shows how many are done.
// Returns false when the host asked the run to stop.
bool RunAfterPass(const QList<ListEntry> &entries, qsizetype total, Importer importer, FileReport::Pass pass,
                  RunHost &host, RunState &state)
{
    for (const ListEntry &entry : entries) {
        FileReport report{pass, entry.name, entry.path, true, {}};
        if (!ReportMissing(entry.path, host, state)) {
            report.missing = false;
            report.outcome = importer(host.dzhRoot(), entry.name, entry.path, host, host.importOptions());
            Count(report.outcome, state);
        }
        host.fileFinished(report);
        ++state.counter;
        if (total >= state.counter)
            host.setBarValue(Bar::Overall, state.counter);
        host.setBarText(Bar::Overall, CountText(state.counter, total));
        if (host.stopRequested())
            return false;
    }
    return true;
}

}  // namespace

void RunStringPass(const QList<ListEntry> &entries, qsizetype total, RunHost &host, RunState &state)
{
    BackupRun backup(host.dzhRoot(), host.backupRunsKept());
    const bool finished = RunAfterPass(entries, total, &字符串导入, FileReport::Pass::String, host, state);
    state.backupId = backup.id();
    backup.finish(finished);
}

namespace {

RunResult RunPasses(const RunLists &lists, qsizetype total, RunHost &host, RunState &state)
{
    host.setBarValue(Bar::Overall, 0);
    host.clearLog();
    host.closeDataManagerDialog();
    QElapsedTimer clock;
    clock.start();

    // Related series first: the bar text shows the file about to be imported.
    for (int i = 0; i < lists.series.size(); ++i) {
        // The data name comes from the file name here, not from the entry's name part.
        const QString &path = lists.series[i].path;
        host.seriesEntryStarting(i, path);
        host.setBarText(Bar::Overall, CountText(i + 1, total));
        FileReport report{FileReport::Pass::Series, BaseName(path), path, true, {}};
        if (!ReportMissing(path, host, state)) {
            report.missing = false;
            report.outcome = 序列导入(host.dzhRoot(), BaseName(path), path, host, host.importOptions());
            Count(report.outcome, state);
        }
        host.fileFinished(report);
        host.pause(10);
        ++state.counter;
        if (host.barValue(Bar::Overall) < host.barMax(Bar::Overall))
            host.setBarValue(Bar::Overall, host.barValue(Bar::Overall) + 1);
        if (host.stopRequested())
            return RunResult::Stopped;
    }

    // Then string data, then unrelated series.
    if (!RunAfterPass(lists.strings, total, &字符串导入, FileReport::Pass::String, host, state) ||
        !RunAfterPass(lists.unrelated, total, &无关序列导入, FileReport::Pass::Unrelated, host, state))
        return RunResult::Stopped;

    host.log(LogLine(RunSummaryText(state.counter, clock.elapsed(), state.failed, state.empty, state.missing)));
    return RunResult::Finished;
}

}  // namespace

RunResult RunImport(const RunLists &lists, RunHost &host, RunState &state)
{
    state = RunState{};
    const qsizetype total = lists.total();
    if (total == 0) {
        host.messages().show(MessageIcon::None, kNoticeTitle, QStringLiteral("没有数据可以更新"));
        return RunResult::NothingToDo;
    }
    // Every store file the run changes keeps its old version in the run's backup; the
    // root is the one the run begins with.
    BackupRun backup(host.dzhRoot(), host.backupRunsKept());
    const RunResult result = RunPasses(lists, total, host, state);
    state.backupId = backup.id();
    backup.finish(result == RunResult::Finished);
    return result;
}

}  // namespace lumenra::store
