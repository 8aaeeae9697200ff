// The POSIX side of the platform layer.
#include "base/platform.h"

#include "base/fspath.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#ifdef __linux__
#include <sys/ptrace.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <new>
#include <vector>

namespace lumenra::platform {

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

void IgnoreFileSizeLimitSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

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
    struct stat st{};
    return ::stat(native.constData(), &st) == 0 && ReadOnlyRegular(native, st);
}

int AccessDeniedError() { return EACCES; }

FileFacts InspectFile(const QString &path)
{
    const QByteArray native = Native(path);
    struct stat st{};
    FileFacts f;
    if (::lstat(native.constData(), &st) != 0)
        return f;
    f.exists = true;
    f.link = S_ISLNK(st.st_mode);
    f.mode = unsigned(st.st_mode & 07777);
    f.readOnly = ReadOnlyRegular(native, st);
    return f;
}

bool IsRenameRefusedByOpenFile(int) { return false; }

QString ErrorText(int systemError)
{
    // The common causes in Chinese, as the Chinese Windows the users know words them; the
    // C library's (English) text for the rest.
    switch (systemError) {
    case ENOENT:
        return QStringLiteral("系统找不到指定的文件。");
    case ENOTDIR:
        return QStringLiteral("系统找不到指定的路径。");
    case EACCES:
    case EPERM:
        return QStringLiteral("拒绝访问。");
    case EROFS:
        return QStringLiteral("介质受写入保护。");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("另一个程序正在使用此文件，进程无法访问。");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足。");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额。");
    case EFBIG:
        return QStringLiteral("文件太大。");
    case ENOMEM:
        return QStringLiteral("内存不足，无法完成此操作。");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件。");
    case EEXIST:
        return QStringLiteral("文件已存在。");
    case ENAMETOOLONG:
        return QStringLiteral("文件名或路径太长。");
    case ELOOP:
        return QStringLiteral("符号链接的层数太多。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多。");
    case EIO:
        return QStringLiteral("读写设备时出错。");
    case EXDEV:
        return QStringLiteral("不能把文件移到另一个磁盘上。");
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的。");
    case EINVAL:
        return QStringLiteral("参数错误。");
    default:
        break;
    }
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
    // A file larger than the memory left is an error of this read, not the end of the
    // program.
    try {
        out.clear();
        struct stat st{};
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
    struct stat st{};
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

int NativeFile::setModeOf(const FileFacts &facts)
{
    return ::fchmod(fd_, mode_t(facts.mode)) < 0 ? errno : 0;
}

int NativeFile::flush()
{
    return ::fsync(fd_) < 0 ? errno : 0;
}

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

int RemoveFile(const QString &path)
{
    return ::unlink(Native(path).constData()) < 0 ? errno : 0;
}

bool IsTerminal(std::FILE *stream) { return ::isatty(::fileno(stream)) == 1; }

int MakeHardLink(const QString &existing, const QString &link)
{
    return ::link(Native(existing).constData(), Native(link).constData()) < 0 ? errno : 0;
}

FileStamp StampOf(const QString &path)
{
    struct stat st {};
    if (::stat(Native(path).constData(), &st) < 0)
        return {};
    return {true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            quint64(st.st_ino)};
}


const int kFileNotFoundError = ENOENT;
const int kOutOfMemoryError = ENOMEM;

// Qt's ICU-based "GBK" converter, which like page 936 maps byte 0x80 to the euro sign,
// mended where it differs from Windows' own conversion, so that both systems turn the
// same bytes into the same text and back:
// - a lead byte (0x81-0xFE) followed by a byte that cannot trail it is one "?" for both
//   bytes (ICU: U+FFFD, then the byte), except that a NUL after it stays; a lead byte at
//   the very end is "?" (ICU drops it);
// - every UTF-16 unit the code page lacks becomes one "?": ICU drops the
//   default-ignorable characters (U+00AD, U+200B-U+200F, U+FEFF, variation selectors
//   and the like), writes a single "?" for a surrogate pair and nothing for a high
//   surrogate at the end.
namespace {

bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The BMP code units that ICU's GBK converter drops instead of writing "?".
bool IsDroppedByIcu(char16_t u)
{
    if (u < 0x00AD)
        return false;
    if (u >= 0xD800 && u <= 0xDFFF)
        return true;
    return u == 0x00AD || u == 0x034F || u == 0x061C || u == 0x115F || u == 0x1160 || u == 0x17B4 ||
           u == 0x17B5 || (u >= 0x180B && u <= 0x180F) || (u >= 0x200B && u <= 0x200F) ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x206F) || u == 0x3164 ||
           (u >= 0xFE00 && u <= 0xFE0F) || u == 0xFEFF || u == 0xFFA0 || (u >= 0xFFF0 && u <= 0xFFF8);
}

}  // namespace

QString DecodeCodePage936(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK");
    QString out;
    qsizetype start = 0;  // first byte not yet decoded
    auto decodeUpTo = [&](qsizetype end) {
        if (end > start) {
            decoder.resetState();
            out += decoder.decode(bytes.sliced(start, end - start));
        }
    };
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x81 || b > 0xFE) {
            ++i;
            continue;
        }
        if (i + 1 < n && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            i += 2;
            continue;
        }
        decodeUpTo(i);
        out += u'?';
        i += i + 1 < n && bytes[i + 1] != '\0' ? 2 : 1;
        start = i;
    }
    if (start == 0) {  // the usual case: nothing to mend
        decoder.resetState();
        return decoder.decode(bytes);
    }
    decodeUpTo(n);
    return out;
}

QByteArray EncodeCodePage936(QStringView text)
{
    thread_local QStringEncoder encoder("GBK");
    QByteArray out;
    qsizetype start = 0;  // first unit not yet encoded
    bool mended = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsDroppedByIcu(text[i].unicode()))
            continue;
        if (i > start) {
            encoder.resetState();
            out += encoder.encode(text.sliced(start, i - start));
        }
        out += '?';
        start = i + 1;
        mended = true;
    }
    if (!mended) {
        encoder.resetState();
        return encoder.encode(text);
    }
    if (start < text.size()) {
        encoder.resetState();
        out += encoder.encode(text.sliced(start));
    }
    return out;
}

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
    const QByteArray out = Native(outputPath);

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

// Standard output takes bytes as they are here.
void PreferLargePages(void *data, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    // Only the whole 2 MiB pages inside the buffer.
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + uintptr_t(bytes)) & ~(kLargePage - 1);
    if (to > from)
        (void)::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);  // a hint: a refusal changes nothing
#else
    (void)data;
    (void)bytes;
#endif
}

void SetStandardStreamsBinary() {}

bool HasOwnConsole() { return false; }

QString SystemPath(const QString &path) { return path; }

}  // namespace lumenra::platform
