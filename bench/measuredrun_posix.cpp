// The measured child run on POSIX systems: fork and exec, the child's resource use from wait4;
// on Linux the child is traced so that the peak of the program it executes is its own.
#include "bench/measuredrun.h"

#include "base/fspath.h"

#include <QFile>

#include <chrono>
#include <cerrno>
#include <fcntl.h>
#ifdef __linux__
#include <sys/ptrace.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lumenra::platform {

#ifdef __linux__
namespace {
// The peak resident set of pid's memory as it is now (VmHWM), in KB; 0 when unknown.
long PeakOfLiveProcess(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
}  // namespace
#endif

MeasuredRun RunMeasured(const QStringList &command, const QString &outputPath)
{
    MeasuredRun run;
    if (command.isEmpty())
        return run;
    std::vector<QByteArray> args;
    for (const QString &a : command)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(ToFsPath(outputPath));

    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        if (devnull >= 0)
            ::dup2(devnull, 0);
#ifdef __linux__
        // The child's ru_maxrss would include this process's own memory, which the
        // forked copy held until the exec; traced, the child stops at its exit while its
        // own peak can still be read. Without tracing it simply runs.
        (void)::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
#endif
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    long tracedPeakKb = 0;
    bool started = false;  // the traced child's stop after its exec was seen
    for (;;) {
        const pid_t waited = ::wait4(pid, &status, 0, &ru);
        if (waited < 0 && errno == EINTR)
            continue;
        if (waited < 0)
            return run;
#ifdef __linux__
        if (WIFSTOPPED(status)) {
            int pass = 0;  // the signal the child stopped with goes on to it
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
                tracedPeakKb = PeakOfLiveProcess(pid);
            else if (WSTOPSIG(status) == SIGTRAP && !started) {
                // The stop after the exec: from here on only its exit is of interest (a
                // later exec, say of a wrapper script, stops as an event, not by SIGTRAP).
                started = true;
                (void)::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                               PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
            } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
                // Goes on as it is.
            } else
                pass = WSTOPSIG(status);
            (void)::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void *>(intptr_t(pass)));
            continue;
        }
#endif
        break;
    }
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.peakKb = tracedPeakKb > 0 ? tracedPeakKb : ru.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace lumenra::platform
