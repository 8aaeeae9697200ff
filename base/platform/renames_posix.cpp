// Renames over existing files on POSIX systems, made durable by syncing the folder.
#include "base/platform/renames.h"

#include "base/fspath.h"
#include "base/platform/nativepath.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lumenra::platform {

namespace {

using detail::Native;

}  // namespace

bool IsRenameRefusedByOpenFile(int) { return false; }

int RenameReplacing(const QString &from, const QString &to, bool writeThrough)
{
    const QByteArray target = Native(to);
    if (::rename(Native(from).constData(), target.constData()) < 0)
        return errno;
    if (writeThrough) {
        // Make the new directory entry durable too; a failure here changes nothing.
        const QString native = ToFsPath(to);
        const qsizetype slash = native.lastIndexOf(QLatin1Char('/'));
        SyncFolder(slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : native.left(slash)));
    }
    return 0;
}

void SyncFolder(const QString &folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool RenameDurableBySyncFolder() { return true; }

bool RenameOverOpenFileIsAtomic() { return true; }

}  // namespace lumenra::platform
