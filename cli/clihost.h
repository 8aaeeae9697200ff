#pragma once
// The command line's side of an import run: log lines to standard output, message-box
// texts to standard error, trace lines to run.log beside the program, and two progress
// ranges standing in for the window's bars.
#include "base/messages.h"
#include "base/progressrange.h"
#include "store/importrun.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <utility>

namespace lumenra::cli {

class StderrMessages : public MessageBoxes {
public:
    void show(MessageIcon icon, const QString &title, const QString &text) override;
};

class CliHost : public store::RunHost {
public:
    CliHost(QString root, QString traceLogPath, store::ImportOptions options);

    // ImportSink
    void log(const QString &line) override;
    void clearLog() override {}
    void setBarValue(store::Bar bar, int value) override;
    void setBarMax(store::Bar bar, int max) override;
    void setBarText(store::Bar bar, const QString &text) override;
    int barValue(store::Bar bar) const override;
    int barMax(store::Bar bar) const override;
    void letEventsThrough() override {}
    void trace(const QString &line) override;
    MessageBoxes &messages() override { return messages_; }

    // RunHost
    QString dzhRoot() const override { return root_; }
    void pause(int) override {}
    bool stopRequested() const override;
    void closeDataManagerDialog() override;
    store::ImportOptions importOptions() const override { return options_; }
    int backupRunsKept() const override { return backups_; }
    void setBackupRunsKept(int n) { backups_ = n; }
    // Only failure and warning lines and the summary go to standard output.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // A progress line on standard error, rewritten in place, once the run has taken two
    // seconds; given only when standard error is a terminal.
    void setProgressLine(bool on) { progress_ = on; }
    ~CliHost() override;
    // --json: log lines go to standard error, and standard output gets one JSON object
    // (UTF-8, one line) per file as the run finishes it; the run's object is the
    // caller's (pendingLog() holds the lines since the last file, such as the summary).
    void setJson(bool json) { json_ = json; }
    void fileFinished(const store::FileReport &report) override;
    QStringList takePendingLog() { return std::exchange(pending_, {}); }

    // Lets SIGINT/SIGTERM ask the run to stop after the file under way; a second
    // signal ends the program at once.
    static void InstallStopHandlers();

private:
    ProgressRange &range(store::Bar bar) { return bar == store::Bar::File ? file_ : overall_; }
    const ProgressRange &range(store::Bar bar) const { return bar == store::Bar::File ? file_ : overall_; }

    QString root_;
    QString traceLogPath_;
    store::ImportOptions options_;
    void showProgress();
    void clearProgress();

    int backups_ = 0;
    bool quiet_ = false;
    bool json_ = false;
    QStringList pending_;  // log lines since the last file (--json)
    bool progress_ = false;
    QElapsedTimer clock_;
    QElapsedTimer shown_;
    QString overallText_;
    qsizetype progressWidth_ = 0;  // characters of the progress line on screen (0: none)
    StderrMessages messages_;
    ProgressRange file_;
    ProgressRange overall_;
};

// The trace log beside the program (run.log), which every run of the command line appends to.
QString TraceLogPath();

// --json: the run's object after the files' ones (type "run", outcome, counts, the
// backup id and the store files it changed, the log lines since the last file).
void WriteRunObject(const QString &root, store::RunResult result, const store::RunState &state, const QStringList &log);

}  // namespace lumenra::cli
