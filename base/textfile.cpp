#include "base/textfile.h"

#include "base/codec.h"
#include "base/fspath.h"
#include "base/platform/errors.h"
#include "base/platform/files.h"
#include "base/platform/process.h"
#include "base/workpool.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <new>
#include <vector>

namespace lumenra {

namespace {

const QByteArray kCrLf("\r\n", 2);

// Opens an existing file for reading; a missing one (or a directory) leaves file closed,
// sets *missing and is no error.
Status OpenExisting(const QString &context, const QString &path, platform::NativeFile &file, bool *missing)
{
    *missing = false;
    if (!FileExists(path)) {
        *missing = true;
        return Status::Ok();
    }
    const int err = file.open(path, platform::NativeFile::Mode::Read);
    if (err == 0)
        return Status::Ok();
    // Gone between the test and the open: still a missing file.
    if (platform::IsFileNotFoundError(err) && !FileExists(path)) {
        *missing = true;
        return Status::Ok();
    }
    return FileError(context, path, err);
}

// Reads an existing file whole; a missing one (or a directory) gives empty bytes and
// sets *missing.
Result<QByteArray> ReadExisting(const QString &context, const QString &path, bool *missing)
{
    platform::NativeFile file;
    if (const Status st = OpenExisting(context, path, file, missing); !st.ok())
        return st;
    if (*missing)
        return QByteArray();
    QByteArray bytes;
    const int err = file.readAll(bytes);
    file.close();
    if (err != 0)
        return FileError(context, path, err);
    return bytes;
}

Status WriteBytes(const QString &context, const QString &path, platform::NativeFile::Mode mode, QByteArrayView bytes)
{
    platform::NativeFile file;
    int err = file.open(path, mode);
    if (err != 0)
        return FileError(context, path, err);
    err = file.write(bytes);
    const int closeErr = file.close();
    if (err == 0)
        err = closeErr;
    return err == 0 ? Status::Ok() : FileError(context, path, err);
}

}  // namespace

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(ToFsPath(path));
    return info.exists() && !info.isDir();
}

Status WriteTextFile(const QString &path, const QString &text)
{
    return WriteBytes(QStringLiteral("WriteTextFile"), path, platform::NativeFile::Mode::Truncate,
                      codec::Encode(text) + kCrLf);
}

Status AppendLine(const QString &path, const QString &text)
{
    const QString context = QStringLiteral("AppendLine");
    if (!FileExists(path)) {
        if (Status s = WriteBytes(context, path, platform::NativeFile::Mode::Truncate, kCrLf); !s.ok())
            return s;
    }
    return WriteBytes(context, path, platform::NativeFile::Mode::Append, codec::Encode(text) + kCrLf);
}

namespace {

// The text of a file whose lines are found on its bytes: converted whole, a lead byte of
// code page 936 right before a CR would take the CR as its second byte (as Windows'
// conversion does) and two lines would become one; such a file is converted a line at a
// time instead.
QString DecodeByLines(QByteArrayView bytes)
{
    if (codec::HasUtf8Bom(bytes))
        return codec::DecodeFile(bytes);
    bool leadBeforeCr = false;
    for (qsizetype i = 1; i < bytes.size() && !leadBeforeCr; ++i) {
        const auto before = static_cast<unsigned char>(bytes[i - 1]);
        leadBeforeCr = bytes[i] == '\r' && before >= 0x81 && before <= 0xFE;
    }
    if (!leadBeforeCr)
        return codec::Decode(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            continue;
        text += codec::Decode(bytes.sliced(start, i - start));
        text += u'\r';
        start = i + 1;
    }
    text += codec::Decode(bytes.sliced(start));
    return text;
}

}  // namespace

Result<QString> ReadTextFileCrLf(const QString &path)
{
    bool missing = false;
    Result<QByteArray> bytes = ReadExisting(QStringLiteral("ReadTextFileCrLf"), path, &missing);
    if (!bytes.ok())
        return bytes.status;
    const QString text = DecodeByLines(bytes.value);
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

Result<QString> ReadTextFileAsIs(const QString &path)
{
    bool missing = false;
    Result<QByteArray> bytes = ReadExisting(QStringLiteral("ReadTextFileAsIs"), path, &missing);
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
        const Status s = FileError(QStringLiteral("ReadFileBytes"), path, platform::kFileNotFoundError);
        return Status::NotFound(s.context(), s.detail());
    }
    return bytes;
}

Status ReadFilePieces(const QString &path, qsizetype pieceBytes, const std::function<bool(QByteArrayView)> &take)
{
    const QString context = QStringLiteral("ReadFileBytes");
    platform::NativeFile file;
    bool missing = false;
    if (const Status st = OpenExisting(context, path, file, &missing); !st.ok() || missing)
        return st;
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    int err = 0;
    for (qint64 offset = 0;;) {
        qint64 got = 0;
        err = file.readAt(offset, piece.data(), pieceBytes, got);
        if (err != 0)
            break;
        if (got > 0 && !take(QByteArrayView(piece.constData(), qsizetype(got))))
            break;
        if (got < pieceBytes)
            break;
        offset += got;
    }
    file.close();
    return err == 0 ? Status::Ok() : FileError(context, path, err);
}

Result<QByteArray> ReadFileBytesOnWorkers(const QString &path, int workers, std::optional<LineEndCounts> *counts)
{
    if (counts)
        counts->reset();
    constexpr qint64 kPiece = qint64(4) << 20;
    if (workers <= 1)
        return ReadFileBytes(path);
    const QString context = QStringLiteral("ReadFileBytes");
    platform::NativeFile file;
    bool missing = false;
    if (const Status st = OpenExisting(context, path, file, &missing); !st.ok())
        return st;
    if (missing)
        return QByteArray();
    qint64 size = 0;
    if (file.size(size) != 0 || size < 2 * kPiece || size >= (qint64(1) << 31)) {
        // Not worth the pieces: read whole on the handle already open.
        QByteArray bytes;
        if (const int err = file.readAll(bytes); err != 0)
            return FileError(context, path, err);
        return bytes;
    }
    QByteArray bytes;
    try {
        bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc &) {
        return FileError(context, path, platform::kOutOfMemoryError);
    }
    platform::PreferLargePages(bytes.data(), bytes.size());
    const qsizetype pieces = qsizetype((size + kPiece - 1) / kPiece);
    std::atomic<bool> whole = true;
    // Each piece's line ends, counted as if it stood alone; a CR LF across two pieces is
    // added below.
    std::vector<LineEndCounts> pieceCounts(counts ? static_cast<size_t>(pieces) : 0);
    RunJobs(
        pieces, workers,
        [&](qsizetype i) {
            const qint64 at = qint64(i) * kPiece;
            const qint64 length = std::min(kPiece, size - at);
            qint64 got = 0;
            if (file.readAt(at, bytes.data() + at, length, got) != 0 || got != length)
                whole = false;
            else if (counts)
                pieceCounts[size_t(i)] =
                    CountLineEnds(QByteArrayView(bytes.data() + at, qsizetype(length)), 0, qsizetype(length));
        },
        [] { return true; });
    // A file that changed size meanwhile (or a read that failed) is read again the plain way.
    char more = 0;
    qint64 extra = 0;
    if (!whole || file.readAt(size, &more, 1, extra) != 0 || extra != 0)
        return ReadFileBytes(path);
    if (counts) {
        LineEndCounts all;
        for (qsizetype i = 0; i < pieces; ++i) {
            const LineEndCounts &c = pieceCounts[size_t(i)];
            all.cr += c.cr;
            all.lf += c.lf;
            all.crlf += c.crlf;
            all.high = all.high || c.high;
            const qsizetype at = i * qsizetype(kPiece);
            if (i > 0 && bytes[at] == '\n' && bytes[at - 1] == '\r')
                ++all.crlf;
        }
        *counts = all;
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
    return Status::Error(code, context, DisplayPath(path) + QStringLiteral(": ") + platform::ErrorText(systemError));
}

bool IsDevicePath(const QString &path)
{
#ifdef Q_OS_WIN
    QString name = QDir::fromNativeSeparators(path);
    if (name.startsWith(QLatin1String("//./")) || name.startsWith(QLatin1String("//?/")))
        return true;
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    const QString stem = (dot < 0 ? name : name.left(dot)).trimmed().toUpper();
    static const QStringList kDevices = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                         QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    const bool numbered = stem.size() == 4 &&
                          (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
                          stem[3] >= u'1' && stem[3] <= u'9';
    return kDevices.contains(stem) || numbered;
#else
    (void)path;
    return false;
#endif
}

Status CheckSourceFile(const QString &path, qint64 maxBytes)
{
    const QString context = QStringLiteral("CheckSourceFile");
    if (IsDevicePath(path))
        return Status::BadFormat(
            context, path + QStringLiteral(": a device or pipe name, not a file; only regular files are read"));
    const QFileInfo info(path);
    if (!info.exists())
        return Status::Ok();
    if (!info.isFile())
        return Status::BadFormat(
            context,
            path + QStringLiteral(": not a regular file (a device, pipe or folder); only regular files are read"));
    if (info.size() > maxBytes)
        return Status::OutOfRange(context, path + QStringLiteral(": larger than %1 bytes").arg(maxBytes));
    return Status::Ok();
}

}  // namespace lumenra
