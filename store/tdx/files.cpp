#include "store/tdx/files.h"

#include "store/market.h"

#include "base/atomicfile.h"
#include "base/fspath.h"
#include "base/platform/files.h"
#include "base/platform/renames.h"
#include "base/textfile.h"
#include "base/textrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace lumenra::store::tdx {

namespace {

QString Sep() { return QString(QDir::separator()); }

}  // namespace

QString JoinPath(const QString &root, const QStringList &parts)
{
    QString path = root;
    for (const QString &p : parts)
        path += Sep() + p;
    return path;
}

QString CollapseSeparators(const QString &path)
{
    QString out;
    out.reserve(path.size());
    const auto isSep = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    qsizetype i = 0;
    // A leading pair of separators names a network share; it stays as it is.
    if (path.size() >= 2 && isSep(path[0]) && path[1] == path[0] && (path.size() == 2 || !isSep(path[2]))) {
        out += path.left(2);
        i = 2;
    }
    while (i < path.size()) {
        const QChar c = path[i];
        out += c;
        if (isSep(c) && i + 1 < path.size() && path[i + 1] == c)
            ++i;  // the second of a pair
        ++i;
    }
    return out;
}

QString DataConfigPath(const QString &root)
{
    return JoinPath(root, {QStringLiteral("T0002"), QStringLiteral("signals"), QStringLiteral("datacfg.dat")});
}

QString DataConfigBackupPath(const QString &root)
{
    return JoinPath(root, {QStringLiteral("T0002"), QStringLiteral("signals"), QStringLiteral("datacfg_tmp.dat")});
}

namespace {

QString NumberInDecimal(const QString &numberText)
{
    const double n = LeadingNumber(numberText);
    if (!std::isfinite(n))
        return QStringLiteral("0");
    return QString::number(n, 'g', 15);
}

}  // namespace

QString SignalFolder(const QString &root, const QString &numberText)
{
    return JoinPath(root, {QStringLiteral("T0002"), QStringLiteral("signals"),
                           QStringLiteral("signals_user_") + NumberInDecimal(numberText)});
}

int SignalMarket(const QString &code) { return MarketOfCodeNumber(LeadingNumber(code)); }

QString SignalFilePath(const QString &root, const QString &numberText, const QString &code, bool forWriting)
{
    const QString path = SignalFolder(root, numberText) + Sep() + QString::number(SignalMarket(code)) +
                         QLatin1Char('_') + code + QStringLiteral(".dat");
    return forWriting ? CollapseSeparators(path) : path;
}

QString BlockFolder(const QString &programDir)
{
    QString dir = programDir;
    while (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return JoinPath(dir, {QStringLiteral("T0002"), QStringLiteral("blocknew")});
}

QString SetAsidePath(const QString &programDir)
{
    QString dir = programDir;
    if (!dir.endsWith(QLatin1Char('\\')) && !dir.endsWith(QLatin1Char('/')))
        dir += Sep();
    return dir + QStringLiteral("qov.tmp");
}

Status MoveAside(const QString &path, const QString &programDir)
{
    const QString context = QStringLiteral("MoveAside");
    if (!FileExists(path))
        return Status::NotFound(context, path);
    const QString target = SetAsidePath(programDir);
    if (Status st = NoteBeforeChange(path, FileChange::Remove); !st.ok())
        return st;
    int err = platform::RenameReplacing(path, target, false);
    if (err == 0) {
        NoteAfterChange(path);
        return Status::Ok();
    }
    // Another volume: copy, then remove the original only when the copy is complete.
    auto bytes = ReadFileBytes(path, true);
    if (!bytes.ok())
        return bytes.status;
    if (Status st = ReplaceFileAtomically(target, bytes.value); !st.ok())
        return st;
    err = platform::RemoveFile(path);
    if (err != 0)
        return FileError(context, path, err);
    NoteAfterChange(path);
    return Status::Ok();
}

Status PutBytesAt(const QString &path, QByteArrayView bytes, qint64 position)
{
    const QString context = QStringLiteral("PutBytesAt");
    if (position < 1)
        return Status::OutOfRange(context, QStringLiteral("position below 1"));
    if (Status st = NoteBeforeChange(path, FileChange::InPlace); !st.ok())
        return st;
    // At the end of the file (an append, the usual case): written without a buffer of
    // its own, so that a short write on a full disk reports the system's reason.
    if (const QFileInfo info(ToFsPath(path)); info.isFile() && info.size() == position - 1) {
        platform::NativeFile file;
        int err = file.open(path, platform::NativeFile::Mode::Append);
        if (err == 0)
            err = file.write(bytes);
        if (err == 0)
            err = file.flush();
        const int closed = file.close();
        if (err == 0)
            err = closed;
        if (err != 0)
            return FileError(context, path, err);
        NoteAfterChange(path);  // the run backup records the file's new state
        return Status::Ok();
    }
    QFile file(ToFsPath(path));
    if (!file.open(QIODevice::ReadWrite))
        return Status::Error(FileExists(path) ? ErrorCode::AccessDenied : ErrorCode::PathNotFound, context,
                             path + QStringLiteral(": ") + file.errorString());
    if (!file.seek(position - 1) || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return Status::IoError(context, path + QStringLiteral(": ") + file.errorString());
    file.close();
    NoteAfterChange(path);
    return Status::Ok();
}

bool FolderExists(const QString &path)
{
    const QFileInfo info(ToFsPath(path));
    return info.exists() && info.isDir();
}

}  // namespace lumenra::store::tdx
