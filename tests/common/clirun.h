#pragma once
// Runs lumenra-cli (LUMENRA_CLI_PATH, defined by the test program) as a child process:
// the one runner of every test that calls the program.
//
//   const CliOutput r = RunCli({"import", "--root", root});          // English texts
//   const CliOutput r = RunCli(args, Serving());                      // a test server here answers
#include "base/codec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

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

// What ends every line the program prints: CR LF on Windows (standard output is in
// binary mode there, so nothing else is added or changed), LF elsewhere.
#ifdef Q_OS_WIN
inline const QString kCliLineEnd = QStringLiteral("\r\n");
#else
inline const QString kCliLineEnd = QStringLiteral("\n");
#endif

struct CliOptions {
    // Keep this process's events going while the program runs, so that a test server in
    // it keeps answering.
    bool serve = false;
    // LUMENRA_LANG: English unless a test chooses; nullopt leaves it out (the system's
    // language).
    std::optional<QString> language = QStringLiteral("en");
    std::map<QString, QString> environment;  // further variables
    QString workingDir;
    // Runs in the child before the program starts (POSIX only).
    std::function<void()> childSetup;
};

// The options of a run that keeps a test server in this process answering.
inline CliOptions Serving()
{
    CliOptions o;
    o.serve = true;
    return o;
}

struct CliOutput {
    int exitCode = -1;  // -1 when the program did not start or did not end normally
    QByteArray rawOut, rawErr;
    QString out, err;  // the same in console encoding (FromConsole)
    // Standard output split at the platform's line end, without the final empty piece.
    QStringList lines() const
    {
        QStringList l = out.split(kCliLineEnd);
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
};

// Sets up p to run the program with args as the options say; the caller starts it
// (for the tests that stop it or talk to it while it runs).
inline void PrepareCli(QProcess &p, const QStringList &args, const CliOptions &options = {})
{
    p.setProgram(QStringLiteral(LUMENRA_CLI_PATH));
    p.setArguments(args);
    if (!options.workingDir.isEmpty())
        p.setWorkingDirectory(options.workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LUMENRA_LANG"));
    if (options.language)
        env.insert(QStringLiteral("LUMENRA_LANG"), *options.language);
    for (const auto &[name, value] : options.environment)
        env.insert(name, value);
    p.setProcessEnvironment(env);
#ifndef Q_OS_WIN
    if (options.childSetup)
        p.setChildProcessModifier(options.childSetup);
#endif
}

// Runs the program to its end. Standard input stays open, so a program that waited for
// input would time out: one that does not start or end within a minute fails the test,
// and so does one that does not end normally.
inline CliOutput RunCli(const QStringList &args, const CliOptions &options = {})
{
    QProcess p;
    PrepareCli(p, args, options);
    CliOutput r;
    // Under Wine on a loaded machine the system now and then refuses to create the
    // process at all; such a start is tried again, since the program never ran. A start
    // that is merely slow, or any later fault, still fails the test.
    for (int attempt = 1;; ++attempt) {
        p.start();
        if (p.waitForStarted(10000))
            break;
        const bool neverRan = p.error() == QProcess::FailedToStart && p.state() == QProcess::NotRunning;
        if (!neverRan || attempt == 3) {
            ADD_FAILURE() << "lumenra-cli did not start: " << p.errorString().toStdString();
            return r;
        }
        QThread::msleep(200);
    }
    QElapsedTimer t;
    t.start();
    if (options.serve) {
        while (p.state() != QProcess::NotRunning && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        p.waitForFinished(1000);
    } else {
        p.waitForFinished(60000);
    }
    if (p.state() != QProcess::NotRunning) {
        ADD_FAILURE() << "lumenra-cli did not finish (waiting for input?)";
        p.kill();
        p.waitForFinished();
        return r;
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.rawOut = p.readAllStandardOutput();
    r.rawErr = p.readAllStandardError();
    r.out = FromConsole(r.rawOut);
    r.err = FromConsole(r.rawErr);
    return r;
}

}  // namespace lumenra::testing
