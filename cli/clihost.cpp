#include "cli/clihost.h"

#include "base/platform.h"
#include "base/textfile.h"
#include "cli/console.h"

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
}

void CliHost::log(const QString &line) { WriteDataLine(stdout, line); }

void CliHost::setBarValue(store::Bar bar, int value) { range(bar).setValue(value); }
void CliHost::setBarMax(store::Bar bar, int max) { range(bar).setMax(max); }
void CliHost::setBarText(store::Bar, const QString &) {}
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

}  // namespace lumenra::cli
