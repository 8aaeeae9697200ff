#include "textfile.h"

#include "codec.h"
#include "fspath.h"
#include "platform.h"

#include <QFileInfo>

#include <cerrno>

namespace lumenra {

namespace {

const QByteArray kCrLf("\r\n", 2);

#ifdef Q_OS_WIN
constexpr int kNoSuchFile = 2;  // ERROR_FILE_NOT_FOUND
#else
constexpr int kNoSuchFile = ENOENT;
#endif

// Reads an existing file whole; a missing one (or a directory) gives empty bytes and
// sets *missing.
Result<QByteArray> ReadExisting(const QString &context, const QString &path, bool *missing)
{
    *missing = false;
    if (!FileExists(path)) {
        *missing = true;
        return QByteArray();
    }
    platform::NativeFile file;
    int err = file.open(path, platform::NativeFile::Mode::Read);
    if (err != 0) {
        // Gone between the test and the open: still a missing file.
        if (platform::IsFileNotFoundError(err) && !FileExists(path)) {
            *missing = true;
            return QByteArray();
        }
        return FileError(context, path, err);
    }
    QByteArray bytes;
    err = file.readAll(bytes);
    file.close();
    if (err != 0)
        return FileError(context, path, err);
    return bytes;
}

bool WriteBytes(const QString &path, platform::NativeFile::Mode mode, QByteArrayView bytes)
{
    platform::NativeFile file;
    if (file.open(path, mode) != 0)
        return false;
    const int writeErr = file.write(bytes);
    const int closeErr = file.close();
    return writeErr == 0 && closeErr == 0;
}

}  // namespace

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(ToFsPath(path));
    return info.exists() && !info.isDir();
}

bool WriteTextFile(const QString &path, const QString &text)
{
    return WriteBytes(path, platform::NativeFile::Mode::Truncate, codec::Encode(text) + kCrLf);
}

bool AppendLine(const QString &path, const QString &text)
{
    if (!FileExists(path) && !WriteBytes(path, platform::NativeFile::Mode::Truncate, kCrLf))
        return false;
    return WriteBytes(path, platform::NativeFile::Mode::Append, codec::Encode(text) + kCrLf);
}

Result<QString> ReadTextFile(const QString &path)
{
    bool missing = false;
    Result<QByteArray> bytes = ReadExisting(QStringLiteral("ReadTextFile"), path, &missing);
    if (!bytes.ok())
        return bytes.status;
    const QString text = codec::DecodeFile(bytes.value);
    // Lines end at CR LF or at a lone CR; a lone LF stays inside its line. Each line
    // comes back followed by CR LF, the last one too.
    QString out;
    out.reserve(text.size() + 2);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            i += (i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            continue;
        }
        out += c;
        ++i;
        if (i == n)
            out += QLatin1String("\r\n");
    }
    return out;
}

Result<QString> ReadWholeFile(const QString &path)
{
    bool missing = false;
    Result<QByteArray> bytes = ReadExisting(QStringLiteral("ReadWholeFile"), path, &missing);
    if (!bytes.ok())
        return bytes.status;
    return codec::DecodeFile(bytes.value);
}

Result<QByteArray> ReadFileBytes(const QString &path, bool reportMissing)
{
    bool missing = false;
    Result<QByteArray> bytes = ReadExisting(QStringLiteral("ReadFileBytes"), path, &missing);
    if (missing && reportMissing) {
        // Always NotFound, also inside a missing folder: callers test for this one code.
        const Status s = FileError(QStringLiteral("ReadFileBytes"), path, kNoSuchFile);
        return Status::Error(ErrorCode::NotFound, s.context(), s.detail());
    }
    return bytes;
}

Status FileError(const QString &context, const QString &path, int systemError)
{
    ErrorCode code = ErrorCode::IoError;
    if (platform::IsFileNotFoundError(systemError)) {
        // A missing file in a missing folder is a missing path, as Windows reports it.
        const QFileInfo info(ToFsPath(path));
        code = QFileInfo(info.absolutePath()).isDir() ? ErrorCode::NotFound : ErrorCode::PathNotFound;
    } else if (platform::IsPathNotFoundError(systemError)) {
        code = ErrorCode::PathNotFound;
    } else if (platform::IsAccessDeniedError(systemError)) {
        code = ErrorCode::AccessDenied;
    }
    return Status::Error(code, context, path + QStringLiteral(": ") + platform::ErrorText(systemError));
}

}  // namespace lumenra
