#include "platform.h"

#include "codec.h"
#include "fspath.h"

#include <algorithm>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#endif

namespace lumenra::platform {

#ifdef Q_OS_WIN

namespace {

std::wstring Wide(const QString &path)
{
    return ToFsPath(path).toStdWString();
}

}  // namespace

void CloseDataManagerDialog()
{
    // The dialog is looked up by its ANSI title, as DZH registers it.
    const QByteArray title = codec::Encode(QStringLiteral("自定义数据管理器"));
    HWND hwnd = FindWindowExA(nullptr, nullptr, "#32770", title.constData());
    if (hwnd)
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool IsRenameRefusedByOpenFile(int systemError)
{
    return systemError == ERROR_SHARING_VIOLATION || systemError == ERROR_ACCESS_DENIED ||
           systemError == ERROR_LOCK_VIOLATION;
}

QString ErrorText(int systemError)
{
    wchar_t *buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, DWORD(systemError), 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
    QString text;
    if (n && buf)
        text = QString::fromWCharArray(buf, int(n)).trimmed();
    if (buf)
        LocalFree(buf);
    if (text.isEmpty())
        text = QStringLiteral("error %1").arg(systemError);
    return text;
}

bool IsFileNotFoundError(int e) { return e == ERROR_FILE_NOT_FOUND; }
bool IsPathNotFoundError(int e)
{
    return e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME || e == ERROR_BAD_NETPATH ||
           e == ERROR_DIRECTORY;
}
bool IsAccessDeniedError(int e)
{
    return e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION ||
           e == ERROR_WRITE_PROTECT || e == ERROR_BUSY;
}

NativeFile::~NativeFile()
{
    if (handle_)
        CloseHandle(handle_);
}

int NativeFile::open(const QString &path, Mode mode)
{
    close();
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case Mode::Read: break;
    case Mode::Truncate: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    case Mode::Append: access = FILE_APPEND_DATA; disposition = OPEN_ALWAYS; break;
    case Mode::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    }
    // Other programs (DZH) may keep the file open for reading and writing meanwhile.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    handle_ = h;
    return 0;
}

bool NativeFile::isOpen() const { return handle_ != nullptr; }

int NativeFile::readAll(QByteArray &out)
{
    out.clear();
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle_, &size) && size.QuadPart > 0 && size.QuadPart < (qint64(1) << 31))
        out.reserve(qsizetype(size.QuadPart));
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle_, buf, sizeof buf, &got, nullptr))
            return int(GetLastError());
        if (got == 0)
            return 0;
        out.append(buf, qsizetype(got));
    }
}

int NativeFile::write(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 30));
        DWORD done = 0;
        if (!WriteFile(handle_, p, chunk, &done, nullptr))
            return int(GetLastError());
        if (done == 0)
            return ERROR_WRITE_FAULT;
        p += done;
        left -= done;
    }
    return 0;
}

int NativeFile::truncate(qint64 size)
{
    LARGE_INTEGER pos{};
    pos.QuadPart = size;
    if (!SetFilePointerEx(handle_, pos, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_))
        return int(GetLastError());
    return 0;
}

int NativeFile::flush()
{
    return FlushFileBuffers(handle_) ? 0 : int(GetLastError());
}

int NativeFile::close()
{
    if (!handle_)
        return 0;
    const BOOL ok = CloseHandle(handle_);
    handle_ = nullptr;
    return ok ? 0 : int(GetLastError());
}

int RenameReplacing(const QString &from, const QString &to, bool writeThrough)
{
    DWORD flags = MOVEFILE_REPLACE_EXISTING;
    if (writeThrough)
        flags |= MOVEFILE_WRITE_THROUGH;
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags) ? 0 : int(GetLastError());
}

int RemoveFile(const QString &path)
{
    return DeleteFileW(Wide(path).c_str()) ? 0 : int(GetLastError());
}

void CopyPermissions(const QString &, const QString &) {}

#else  // POSIX

namespace {

QByteArray Native(const QString &path)
{
    return QFile::encodeName(ToFsPath(path));
}

// strerror_r comes in a GNU flavour (returns the text) and an XSI one (fills the buffer).
[[maybe_unused]] const char *PickText(int rc, const char *buf) { return rc == 0 ? buf : nullptr; }
[[maybe_unused]] const char *PickText(const char *text, const char *) { return text; }

}  // namespace

void CloseDataManagerDialog() {}

bool IsRenameRefusedByOpenFile(int) { return false; }

QString ErrorText(int systemError)
{
    char buf[256] = {};
    const char *text = PickText(strerror_r(systemError, buf, sizeof buf), buf);
    if (!text || !*text)
        return QStringLiteral("error %1").arg(systemError);
    return QString::fromLocal8Bit(text);
}

bool IsFileNotFoundError(int e) { return e == ENOENT; }
bool IsPathNotFoundError(int e) { return e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP; }
bool IsAccessDeniedError(int e)
{
    return e == EACCES || e == EPERM || e == EBUSY || e == EROFS || e == ETXTBSY;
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
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Truncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case Mode::ReadWrite: flags |= O_RDWR | O_CREAT; break;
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
    out.clear();
    struct stat st{};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR;
    // Read straight into a buffer of the file's size (no second copy of a large input);
    // a file that grew meanwhile is read on to its end.
    out.resize(st.st_size > 0 ? qsizetype(st.st_size) : 0);
    qsizetype used = 0;
    for (;;) {
        char spill[65536];
        const bool full = used == out.size();
        const ssize_t got = full ? ::read(fd_, spill, sizeof spill) : ::read(fd_, out.data() + used, size_t(out.size() - used));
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

int NativeFile::flush()
{
    return ::fsync(fd_) < 0 ? errno : 0;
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

int RenameReplacing(const QString &from, const QString &to, bool writeThrough)
{
    const QByteArray target = Native(to);
    if (::rename(Native(from).constData(), target.constData()) < 0)
        return errno;
    if (writeThrough) {
        // Make the new directory entry durable too; a failure here changes nothing.
        QByteArray folder = target;
        const qsizetype slash = folder.lastIndexOf('/');
        folder = slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : folder.left(slash));
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return 0;
}

int RemoveFile(const QString &path)
{
    return ::unlink(Native(path).constData()) < 0 ? errno : 0;
}

void CopyPermissions(const QString &fromExisting, const QString &to)
{
    struct stat st{};
    if (::stat(Native(fromExisting).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::chmod(Native(to).constData(), st.st_mode & 07777);
}

#endif

}  // namespace lumenra::platform
