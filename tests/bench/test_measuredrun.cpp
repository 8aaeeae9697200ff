// RunMeasured, which the import benchmark uses to time lumenra-cli and read its peak
// memory: the figures must be the child's own.
#include "bench/measuredrun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace lumenra::platform {
namespace {

#ifdef __linux__
// Whether a child may ask to be traced here (a sandbox may forbid it; the run then falls
// back to the child's ru_maxrss, which includes what it inherited).
bool ChildrenCanBeTraced()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        _exit(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

class MeasuredRunTest : public ::testing::Test {
protected:
    MeasuredRun run(const QStringList &command) { return RunMeasured(command, out()); }
    QString out() const { return dir_.filePath(QStringLiteral("out.txt")); }
    QByteArray output() const
    {
        QFile f(out());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

TEST_F(MeasuredRunTest, StatusAndOutputAreTheChilds)
{
    const MeasuredRun r = run({QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo hello; exit 3")});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(output(), QByteArray("hello\n"));
    EXPECT_GT(r.wallSeconds, 0);
    EXPECT_EQ(run({dir_.filePath(QStringLiteral("missing"))}).status, 127);
}

// A wrapper script that executes the program it wraps: the run goes on to the end.
TEST_F(MeasuredRunTest, AChildThatExecutesAnotherProgramRunsToItsEnd)
{
    const MeasuredRun r = run({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                               QStringLiteral("exec /bin/sh -c 'echo inner; exit 4'")});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(output(), QByteArray("inner\n"));
}

// The peak is the child's own: what it holds counts, what this process holds does not.
TEST_F(MeasuredRunTest, PeakMemoryIsTheChildsOwn)
{
#ifdef __linux__
    if (!ChildrenCanBeTraced())
        GTEST_SKIP() << "children may not be traced here";
#endif
    // A shell holding 32 MB of text.
    const MeasuredRun big = run({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                 QStringLiteral("x=$(head -c 33554432 /dev/zero | tr '\\0' a); echo ${#x}")});
    ASSERT_EQ(big.status, 0);
    EXPECT_EQ(output(), QByteArray("33554432\n"));
    EXPECT_GE(big.peakKb, 30 * 1024);

    // 192 MB touched here, then a child that holds next to nothing.
    std::vector<char> held(size_t(192) << 20);
    std::memset(held.data(), 1, held.size());
    const MeasuredRun small = run({QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("exit 0")});
    ASSERT_EQ(small.status, 0);
    EXPECT_GT(small.peakKb, 0);
    EXPECT_LT(small.peakKb, 64 * 1024) << "the child's peak includes this process's memory";
    EXPECT_EQ(held[held.size() / 2], 1);
}

}  // namespace
}  // namespace lumenra::platform
#endif
