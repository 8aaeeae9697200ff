#pragma once
// Time stamps as the system formats them on Chinese Windows.
#include <QDateTime>
#include <QString>

namespace lumenra {

// Time of day, e.g. "14:03:07", as operation-log lines begin.
inline QString TimeOfDay(const QTime &t = QTime::currentTime()) { return t.toString(QStringLiteral("H:mm:ss")); }

// Date and time, e.g. "2019/9/9 14:03:07", as run.log lines begin.
inline QString DateTimeStamp(const QDateTime &dt = QDateTime::currentDateTime())
{
    return dt.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
}

// An operation-log line: the time of day followed by a text that begins with a blank.
inline QString LogLine(const QString &text) { return TimeOfDay() + text; }

}  // namespace lumenra
