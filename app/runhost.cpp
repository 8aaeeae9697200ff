// The run host: the import run's progress bars, log lines and questions on the main window.
#include "app/runhost.h"

#include "app/widgets/progressbar.h"
#include "base/platform/datamanager.h"
#include "base/programfiles.h"
#include "base/wait.h"
#include "store/backup.h"
#include "store/logtexts.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>

namespace lumenra::app {

namespace {

// How the operation log shows a line of that kind.
LogLevel LevelOf(store::LogLineKind kind)
{
    switch (kind) {
    case store::LogLineKind::Warning:
        return LogLevel::Warning;
    case store::LogLineKind::Failure:
        return LogLevel::Failure;
    default:
        return LogLevel::Plain;
    }
}

}  // namespace

WindowRunHost::WindowRunHost(const RunControls &controls, MessageBoxes &messages, const TraceLog &trace)
    : c_(controls), messages_(messages), trace_(trace)
{
}

ProgressBar *WindowRunHost::bar(store::Bar which) const
{
    return which == store::Bar::File ? c_.fileBar : c_.overallBar;
}

void WindowRunHost::log(const QString &text)
{
    // The summary says when the run's log holds warnings or failures.
    const store::LogLineKind kind = store::KindOfLogLine(text);
    const QString line = kind == store::LogLineKind::Summary
                             ? text + ProblemsNote(c_.logLines->warnings(), c_.logLines->failures())
                             : text;
    c_.logLines->append(line, LevelOf(kind));
    // Rows as high as a line of the font and as wide as their text: the 62-pixel list
    // shows as many lines as fit, and scrolls sideways only for a line wider than
    // itself; the newest line is always in view.
    // A line cut at the list's right edge shows whole as its tool tip.
    auto *item = new QListWidgetItem(line);
    item->setToolTip(line);
    const QFontMetrics metrics(c_.log->font());
    item->setSizeHint(QSize(metrics.horizontalAdvance(line) + 4, metrics.height()));
    c_.log->addItem(item);
    // Laid out now, so that a scroll bar this line brings is there before scrolling.
    c_.log->doItemsLayout();
    c_.log->scrollToBottom();
}

void WindowRunHost::clearLog()
{
    c_.logLines->clear();
    c_.log->clear();
}

void WindowRunHost::setBarValue(store::Bar which, int value) { bar(which)->setValue(value); }
void WindowRunHost::setBarMax(store::Bar which, int max) { bar(which)->setMax(max); }
void WindowRunHost::setBarText(store::Bar which, const QString &text) { bar(which)->setText(text); }
int WindowRunHost::barValue(store::Bar which) const { return bar(which)->value(); }
int WindowRunHost::barMax(store::Bar which) const { return bar(which)->max(); }
void WindowRunHost::letEventsThrough()
{
    // The importers offer a pass of the event loop every 100th line; taking each one would
    // repaint the file bar 20,000 times for 2,000,000 lines, most of the run's time. Every
    // kEventIntervalMs is as responsive and costs a paint per interval.
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventIntervalMs)
        return;
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

void WindowRunHost::trace(const QString &line) { trace_.appendLine(line); }

QString WindowRunHost::dzhRoot() const { return c_.rootBox->text(); }

void WindowRunHost::seriesEntryStarting(int index, const QString &path)
{
    // The selection stays where the steps before the run left it (on the last entry).
    (void)index;
    if (c_.collectionReset)
        c_.collectionReset(path);
    c_.scratchList1->clear();
}

void WindowRunHost::pause(int milliseconds)
{
    // WaitMs fails only without an application, which a window always has.
    (void)WaitMs(milliseconds);
}

void WindowRunHost::closeDataManagerDialog() { platform::CloseDataManagerDialog(); }

int WindowRunHost::backupRunsKept() const
{
    const QString runLog = TraceLogFileName();
    const QString &path = trace_.path();
    const QString programDir = path.endsWith(runLog) ? path.chopped(runLog.size()) : QString();
    return store::BackupRunsFromSettings(programDir + SettingsFileName());
}

}  // namespace lumenra::app
