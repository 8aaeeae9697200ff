// Files through the Windows calls.
#include "base/platform/files.h"

#include "base/fspath.h"
#include "base/platform/errors.h"
#include "base/platform/nativepath.h"

#include <algorithm>
#include <new>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace lumenra::platform {

std::wstring detail::Wide(const QString &path) { return SystemPath(ToFsPath(path)).toStdWString(); }

namespace {

using detail::Wide;

}  // namespace

bool PathsIgnoreCase() { return true; }

bool IsReadOnlyFile(const QString &path)
{
    const FileFacts f = InspectFile(path);
    return f.exists && f.readOnly;
}

FileFacts InspectFile(const QString &path)
{
    FileFacts f;
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return f;
    f.exists = true;
    // Reparse points include junctions as well as symbolic links, and the attributes are those of
    // the link itself, not of its target.
    f.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // On a folder the read-only attribute does not stop writes inside it, so folders never count
    // as read-only.
    f.readOnly = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return f;
}

NativeFile::~NativeFile()
{
    if (handle_)
        CloseHandle(handle_);
}

int NativeFile::open(const QString &path, Mode mode)
{
    // A reused object must release its earlier handle first; this also leaves handle_ null if the
    // open below fails.
    close();
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case Mode::Read:
        break;
    case Mode::Truncate:
        access = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
    case Mode::Append:
        // Append access without general write access makes local writes land at the file's current
        // end, wherever the file pointer is.
        access = FILE_APPEND_DATA;
        disposition = OPEN_ALWAYS;
        break;
    case Mode::ReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    }
    // Other programs (DZH) may keep the file open for reading and writing meanwhile.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null, so it must not reach
    // handle_, where any non-null value means open.
    if (h == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    handle_ = h;
    return 0;
}

bool NativeFile::isOpen() const { return handle_ != nullptr; }

int NativeFile::readAll(QByteArray &out)
{
    // A file larger than the memory left is an error of this read, not the end of the
    // program.
    try {
        out.clear();
        LARGE_INTEGER size{};
        // The size only spares reallocations: the loop reads until a read returns 0 bytes, so a
        // file that grows meanwhile is still read on. From 2 GiB up nothing is reserved.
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
        // WriteFile counts in 32 bits, so large data goes out in pieces of at most 1 GiB: 2.5 GiB
        // takes calls of 1, 1 and 0.5 GiB.
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 30));
        DWORD done = 0;
        if (!WriteFile(handle_, p, chunk, &done, nullptr))
            return int(GetLastError());
        // Success with no progress would otherwise repeat forever.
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
    // SetEndOfFile cuts or extends at the file pointer, so the pointer moves first and stays at
    // the new end.
    if (!SetFilePointerEx(handle_, pos, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_))
        return int(GetLastError());
    return 0;
}

int NativeFile::size(qint64 &out)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size))
        return int(GetLastError());
    out = size.QuadPart;
    return 0;
}

int NativeFile::readAt(qint64 offset, char *out, qint64 length, qint64 &got)
{
    got = 0;
    while (got < length) {
        OVERLAPPED at{};
        const qint64 pos = offset + got;
        // The 64-bit position is split in halves: 5 GiB (0x140000000) gives OffsetHigh 1 and
        // Offset 0x40000000.
        at.Offset = DWORD(pos & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(pos >> 32);
        DWORD done = 0;
        const DWORD chunk = DWORD(std::min<qint64>(length - got, 1 << 30));
        if (!ReadFile(handle_, out + got, chunk, &done, &at)) {
            const DWORD err = GetLastError();
            // Reading at or past the end with an explicit offset fails with this code. It counts
            // as a short read: the result is 0 and got is below length.
            if (err == ERROR_HANDLE_EOF)
                break;
            return int(err);
        }
        if (done == 0)
            break;
        got += done;
    }
    return 0;
}

int NativeFile::setModeOf(const FileFacts &) { return 0; }

int NativeFile::flush() { return FlushFileBuffers(handle_) ? 0 : int(GetLastError()); }

// NTFS does nothing like ext4's allocation inside a rename: nothing to start early.
void NativeFile::startWriteback() {}

int NativeFile::close()
{
    if (!handle_)
        return 0;
    const BOOL ok = CloseHandle(handle_);
    // Cleared even when CloseHandle fails, so that the destructor cannot close the same handle
    // again.
    handle_ = nullptr;
    return ok ? 0 : int(GetLastError());
}

int RemoveFile(const QString &path) { return DeleteFileW(Wide(path).c_str()) ? 0 : int(GetLastError()); }

int MakeHardLink(const QString &existing, const QString &link)
{
    // CreateHardLinkW takes the new name first, the reverse of this function's parameters.
    return CreateHardLinkW(Wide(link).c_str(), Wide(existing).c_str(), nullptr) ? 0 : int(GetLastError());
}

FileStamp StampOf(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data))
        return {};
    const qint64 size = (qint64(data.nFileSizeHigh) << 32) | qint64(data.nFileSizeLow);
    const qint64 modified =
        qint64((quint64(data.ftLastWriteTime.dwHighDateTime) << 32) | quint64(data.ftLastWriteTime.dwLowDateTime));
    // The time is in FILETIME units of 100 ns, and no file index is read, so the last field stays
    // 0.
    return {true, size, modified, 0};
}

QString SystemPath(const QString &path)
{
    QString native = path;
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (native.startsWith(QLatin1String("\\\\?\\")) || native.startsWith(QLatin1String("\\\\.\\")))
        return native;
    const auto *in = reinterpret_cast<const wchar_t *>(native.utf16());
    // With no buffer the result includes the terminating null; on success the second call's does
    // not. C:\a.txt gives 9, then 8, so got >= need means the full path grew in between.
    const DWORD need = GetFullPathNameW(in, 0, nullptr, nullptr);
    if (need == 0)
        return native;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(in, need, full.data(), nullptr);
    if (got == 0 || got >= need)
        return native;
    full.resize(got);
    // MAX_PATH less the 12 characters of an 8.3 name: the limit of a folder's path.
    if (full.size() < MAX_PATH - 12)
        return native;
    // A network path trades its two leading backslashes for the UNC prefix: \\server\share\x
    // becomes \\?\UNC\server\share\x.
    if (full.rfind(L"\\\\", 0) == 0)
        return QStringLiteral("\\\\?\\UNC\\") + QString::fromStdWString(full.substr(2));
    return QStringLiteral("\\\\?\\") + QString::fromStdWString(full);
}

}  // namespace lumenra::platform
