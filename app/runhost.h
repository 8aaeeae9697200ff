#pragma once
// The run host of the window: connects the import run behind "开始导入" to Form1's
// controls. Log lines go to the operation log (its lines in an OperationLog, shown in
// the list box 任务完成度), the two bars are the ProgressBar
// controls, events are let through so the window repaints and stays responsive.
#include "app/widgets/logmodel.h"
#include "base/messages.h"
#include "store/importrun.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

class QLineEdit;
class QListWidget;

namespace lumenra::app {

class ProgressBar;

// The controls the run reads and writes.
struct RunControls {
    QListWidget *log = nullptr;           // 任务完成度
    OperationLog *logLines = nullptr;     // what 任务完成度 shows
    ProgressBar *fileBar = nullptr;       // ProgressBar1
    ProgressBar *overallBar = nullptr;    // ProgressBar2
    QLineEdit *rootBox = nullptr;         // 大智慧目录
    QListWidget *scratchList1 = nullptr;  // List1
    // Resets the collection side for the related-series file at path: the sequence-test
    // result (测试结果), the working source, the data source (Text3) and the record list
    // (List2) live in the collection engine, not in these controls.
    std::function<void(const QString &path)> collectionReset;
};

class WindowRunHost : public store::RunHost {
public:
    WindowRunHost(const RunControls &controls, MessageBoxes &messages, const TraceLog &trace);

    // Set when the window is asked to close during a run: the run stops after the file
    // under way.
    bool closeRequested = false;

    void log(const QString &line) override;
    void clearLog() override;
    void setBarValue(store::Bar which, int value) override;
    void setBarMax(store::Bar which, int max) override;
    void setBarText(store::Bar which, const QString &text) override;
    int barValue(store::Bar which) const override;
    int barMax(store::Bar which) const override;
    void letEventsThrough() override;
    void trace(const QString &line) override;
    MessageBoxes &messages() override { return messages_; }
    QString dzhRoot() const override;
    void seriesEntryStarting(int index, const QString &path) override;
    void pause(int milliseconds) override;
    bool stopRequested() const override { return closeRequested; }
    void closeDataManagerDialog() override;
    // [备份] 保留次数 of the settings file beside run.log (10 when it is not set).
    int backupRunsKept() const override;

private:
    ProgressBar *bar(store::Bar which) const;

    RunControls c_;
    MessageBoxes &messages_;
    const TraceLog &trace_;
    // Events go through at most this often during a run (see letEventsThrough).
    static constexpr qint64 kEventIntervalMs = 10;
    QElapsedTimer sinceEvents_;
};

}  // namespace lumenra::app
