#pragma once
// Windows tests: the second process (platform_helper.exe, its path given by the build
// as LUMENRA_PLATFORM_HELPER) that stands in for DZH, holding a file open with a given share mode or
// showing its custom-data manager dialog. See tests/base/platform_helper_win.cpp.
#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <string>

namespace lumenra::testing {

// The helper process; it is in place once it has said "ready".
class PlatformHelper {
public:
    explicit PlatformHelper(const QStringList &args)
    {
        process_.setProgram(QStringLiteral(LUMENRA_PLATFORM_HELPER));
        process_.setArguments(args);
        process_.start();
        if (!process_.waitForStarted(10000)) {
            output_ = "did not start: " + process_.errorString().toUtf8();
            return;
        }
        while (!output_.contains('\n') && process_.waitForReadyRead(10000))
            output_ += process_.readAllStandardOutput();
        ready_ = output_.startsWith("ready");
    }
    ~PlatformHelper()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            if (!process_.waitForFinished(2000))
                process_.kill();
            process_.waitForFinished();
        }
    }
    PlatformHelper(const PlatformHelper &) = delete;
    PlatformHelper &operator=(const PlatformHelper &) = delete;

    bool ready() const { return ready_; }
    // What it has printed so far (its first line names the ANSI code page).
    std::string said() const { return output_.trimmed().toStdString(); }
    // Lets it go (standard input closed) and waits for its end; its exit code.
    int finish(int waitMs = 10000)
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(waitMs))
            return -1;
        output_ += process_.readAllStandardOutput();
        return process_.exitCode();
    }

private:
    QProcess process_;
    QByteArray output_;
    bool ready_ = false;
};

}  // namespace lumenra::testing
