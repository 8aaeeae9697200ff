#pragma once
// The operation log 任务完成度 as data: the lines of the current run with their level
// (plain, warning, failure), kept apart from the list box that shows them, and copied
// to the trace log run.log as they come.
#include "base/result.h"

#include <QList>
#include <QString>

#include <functional>

namespace lumenra::app {

// run.log in the program directory: every line is a date-and-time stamp, a space and a
// text. The one writer of the file; it is a diagnostic aid, so a line that cannot be
// written is left out.
class TraceLog {
public:
    explicit TraceLog(QString path) : path_(std::move(path)) {}
    const QString &path() const { return path_; }
    // Recreates the file with one stamped line (at start-up).
    void restart(const QString &text) const;
    // Appends the line as it is (it carries its stamp).
    void appendLine(const QString &line) const;
    // Appends the text behind the current date and time.
    void appendStamped(const QString &text) const;

private:
    QString path_;
};

enum class LogLevel { Plain, Warning, Failure };

struct LogEntry {
    QString line;  // as shown: time of day, then the text
    LogLevel level = LogLevel::Plain;
};

// What the summary of a run adds when the log holds warnings or failures, such as
// "；记录中有警告2行、失败1行，双击操作记录可查看全部"; empty when it holds none.
QString ProblemsNote(qsizetype warnings, qsizetype failures);

class OperationLog {
public:
    explicit OperationLog(const TraceLog *trace = nullptr) : trace_(trace) {}

    void clear();
    // Adds the line with its level (the run host knows it from the line's words), and its
    // copy to run.log.
    void append(const QString &line, LogLevel level);

    const QList<LogEntry> &entries() const { return entries_; }
    qsizetype warnings() const { return warnings_; }
    qsizetype failures() const { return failures_; }
    bool hasProblems() const { return warnings_ > 0 || failures_ > 0; }

    // The lines (all of them, or only warnings and failures), each ended by a line break.
    QString text(bool problemsOnly = false, const QString &lineBreak = QStringLiteral("\n")) const;
    // Writes every line to a text file (code page 936, CR LF).
    [[nodiscard]] Status saveTo(const QString &path) const;

    // Told after every line added and after the log is cleared.
    std::function<void(const LogEntry &)> onAppended;
    std::function<void()> onCleared;

private:
    const TraceLog *trace_;
    QList<LogEntry> entries_;
    qsizetype warnings_ = 0;
    qsizetype failures_ = 0;
};

}  // namespace lumenra::app
