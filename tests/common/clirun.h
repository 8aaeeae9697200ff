#pragma once
// Runs lumenra-cli (LUMENRA_CLI_PATH, defined by the test program) as a child process.
#include "base/codec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace lumenra::testing {

// Console output as text: the console's code page on Windows, UTF-8 elsewhere.
inline QString FromConsole(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return codec::Decode(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

// The CLI's own texts in English whatever the system's language, as the tests read
// them; the tests of the translations set LUMENRA_LANG themselves.
inline void UseEnglishTexts(QProcess &p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMENRA_LANG"), QStringLiteral("en"));
    p.setProcessEnvironment(env);
}

struct CliOutput {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the CLI while this process keeps handling its events, so that a test server in it
// keeps answering. exitCode is -1 when the CLI did not start or did not end normally.
inline CliOutput RunCliServing(const QStringList &args)
{
    QProcess p;
    UseEnglishTexts(p);
    p.start(QStringLiteral(LUMENRA_CLI_PATH), args);
    CliOutput r;
    if (!p.waitForStarted(10000))
        return r;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    p.waitForFinished(1000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs the CLI to its end; a CLI that does not start or end within a minute fails the test.
inline CliOutput RunCliToEnd(const QStringList &args)
{
    QProcess p;
    UseEnglishTexts(p);
    p.start(QStringLiteral(LUMENRA_CLI_PATH), args);
    CliOutput r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        ADD_FAILURE() << "lumenra-cli did not run";
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}  // namespace lumenra::testing
