#pragma once
// What an importer and the import run report to: the operation log, the two progress
// bars, the trace log, message boxes, and the points where pending events may run.
// The window and the command line each implement it.
#include "base/messages.h"

#include <QString>

namespace lumenra::store {

enum class Bar { File, Overall };  // ProgressBar1 (the file being imported), ProgressBar2 (the run)

class ImportSink {
public:
    virtual ~ImportSink() = default;

    // One operation-log line, complete with its time of day.
    virtual void log(const QString &line) = 0;
    // Empties the operation log (at the start of a run).
    virtual void clearLog() = 0;

    virtual void setBarValue(Bar bar, int value) = 0;
    virtual void setBarMax(Bar bar, int max) = 0;
    virtual void setBarText(Bar bar, const QString &text) = 0;
    virtual int barValue(Bar bar) const = 0;
    virtual int barMax(Bar bar) const = 0;

    // Lets pending window events run (repaint, clicks); nothing on the command line.
    virtual void letEventsThrough() {}

    // Appends one line (date and time stamp included) to the trace log run.log.
    virtual void trace(const QString &line) = 0;

    virtual MessageBoxes &messages() = 0;
};

}  // namespace lumenra::store
