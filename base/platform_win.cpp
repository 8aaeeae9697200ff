// The Windows side of the platform layer: the only file that includes <windows.h>.
#include "base/platform.h"

#include "base/codec.h"
#include "base/fspath.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <psapi.h>
#include <tlhelp32.h>

namespace lumenra::platform {

namespace {

std::wstring Wide(const QString &path)
{
    return SystemPath(ToFsPath(path)).toStdWString();
}

}  // namespace

void CloseDataManagerDialog()
{
    // By the Unicode title first: that finds the dialog whatever the system's ANSI code
    // page, and also when it was registered through the Unicode API. Then by the title's
    // code-page-936 bytes, which is how DZH, an ANSI program, names it on a system whose
    // ANSI code page is another one (the bytes then stand for other characters).
    const QString title = QStringLiteral("自定义数据管理器");
    HWND hwnd = FindWindowExW(nullptr, nullptr, L"#32770", reinterpret_cast<const wchar_t *>(title.utf16()));
    if (!hwnd) {
        const QByteArray ansi = codec::Encode(title);
        hwnd = FindWindowExA(nullptr, nullptr, "#32770", ansi.constData());
    }
    if (hwnd)
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void IgnoreFileSizeLimitSignal() {}

bool PathsIgnoreCase() { return true; }

bool IsReadOnlyFile(const QString &path)
{
    const FileFacts f = InspectFile(path);
    return f.exists && f.readOnly;
}

int AccessDeniedError() { return ERROR_ACCESS_DENIED; }

FileFacts InspectFile(const QString &path)
{
    FileFacts f;
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return f;
    f.exists = true;
    f.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    f.readOnly = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return f;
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
    // A file larger than the memory left is an error of this read, not the end of the
    // program.
    try {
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
        at.Offset = DWORD(pos & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(pos >> 32);
        DWORD done = 0;
        const DWORD chunk = DWORD(std::min<qint64>(length - got, 1 << 30));
        if (!ReadFile(handle_, out + got, chunk, &done, &at)) {
            const DWORD err = GetLastError();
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

int NativeFile::setModeOf(const FileFacts &)
{
    return 0;
}

int NativeFile::flush()
{
    return FlushFileBuffers(handle_) ? 0 : int(GetLastError());
}

// NTFS does nothing like ext4's allocation inside a rename: nothing to start early.
void NativeFile::startWriteback() {}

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

void SyncFolder(const QString &) {}

bool RenameDurableBySyncFolder() { return false; }

bool RenameOverOpenFileIsAtomic() { return false; }

int RemoveFile(const QString &path)
{
    return DeleteFileW(Wide(path).c_str()) ? 0 : int(GetLastError());
}

bool IsTerminal(std::FILE *stream) { return _isatty(_fileno(stream)) != 0; }

int MakeHardLink(const QString &existing, const QString &link)
{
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
    return {true, size, modified, 0};
}


const int kFileNotFoundError = ERROR_FILE_NOT_FOUND;
const int kOutOfMemoryError = ERROR_NOT_ENOUGH_MEMORY;

// Large pages need a privilege that users do not hold: nothing to ask for.
void PreferLargePages(void *, qsizetype) {}

namespace {

// The file name of the process that started this one ("explorer.exe"), or empty.
std::wstring ParentProcessName()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return {};
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
    std::wstring name;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); parent && more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == parent)
            name = entry.szExeFile;
    CloseHandle(snapshot);
    return name;
}

}  // namespace

bool HasOwnConsole()
{
    // A console of its own alone is not enough: a program started without a window
    // (CREATE_NO_WINDOW) or by the Task Scheduler has one too, and must not wait. Explorer
    // starts the program for a double-click, a shortcut and the Start menu.
    DWORD ids[2];
    if (GetConsoleProcessList(ids, 2) != 1)
        return false;
    const std::wstring parent = ParentProcessName();
    const size_t slash = parent.find_last_of(L"\\/");
    const std::wstring file = slash == std::wstring::npos ? parent : parent.substr(slash + 1);
    return _wcsicmp(file.c_str(), L"explorer.exe") == 0;
}

QString SystemPath(const QString &path)
{
    QString native = path;
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (native.startsWith(QLatin1String("\\\\?\\")) || native.startsWith(QLatin1String("\\\\.\\")))
        return native;
    const auto *in = reinterpret_cast<const wchar_t *>(native.utf16());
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
    if (full.rfind(L"\\\\", 0) == 0)
        return QStringLiteral("\\\\?\\UNC\\") + QString::fromStdWString(full.substr(2));
    return QStringLiteral("\\\\?\\") + QString::fromStdWString(full);
}

void SetStandardStreamsBinary()
{
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// The system's own conversion for code page 936.
QString DecodeCodePage936(QByteArrayView bytes)
{
    const int n = MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString out(n, Qt::Uninitialized);
    MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t *>(out.data()), n);
    return out;
}

// Characters the code page lacks become "?": without WC_NO_BEST_FIT_CHARS Windows
// writes look-alikes instead (² as "2", ¢ as a double-byte character), which read
// back as other text.
QByteArray EncodeCodePage936(QStringView text)
{
    const auto *w = reinterpret_cast<const wchar_t *>(text.utf16());
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(936, flags, w, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(n, Qt::Uninitialized);
    WideCharToMultiByte(936, flags, w, int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

namespace {

// Quotes one argument the way the C runtime's command-line parser splits it again.
std::wstring QuoteArgument(const std::wstring &arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L'"';
}

}  // namespace

MeasuredRun RunMeasured(const QStringList &command, const QString &outputPath)
{
    MeasuredRun run;
    if (command.isEmpty())
        return run;
    std::wstring line;
    for (const QString &a : command) {
        if (!line.empty())
            line += L' ';
        line += QuoteArgument(a.toStdWString());
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out = CreateFileW(Wide(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    if (out == INVALID_HANDLE_VALUE || nul == INVALID_HANDLE_VALUE) {
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
        if (nul != INVALID_HANDLE_VALUE)
            CloseHandle(nul);
        return run;
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    const auto t0 = std::chrono::steady_clock::now();
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(out);
    CloseHandle(nul);
    if (!started)
        return run;
    // The peak working set is read while the child runs too: Wine reports none for a
    // process that has ended.
    auto notePeak = [&] {
        PROCESS_MEMORY_COUNTERS pmc{};
        pmc.cb = sizeof pmc;
        if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc))
            run.peakKb = std::max(run.peakKb, long(pmc.PeakWorkingSetSize / 1024));
    };
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT)
        notePeak();
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    notePeak();
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code))
        run.status = int(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

}  // namespace lumenra::platform
