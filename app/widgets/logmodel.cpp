// The operation log as data: the lines of the current run with their level, and their
// copy in the trace log.
#include "app/widgets/logmodel.h"

#include "base/logtime.h"
#include "base/textfile.h"

#include <QStringList>

namespace lumenra::app {

void TraceLog::restart(const QString &text) const
{
    (void)WriteTextFile(path_, DateTimeStamp() + QLatin1Char(' ') + text);
}

void TraceLog::appendLine(const QString &line) const { (void)AppendLine(path_, line); }

void TraceLog::appendStamped(const QString &text) const { appendLine(DateTimeStamp() + QLatin1Char(' ') + text); }

namespace {

// The text behind the time of day ("14:03:07 导入成功…" gives " 导入成功…"), as run.log keeps it.
QString TextAfterTime(const QString &line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.mid(blank);
}

}  // namespace

QString ProblemsNote(qsizetype warnings, qsizetype failures)
{
    QStringList parts;
    if (warnings > 0)
        parts << QStringLiteral("警告%1行").arg(warnings);
    if (failures > 0)
        parts << QStringLiteral("失败%1行").arg(failures);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("；记录中有") + parts.join(QStringLiteral("、")) + QStringLiteral("，双击操作记录可查看全部");
}

void OperationLog::clear()
{
    entries_.clear();
    warnings_ = 0;
    failures_ = 0;
    if (onCleared)
        onCleared();
}

void OperationLog::append(const QString &line, LogLevel level)
{
    const LogEntry entry{line, level};
    entries_.append(entry);
    if (entry.level == LogLevel::Warning)
        ++warnings_;
    else if (entry.level == LogLevel::Failure)
        ++failures_;
    if (trace_ != nullptr) {
        // run.log keeps one line per entry: a line break inside the text (a data name
        // can hold one) becomes a blank there.
        QString text = TextAfterTime(line);
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        trace_->appendLine(DateTimeStamp() + (text.startsWith(QLatin1Char(' ')) ? text : QLatin1Char(' ') + text));
    }
    if (onAppended)
        onAppended(entry);
}

QString OperationLog::text(bool problemsOnly, const QString &lineBreak) const
{
    QString out;
    for (const LogEntry &e : entries_)
        if (!problemsOnly || e.level != LogLevel::Plain)
            out += e.line + lineBreak;
    return out;
}

Status OperationLog::saveTo(const QString &path) const
{
    QString body = text(false, QStringLiteral("\r\n"));
    body.chop(2);  // the writer ends the file with its own CR LF
    return WriteTextFile(path, body);
}

}  // namespace lumenra::app
