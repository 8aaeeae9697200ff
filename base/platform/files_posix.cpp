// Files through the POSIX calls.
#include "base/platform/files.h"

#include "base/fspath.h"
#include "base/platform/errors.h"
#include "base/platform/nativepath.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace lumenra::platform {

QByteArray detail::Native(const QString &path) { return QFile::encodeName(ToFsPath(path)); }

namespace {

using detail::Native;

}  // namespace

bool PathsIgnoreCase() { return false; }

namespace {

// A regular file that may not be written. The owner's write bit counts even for a
// superuser, who may write anything.
bool ReadOnlyRegular(const QByteArray &native, const struct stat &st)
{
    return S_ISREG(st.st_mode) && ((st.st_mode & S_IWUSR) == 0 || ::access(native.constData(), W_OK) != 0);
}

}  // namespace

bool IsReadOnlyFile(const QString &path)
{
    const QByteArray native = Native(path);
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && ReadOnlyRegular(native, st);
}

FileFacts InspectFile(const QString &path)
{
    const QByteArray native = Native(path);
    struct stat st {};
    FileFacts f;
    if (::lstat(native.constData(), &st) != 0)
        return f;
    f.exists = true;
    f.link = S_ISLNK(st.st_mode);
    f.mode = unsigned(st.st_mode & 07777);
    f.readOnly = ReadOnlyRegular(native, st);
    return f;
}

NativeFile::~NativeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int NativeFile::open(const QString &path, Mode mode)
{
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::Truncate:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case Mode::Append:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    const QByteArray native = Native(path);
    int fd;
    do
        fd = ::open(native.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    fd_ = fd;
    return 0;
}

bool NativeFile::isOpen() const { return fd_ >= 0; }

int NativeFile::readAll(QByteArray &out)
{
    // A file larger than the memory left is an error of this read, not the end of the
    // program.
    try {
        out.clear();
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode))
            return EISDIR;
        // Read straight into a buffer of exactly the file's size (no second copy of a large
        // input; resizing an empty array would round it up to a power of two); a file that
        // grew meanwhile is read on to its end.
        out = QByteArray(st.st_size > 0 ? qsizetype(st.st_size) : 0, Qt::Uninitialized);
        qsizetype used = 0;
        for (;;) {
            char spill[65536];
            const bool full = used == out.size();
            const ssize_t got =
                full ? ::read(fd_, spill, sizeof spill) : ::read(fd_, out.data() + used, size_t(out.size() - used));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                const int err = errno;
                out.clear();
                return err;
            }
            if (got == 0)
                break;
            if (full)
                out.append(spill, qsizetype(got));
            used += got;
        }
        out.resize(used);
        return 0;
    } catch (const std::bad_alloc &) {
        out = QByteArray();
        return kOutOfMemoryError;
    }
}

int NativeFile::write(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd_, p, size_t(left));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return EIO;
        p += done;
        left -= done;
    }
    return 0;
}

int NativeFile::truncate(qint64 size)
{
    int rc;
    do
        rc = ::ftruncate(fd_, off_t(size));
    while (rc < 0 && errno == EINTR);
    return rc < 0 ? errno : 0;
}

int NativeFile::size(qint64 &out)
{
    struct stat st {};
    if (::fstat(fd_, &st) < 0)
        return errno;
    out = qint64(st.st_size);
    return 0;
}

int NativeFile::readAt(qint64 offset, char *out, qint64 length, qint64 &got)
{
    got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd_, out + got, size_t(length - got), off_t(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        got += n;
    }
    return 0;
}

int NativeFile::setModeOf(const FileFacts &facts) { return ::fchmod(fd_, mode_t(facts.mode)) < 0 ? errno : 0; }

int NativeFile::flush() { return ::fsync(fd_) < 0 ? errno : 0; }

void NativeFile::startWriteback()
{
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: a refusal changes nothing
#endif
}

int NativeFile::close()
{
    if (fd_ < 0)
        return 0;
    // The descriptor is gone even when close reports an error; never retry it.
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc < 0 && errno != EINTR ? errno : 0;
}

int RemoveFile(const QString &path) { return ::unlink(Native(path).constData()) < 0 ? errno : 0; }

int MakeHardLink(const QString &existing, const QString &link)
{
    return ::link(Native(existing).constData(), Native(link).constData()) < 0 ? errno : 0;
}

FileStamp StampOf(const QString &path)
{
    struct stat st {};
    if (::stat(Native(path).constData(), &st) < 0)
        return {};
    return {true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino)};
}

QString SystemPath(const QString &path) { return path; }

}  // namespace lumenra::platform
