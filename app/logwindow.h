#pragma once
// The whole operation log of the run in a resizable window of its own: every line in
// full, warnings and failures coloured, a filter that shows only those, and the
// commands "复制全部" and "另存为…". It shows an OperationLog and follows it as lines
// come in.
#include "app/widgets/logmodel.h"

#include <QColor>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lumenra::app {

class Dialogs;

// The colour a line of the level is shown in (plain lines: the text colour).
QColor LevelColour(LogLevel level, const QColor &plain);

// "复制全部": every line of the log to the clipboard.
void CopyLogToClipboard(const OperationLog &log);
// "另存为…": asks for a file (starting at suggested) and writes the log there; a failed
// write is reported in a message box.
void SaveLogAs(const OperationLog &log, Dialogs &dialogs, const QString &suggested);

// The controls of the window, for its owner and its tests.
struct LogWindowControls {
    QPlainTextEdit *lines = nullptr;
    QCheckBox *problemsOnly = nullptr;  // "只看警告和失败"
    QPushButton *copyAll = nullptr;     // "复制全部"
    QPushButton *saveAs = nullptr;      // "另存为…"
    QLabel *counts = nullptr;           // lines, warnings and failures
};

class LogWindow : public QWidget {
    Q_OBJECT

public:
    // suggestedFile: where "另存为…" starts.
    LogWindow(const OperationLog &log, Dialogs &dialogs, const QString &suggestedFile, QWidget *parent = nullptr);

    const LogWindowControls &controls() const { return c_; }
    bool problemsOnly() const;
    void setProblemsOnly(bool on);

    // Shows the log afresh (after it was cleared, or the filter changed).
    void reload();
    // Adds one line that has just come into the log.
    void lineAdded(const LogEntry &entry);

    // Sized for the screen of anchor and placed over its middle, then shown and raised.
    void showOver(const QWidget &anchor);

private:
    void addLine(const LogEntry &entry);
    void showCounts();

    const OperationLog &log_;
    Dialogs &dialogs_;
    QString suggestedFile_;
    LogWindowControls c_;
    bool placed_ = false;
};

}  // namespace lumenra::app
