// The command line's run host: log lines, progress line, stop signals, the --json objects.
#include "cli/clihost.h"
#include "store/backup.h"

#include "base/platform/datamanager.h"
#include "base/programfiles.h"
#include "base/textfile.h"
#include "cli/console.h"
#include "store/logtexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <utility>

namespace lumenra::cli {

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void OnStopSignal(int signal)
{
    g_stopRequested = 1;
    std::signal(signal, SIG_DFL);  // a second signal ends the program the usual way
}

}  // namespace

void StderrMessages::show(MessageIcon, const QString &, const QString &text)
{
    // The window's boxes use CR LF between lines; the terminal wants plain line breaks.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    WriteLine(stderr, plain);
}

CliHost::CliHost(QString root, QString traceLogPath, store::ImportOptions options)
    : root_(std::move(root)), traceLogPath_(std::move(traceLogPath)), options_(options)
{
    clock_.start();
}

CliHost::~CliHost() { clearProgress(); }

void CliHost::log(const QString &line)
{
    // Quiet keeps what tells of a failure or of the whole run: not the lines that a
    // file's import started, went well and what it wrote.
    if (quiet_) {
        const store::LogLineKind kind = store::KindOfLogLine(line);
        if (kind == store::LogLineKind::Started || kind == store::LogLineKind::Succeeded ||
            kind == store::LogLineKind::Written)
            return;
    }
    clearProgress();
    if (json_) {
        pending_ << line;
        WriteDataLine(stderr, line);
        return;
    }
    WriteDataLine(stdout, line);
}

void CliHost::fileFinished(const store::FileReport &report)
{
    if (!json_)
        return;
    using Pass = store::FileReport::Pass;
    using Kind = store::ImportOutcome::Kind;
    QJsonObject o;
    o[QStringLiteral("type")] = QStringLiteral("file");
    o[QStringLiteral("name")] = report.name;
    o[QStringLiteral("kind")] = report.pass == Pass::Series   ? QStringLiteral("series")
                                : report.pass == Pass::String ? QStringLiteral("string")
                                                              : QStringLiteral("unrelated");
    o[QStringLiteral("path")] = report.path;
    o[QStringLiteral("outcome")] = report.missing                                 ? QStringLiteral("missing")
                                   : report.outcome.kind == Kind::Imported        ? QStringLiteral("imported")
                                   : report.outcome.kind == Kind::NothingToImport ? QStringLiteral("nothing")
                                                                                  : QStringLiteral("failed");
    if (!report.missing) {
        const store::ImportOutcome &r = report.outcome;
        o[QStringLiteral("new")] = qint64(r.newRecords);
        o[QStringLiteral("replaced")] = qint64(r.replacedRecords);
        o[QStringLiteral("filesWritten")] = qint64(r.filesWritten);
        o[QStringLiteral("skipped")] = qint64(r.skippedLines);
        if (r.firstSkippedLine > 0)
            o[QStringLiteral("firstSkipped")] = QJsonObject{{QStringLiteral("line"), qint64(r.firstSkippedLine)},
                                                            {QStringLiteral("reason"), r.firstSkippedReason},
                                                            {QStringLiteral("text"), r.firstSkippedText}};
    }
    o[QStringLiteral("log")] = QJsonArray::fromStringList(takePendingLog());
    WriteRaw(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    std::fflush(stdout);
}

void CliHost::setBarValue(store::Bar bar, int value)
{
    range(bar).setValue(value);
    showProgress();
}
void CliHost::setBarMax(store::Bar bar, int max) { range(bar).setMax(max); }
void CliHost::setBarText(store::Bar bar, const QString &text)
{
    if (bar == store::Bar::Overall)
        overallText_ = text;
    showProgress();
}

void CliHost::showProgress()
{
    if (!progress_ || clock_.elapsed() < 2000 || (shown_.isValid() && shown_.elapsed() < 250))
        return;
    shown_.start();
    QString text = overallText_;
    if (file_.max() > 0)
        text += QStringLiteral("  %1%").arg(qint64(file_.value()) * 100 / file_.max());
    const qsizetype width = text.size();
    if (text.size() < progressWidth_)
        text += QString(progressWidth_ - text.size(), QLatin1Char(' '));
    progressWidth_ = width;
    WriteRaw(stderr, "\r" + ConsoleBytes(text));
    std::fflush(stderr);
}

void CliHost::clearProgress()
{
    if (progressWidth_ == 0)
        return;
    WriteRaw(stderr, "\r" + QByteArray(progressWidth_ * 2, ' ') + "\r");
    std::fflush(stderr);
    progressWidth_ = 0;
}
int CliHost::barValue(store::Bar bar) const { return range(bar).value(); }
int CliHost::barMax(store::Bar bar) const { return range(bar).max(); }

void CliHost::trace(const QString &line)
{
    if (!traceLogPath_.isEmpty())
        (void)AppendLine(traceLogPath_, line);  // a trace log that cannot be written is ignored
}

bool CliHost::stopRequested() const { return g_stopRequested != 0; }

void CliHost::closeDataManagerDialog() { platform::CloseDataManagerDialog(); }

void CliHost::InstallStopHandlers()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

QString TraceLogPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(TraceLogFileName()); }

// --json: the run's object after the files' ones.
void WriteRunObject(const QString &root, store::RunResult result, const store::RunState &state, const QStringList &log)
{
    QJsonObject o;
    o[QStringLiteral("type")] = QStringLiteral("run");
    o[QStringLiteral("outcome")] = result == store::RunResult::Finished  ? QStringLiteral("finished")
                                   : result == store::RunResult::Stopped ? QStringLiteral("stopped")
                                                                         : QStringLiteral("nothing to do");
    o[QStringLiteral("files")] = state.counter;
    o[QStringLiteral("failed")] = state.failed;
    o[QStringLiteral("missing")] = state.missing;
    o[QStringLiteral("empty")] = state.empty;
    o[QStringLiteral("backup")] = state.backupId.isEmpty() ? QJsonValue() : QJsonValue(state.backupId);
    QJsonArray written;
    for (const store::BackupRunInfo &run : store::ListBackupRuns(root))
        if (run.id == state.backupId)
            for (const QString &f : run.changed)
                written.append(f);
    o[QStringLiteral("written")] = state.backupId.isEmpty() ? QJsonValue() : QJsonValue(written);
    o[QStringLiteral("log")] = QJsonArray::fromStringList(log);
    WriteRaw(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    std::fflush(stdout);
}

}  // namespace lumenra::cli
