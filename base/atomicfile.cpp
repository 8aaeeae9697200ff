#include "base/atomicfile.h"

#include "base/fspath.h"
#include "base/platform/errors.h"
#include "base/platform/files.h"
#include "base/platform/renames.h"
#include "base/textfile.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace lumenra {

namespace {

using platform::NativeFile;

const QString kTempSuffix = QStringLiteral(".lmtmp");

std::atomic<FileChangeObserver *> g_observer{nullptr};

Status Before(const QString &path, const QString &target, FileChange change)
{
    FileChangeObserver *o = g_observer.load();
    return o ? o->beforeChange(path, target, change) : Status::Ok();
}

void After(const QString &path, const QString &target)
{
    if (FileChangeObserver *o = g_observer.load())
        o->afterChange(path, target);
}

Status WriteInPlace(const QString &path, QByteArrayView bytes, SyncMode sync)
{
    const QString context = QStringLiteral("RewriteInPlace");
    NativeFile file;
    int err = file.open(path, NativeFile::Mode::ReadWrite);
    if (err != 0)
        return FileError(context, path, err);
    err = file.write(bytes);
    if (err == 0)
        err = file.truncate(bytes.size());
    if (err == 0 && sync == SyncMode::Flush)
        err = file.flush();
    const int closeErr = file.close();
    if (err == 0)
        err = closeErr;
    return err == 0 ? Status::Ok() : FileError(context, path, err);
}

// The file a write to path lands in: symbolic links followed (a chain too; a link whose
// target is missing gives that target).
QString ResolveLinks(const QString &path)
{
    QFileInfo info(ToFsPath(path));
    for (int hops = 0; hops < 40 && info.isSymbolicLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.filePath();
}

}  // namespace

QString TempPathFor(const QString &path) { return path + kTempSuffix; }

bool IsTempPath(const QString &path) { return path.endsWith(kTempSuffix); }

Status RewriteInPlace(const QString &path, QByteArrayView bytes)
{
    if (platform::IsReadOnlyFile(path))
        return FileError(QStringLiteral("RewriteInPlace"), path, platform::AccessDeniedError());
    if (Status st = Before(path, path, FileChange::InPlace); !st.ok())
        return st;
    Status written = WriteInPlace(path, bytes, SyncMode::None);
    if (written.ok())
        After(path, path);
    return written;
}

Result<PreparedReplacement> PrepareReplacement(const QString &path, QByteArrayView bytes, SyncMode sync,
                                               const QString &tempFolder)
{
    return PrepareReplacement(
        path, [bytes](const std::function<bool(QByteArrayView)> &write) { write(bytes); }, sync, tempFolder);
}

Result<PreparedReplacement> PrepareReplacement(const QString &path, const ContentWriter &produce, SyncMode sync,
                                               const QString &tempFolder)
{
    const QString context = QStringLiteral("ReplaceFileAtomically");
    // One lookup tells whether the file is there, a link, or marked read-only.
    platform::FileFacts facts = platform::InspectFile(path);
    PreparedReplacement p{path, path, QString(), false};
    if (facts.link) {
        p.target = ResolveLinks(path);
        facts = platform::InspectFile(p.target);
    }
    p.temp = tempFolder.isEmpty() || facts.link ? TempPathFor(p.target) : TempPathFor(tempFolder + FileNamePart(path));
    p.targetExisted = facts.exists;

    // A file marked read-only stays as it is: the rename below would ignore the mark.
    if (facts.readOnly)
        return FileError(context, path, platform::AccessDeniedError());

    NativeFile file;
    int err = file.open(p.temp, NativeFile::Mode::Truncate);
    if (err != 0) {
        // A failed open may still have left an empty file (e.g. a quota refusal).
        if (FileExists(p.temp))
            platform::RemoveFile(p.temp);
        return FileError(context, path, err);
    }
    // The replaced file keeps its permissions.
    if (facts.exists)
        (void)file.setModeOf(facts);
    // The first failing write's error; nothing is written after it.
    produce([&](QByteArrayView piece) {
        if (err == 0)
            err = file.write(piece);
        return err == 0;
    });
    if (err == 0 && sync == SyncMode::Flush)
        err = file.flush();
    // Renamed over an existing file, the new one would have its blocks allocated and
    // its writeback started inside the rename (ext4 does so for replaced files): start
    // that here, on the thread that wrote it, not on the one that commits.
    if (err == 0 && sync == SyncMode::None && facts.exists)
        file.startWriteback();
    const int closeErr = file.close();
    if (err == 0)
        err = closeErr;
    if (err != 0) {
        platform::RemoveFile(p.temp);
        return FileError(context, path, err);
    }
    // The observer keeps the old file now, and notes the new one's state, on the thread
    // that prepared it (the commit then finds it kept); a replacement dropped afterwards
    // leaves the old file as it was, which its kept version then equals.
    FileChangeObserver *observer = g_observer.load();
    if (Status st = observer ? observer->replacementPrepared(p.path, p.target, p.temp) : Status::Ok(); !st.ok()) {
        platform::RemoveFile(p.temp);
        return st;
    }
    return p;
}

Status CommitReplacement(const PreparedReplacement &p, SyncMode sync, bool folderSyncedLater)
{
    const QString context = QStringLiteral("ReplaceFileAtomically");
    const bool targetExists = p.targetExisted;
    const bool writeThrough = sync == SyncMode::Flush && !(folderSyncedLater && platform::RenameDurableBySyncFolder());
    if (Status st = Before(p.path, p.target, FileChange::Rename); !st.ok()) {
        platform::RemoveFile(p.temp);
        return st;
    }
    const int err = platform::RenameReplacing(p.temp, p.target, writeThrough);
    if (err == 0) {
        After(p.path, p.target);
        return Status::Ok();
    }

    // A target held open by another program cannot be replaced, only rewritten.
    if (targetExists && platform::IsRenameRefusedByOpenFile(err)) {
        const Result<QByteArray> bytes = ReadFileBytes(p.temp);
        platform::RemoveFile(p.temp);
        if (!bytes.ok())
            return bytes.status;
        if (Status st = Before(p.path, p.target, FileChange::InPlace); !st.ok())
            return st;
        Status written = WriteInPlace(p.target, bytes.value, sync);
        if (written.ok())
            After(p.path, p.target);
        return written;
    }
    platform::RemoveFile(p.temp);
    return FileError(context, p.path, err);
}

void SyncTargetFolder(const QString &folder) { platform::SyncFolder(folder); }

void DiscardReplacement(const PreparedReplacement &p) { platform::RemoveFile(p.temp); }

Status ReplaceFileAtomically(const QString &path, QByteArrayView bytes, SyncMode sync)
{
    return ReplaceFileAtomically(
        path, [bytes](const std::function<bool(QByteArrayView)> &write) { write(bytes); }, sync);
}

Status ReplaceFileAtomically(const QString &path, const ContentWriter &produce, SyncMode sync)
{
    // An observer keeps the old file, and puts what it noted on disk, before the new
    // bytes are written (see FileChangeObserver::changesAnnounced).
    if (FileChangeObserver *o = g_observer.load()) {
        if (Status st = o->beforeChange(path, ResolveLinks(path), FileChange::Prepare); !st.ok())
            return st;
        if (Status st = o->changesAnnounced(); !st.ok())
            return st;
    }
    Result<PreparedReplacement> prepared = PrepareReplacement(path, produce, sync);
    if (!prepared.ok())
        return prepared.status;
    return CommitReplacement(prepared.value, sync);
}

void RemoveLeftoverTemporary(const QString &path)
{
    (void)platform::RemoveFile(TempPathFor(path));  // usually there is none to remove
}

void RemoveLeftoverTemporaries(const QString &folder, const QString &storeNameFilter)
{
    // One unsorted pass over the folder (which may hold thousands of store files) for
    // both the files and the workers' folders; both end in the temporary suffix.
    QDir dir(ToFsPath(folder));
    const QFileInfoList found =
        dir.entryInfoList({QStringLiteral("*") + kTempSuffix},
                          QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    const QString fileFilter = storeNameFilter + kTempSuffix;
    for (const QFileInfo &entry : found) {
        if (entry.isDir()) {
            RemoveLeftoverTemporaries(entry.filePath(), storeNameFilter);
            dir.rmdir(entry.fileName());  // stays when it holds anything else
        } else if (QDir::match(fileFilter, entry.fileName())) {
            platform::RemoveFile(dir.filePath(entry.fileName()));
        }
    }
}

FileChangeObserver *SetFileChangeObserver(FileChangeObserver *observer) { return g_observer.exchange(observer); }

Status NoteBeforeChange(const QString &path, FileChange change) { return Before(path, ResolveLinks(path), change); }

bool FileChangesObserved() { return g_observer.load() != nullptr; }

Status NoteChangesAnnounced()
{
    FileChangeObserver *o = g_observer.load();
    return o ? o->changesAnnounced() : Status::Ok();
}

void NoteAfterChange(const QString &path) { After(path, ResolveLinks(path)); }

QString TempFolderIn(const QString &folder, const QString &prefix)
{
    QString f = folder;
    if (!f.endsWith(QLatin1Char('\\')) && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('\\');
    return f + prefix + kTempSuffix + QLatin1Char('\\');
}

}  // namespace lumenra
