#pragma once
// The runs the main window starts: the check of the DZH root before anything is written,
// the import run behind "开始导入" (with Shift, its preview on a scratch copy first), the
// string pass alone, the import of the collection's record lines, and after a run the
// log's window on problems and the offer to keep a new root.
#include "store/dataitems.h"
#include "store/importrun.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;

namespace lumenra::app {

class ListTargets;
class OperationLog;
class Dialogs;
class TraceLog;
class WindowRunHost;

// What the runs read, write and call on the window.
struct RunnerControls {
    QLineEdit *rootBox = nullptr;            // 大智慧目录
    QPushButton *startButton = nullptr;      // 一键写入
    ListTargets *lists = nullptr;            // the three input lists
    WindowRunHost *host = nullptr;           // the run's log, bars and messages
    const OperationLog *logLines = nullptr;  // whether the last run had problems
    std::function<void()> openLogWindow;
    std::function<void()> closeWindow;
};

class ImportRunner {
public:
    // settingsFile: where a kept root is saved; dialogs: the messages and questions.
    ImportRunner(RunnerControls controls, QString settingsFile, Dialogs &dialogs, const TraceLog &trace);

    bool running() const { return running_; }
    const store::RunState &state() const { return state_; }

    // The whole run over the three lists; preview: its preview first (nothing is written
    // unless the user then chooses 导入).
    void start(bool preview);
    // The string-data pass alone.
    void runStringPass();
    // "导入大智慧": the record lines into the root in 大智慧目录, under the data name of
    // item, through the run of the start button.
    void importRecordLines(const QStringList &records, bool series, const store::DataItem *item);

private:
    // Before a run writes anything: the root box loses quotes and blanks, and a root that
    // is no DZH installation goes on only when the user says so. rootChecked tells
    // whether the root passed the check.
    bool confirmRoot(bool &rootChecked);
    // The run on a scratch copy, its summary in a question with 导入 and 取消; true for
    // 导入. Nothing is written to the store.
    bool previewAccepted(const store::RunLists &lists);
    // After a run: the log's window when something went wrong, then the offer to keep a
    // new root that took files.
    void afterRun(bool rootChecked, const QString &root);
    void offerToKeepRoot(const QString &root);
    // The root was checked for the run: it cannot be edited until the run ends.
    void setRunning(bool on);
    void traceTag(const QString &tag);

    RunnerControls c_;
    QString settingsFile_;
    Dialogs &dialogs_;
    const TraceLog &trace_;
    store::RunState state_;
    bool running_ = false;
    // Roots the user did not want kept this session: not asked about again.
    QSet<QString> declinedRoots_;
};

}  // namespace lumenra::app
