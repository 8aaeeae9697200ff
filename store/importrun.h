#pragma once
// The run over all listed files: related series first, then string data, then
// unrelated series, with the overall progress and the summary line.
#include "store/importers.h"
#include "store/listentry.h"
#include "store/sink.h"

#include <QString>
#include <QList>

namespace lumenra::store {

// The files of the three lists, in list order: data name and path (store/listentry.h).
struct RunLists {
    QList<ListEntry> series;     // 文件列表
    QList<ListEntry> strings;    // 文件列表2
    QList<ListEntry> unrelated;  // 文件列表3
    qsizetype total() const { return series.size() + strings.size() + unrelated.size(); }
};

// One listed file once the run is done with it.
struct FileReport {
    enum class Pass { Series, String, Unrelated };
    Pass pass = Pass::Series;
    QString name;  // the data name it was imported under
    QString path;
    bool missing = false;   // the file did not exist (no import)
    ImportOutcome outcome;  // when not missing
};

// What the run needs beyond the sink; the window fills in its own steps.
class RunHost : public ImportSink {
public:
    // The DZH root directory as it stands when a file starts (the window's box text).
    virtual QString dzhRoot() const = 0;
    // Before each related-series entry (index into the list, its path): the window
    // selects the entry and resets its hidden scratch fields.
    virtual void seriesEntryStarting(int index, const QString &path)
    {
        (void)index;
        (void)path;
    }
    // The pause after each related-series file (10 ms); the window waits with WaitMs.
    virtual void pause(int milliseconds) { (void)milliseconds; }
    // Asks the run to stop after the file under way (the window is closing).
    virtual bool stopRequested() const { return false; }
    // Asks DZH's custom-data manager dialog to close before anything is written.
    virtual void closeDataManagerDialog() {}
    virtual ImportOptions importOptions() const { return {}; }
    // How many run backups to keep under the root (store/backup.h); 0: no backup.
    virtual int backupRunsKept() const { return 0; }
    // After each listed file (imported, failed or missing).
    virtual void fileFinished(const FileReport &report) { (void)report; }
};

// Counters that outlive one run: the run counter carries on into a lone string pass.
struct RunState {
    int counter = 0;   // entries processed, over all passes
    int failed = 0;    // files whose import failed
    int missing = 0;   // files that did not exist
    int empty = 0;     // files of which no record was stored (a warning names them)
    QString backupId;  // the run's backup ("" when it changed nothing or backups are off)
};

enum class RunResult { Finished, NothingToDo, Stopped };

// The whole run behind "开始导入". With all three lists empty it shows "没有数据可以更新"
// and returns NothingToDo without touching the log.
RunResult RunImport(const RunLists &lists, RunHost &host, RunState &state);

// The string-data pass alone, as the hidden button runs it: no log clearing, no summary.
void RunStringPass(const QList<ListEntry> &entries, qsizetype total, RunHost &host, RunState &state);

}  // namespace lumenra::store
