// The system clipboard in the window tests. Under Wine's own platform plugin the
// clipboard is one for every test program running at the same time, so a test that
// writes it and reads it back holds this lock (a lock file shared by all of them)
// meanwhile; under the offscreen plugin each program has its own and the lock costs
// nothing.
#pragma once

#include <QDir>
#include <QLockFile>

namespace lumenra::testing {

class ClipboardLock {
public:
    ClipboardLock() : lock_(QDir::temp().filePath(QStringLiteral("lumenra-tests-clipboard.lock")))
    {
        lock_.setStaleLockTime(120000);  // a test that crashed holding it
        (void)lock_.lock();
    }
    ClipboardLock(const ClipboardLock &) = delete;
    ClipboardLock &operator=(const ClipboardLock &) = delete;

private:
    QLockFile lock_;
};

}  // namespace lumenra::testing
