// The run backup while a run changes files: the kept old versions and the journal.
#include "store/backup.h"

#include "base/fspath.h"
#include "base/platform/errors.h"
#include "base/platform/files.h"
#include "base/platform/renames.h"
#include "base/textfile.h"
#include "base/workpool.h"
#include "store/backupmanifest.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace lumenra::store {

using namespace backup;

namespace {

Status WriteWhole(const QString &path, QByteArrayView bytes)
{
    platform::NativeFile file;
    int err = file.open(path, platform::NativeFile::Mode::Truncate);
    if (err == 0)
        err = file.write(bytes);
    if (err == 0)
        err = file.flush();  // a kept copy is on disk before the file it keeps changes
    const int closeErr = file.close();
    if (err == 0)
        err = closeErr;
    if (err != 0)
        return Status::IoError(kContext, DisplayPath(path) + QStringLiteral(": ") + platform::ErrorText(err));
    return Status::Ok();
}

// Keeps target's old bytes as kept: a link, or a copy where a link cannot keep them (a
// rewrite in place overwrites them) or the file system refuses one. Returns whether
// there were old bytes (a link refused for a missing file tells that the change
// creates it) and whether the kept file is a link.
Status KeepOldBytes(const QString &target, const QString &kept, FileChange change, bool &keptAny, bool &linked)
{
    const int linkError = change == FileChange::InPlace ? -1 : platform::MakeHardLink(target, kept);
    keptAny = linked = linkError == 0;
    if (linked || (linkError > 0 && platform::IsFileNotFoundError(linkError)) || !platform::StampOf(target).exists)
        return Status::Ok();
    keptAny = true;
    const Result<QByteArray> bytes = ReadFileBytes(target, true);
    return bytes.ok() ? WriteWhole(kept, bytes.value) : bytes.status;
}

QString MissingStamp() { return StampText({}); }

}  // namespace

struct BackupRun::Folder {
    QString base;  // the LumenraBackup folder
    QString dir;   // this run's folder in it
    QString id;
    platform::NativeFile manifest;
    QStringList names;
    QByteArray queued;         // journal lines the next write writes
    unsigned keptFolders = 0;  // bit k: subfolder k got a kept file since the last sync
    bool newFolders = true;    // the run's folders are not yet synced into their parents
};

struct BackupRun::Batch {
    struct Part {
        Folder *folder;
        QByteArray lines;
        unsigned keptFolders;
        bool newFolders;
    };
    std::vector<Part> parts;
    uint64_t upto = 0;  // the last line taken
    bool toDisk = false;
};

BackupRun::BackupRun(const QString &root, int keep, const QString &kind, const QString &undoes)
    : cwd_(QDir::currentPath()), root_(CleanAbsolute(root, cwd_)), keep_(keep), kind_(kind), undoes_(undoes)
{
    if (keep_ > 0) {
        previous_ = SetFileChangeObserver(this);
        installed_ = true;
    }
}

BackupRun::~BackupRun()
{
    if (installed_)
        SetFileChangeObserver(previous_);
    for (Folder *f : folders_) {
        // Lines still queued belong to files that were not changed; written for --list.
        if (!f->queued.isEmpty())
            (void)f->manifest.write(f->queued);  // nothing depends on them
        (void)f->manifest.close();               // nothing more to write
        delete f;
    }
}

QString BackupRun::id() const
{
    std::lock_guard lock(mutex_);
    return folders_.isEmpty() || !changedAny_ ? QString() : folders_.first()->id;
}

void BackupRun::finish(bool success)
{
    if (installed_) {
        SetFileChangeObserver(previous_);
        installed_ = false;
    }
    uint64_t last = 0;
    {
        std::lock_guard lock(mutex_);
        if (!changedAny_) {
            // Files were only noted (announced or prepared), none changed: nothing to undo.
            for (Folder *f : folders_) {
                (void)f->manifest.close();
                (void)QDir(f->dir).removeRecursively();  // a folder left over lists as a run that changed nothing
                delete f;
            }
            folders_.clear();
            return;
        }
        for (Folder *f : folders_)
            last = queueLine(*f, QStringLiteral("E\t") + NowText());  // a run without it lists as interrupted
    }
    // Written, not synced: the end line and the files' states say nothing about the
    // order, and a sync here would wait for the bytes of every file the run wrote.
    (void)settle(last, false);  // a failure shows as an interrupted run
    std::lock_guard lock(mutex_);
    for (Folder *f : folders_) {
        (void)f->manifest.close();
        if (success)
            PruneRuns(f->base, keep_, f->id);
    }
}

uint64_t BackupRun::queueLine(Folder &folder, const QString &line)
{
    folder.queued += (line + QLatin1Char('\n')).toUtf8();
    return ++queued_;
}

void BackupRun::queueToBe(Entry &entry, const QString &toBe)
{
    entry.toBe = toBe;
    entry.toBeLine =
        queueLine(*entry.folder, QStringLiteral("B\t") + QString::number(entry.number) + QLatin1Char('\t') + toBe);
}

BackupRun::Batch BackupRun::takeBatch(bool toDisk)
{
    Batch batch;
    batch.upto = queued_;
    batch.toDisk = toDisk;
    for (Folder *f : folders_) {
        // A write alone leaves the folders to sync to the next sync.
        batch.parts.push_back({f, std::exchange(f->queued, {}), toDisk ? std::exchange(f->keptFolders, 0u) : 0u,
                               toDisk && std::exchange(f->newFolders, false)});
    }
    return batch;
}

Status BackupRun::writeBatch(Batch &batch)
{
    for (Batch::Part &p : batch.parts) {
        const int err = p.lines.isEmpty() ? 0 : p.folder->manifest.write(p.lines);
        if (err != 0)
            return Status::IoError(kContext, DisplayPath(Join(p.folder->dir, kManifest)) + QStringLiteral(": ") +
                                                 platform::ErrorText(err));
    }
    return Status::Ok();
}

Status BackupRun::syncBatch(const Batch &batch)
{
    // Every sync this needs (the manifests, the kept files' folders, the run's folders in
    // their parents the first time) is issued at once, on threads of their own, so that
    // the file system can commit them together instead of one after another. Folder
    // syncs do nothing where renames are durable by themselves (Windows).
    QStringList folders;
    if (platform::RenameDurableBySyncFolder()) {
        for (const Batch::Part &p : batch.parts) {
            for (int k = 0; k < kKeptFolders; ++k)
                if (p.keptFolders & (1u << k))
                    folders << Join(p.folder->dir, QString::number(k));
            if (p.newFolders)
                folders << p.folder->dir << p.folder->base << QFileInfo(p.folder->base).path();
        }
    }
    const qsizetype manifests = qsizetype(batch.parts.size());
    const qsizetype syncs = manifests + folders.size();
    std::vector<int> errors(batch.parts.size(), 0);
    RunJobs(
        syncs, int(syncs),
        [&](qsizetype i) {
            if (i < manifests)
                errors[size_t(i)] = batch.parts[size_t(i)].folder->manifest.flush();
            else
                platform::SyncFolder(folders[i - manifests]);
        },
        [] { return true; });
    for (size_t i = 0; i < errors.size(); ++i)
        if (errors[i] != 0)
            return Status::IoError(kContext, DisplayPath(Join(batch.parts[i].folder->dir, kManifest)) +
                                                 QStringLiteral(": ") + platform::ErrorText(errors[i]));
    return Status::Ok();
}

Status BackupRun::settle(uint64_t number, bool toDisk)
{
    std::unique_lock lock(mutex_);
    while ((toDisk ? durable_ : written_) < number) {
        if (!journalFailure_.ok())
            return journalFailure_;
        if (busy_) {
            settled_.wait(lock);
            continue;
        }
        // This thread writes every line queued so far; the others queue meanwhile.
        busy_ = true;
        Batch batch = takeBatch(toDisk);
        lock.unlock();
        Status status = writeBatch(batch);
        if (status.ok() && toDisk)
            status = syncBatch(batch);
        lock.lock();
        busy_ = false;
        if (!status.ok()) {
            journalFailure_ = status;
        } else {
            written_ = std::max(written_, batch.upto);
            if (toDisk)
                durable_ = std::max(durable_, batch.upto);
        }
        settled_.notify_all();
    }
    return Status::Ok();
}

BackupRun::Folder *BackupRun::folderFor(const QString &relative, Status &status)
{
    const bool dzh = relative.startsWith(kDzhStore, Qt::CaseInsensitive);
    const QString base = Join(root_, dzh ? kDzhBackup : kTdxBackup);
    for (Folder *f : folders_)
        if (f->base == base)
            return f;
    Folder *f = openRunFolder(base, status);
    if (!f)
        return nullptr;
    QString header = QStringLiteral("lumenra-backup\t1\nT\t") + NowText() + QStringLiteral("\nK\t") + Escape(kind_);
    if (!undoes_.isEmpty())
        header += QLatin1Char('\t') + undoes_;
    queueLine(*f, header);
    folders_.append(f);
    return f;
}

BackupRun::Folder *BackupRun::openRunFolder(const QString &base, Status &status)
{
    if (!QDir().mkpath(base)) {
        status = Status::AccessDenied(kContext, DisplayPath(base));
        return nullptr;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    auto *f = new Folder;
    f->base = base;
    // Numbers only grow within one second, so that a run removed by pruning does not
    // hand its number to a newer run, which would then sort before older ones.
    int first = 1;
    for (const QString &existing : RunIdsIn(base))
        if (existing.startsWith(stamp))
            first = std::max(first, existing.mid(16).toInt() + 1);
    for (int n = first; n < first + 100000; ++n) {
        const QString id = stamp + QLatin1Char('-') + QString::number(n);
        if (QDir(base).mkdir(id)) {  // false when another run took that id
            f->id = id;
            f->dir = Join(base, id);
            break;
        }
    }
    int err = f->id.isEmpty() ? platform::AccessDeniedError()
                              : f->manifest.open(Join(f->dir, kManifest), platform::NativeFile::Mode::Append);
    for (int k = 0; err == 0 && k < kKeptFolders; ++k)
        if (!QDir(f->dir).mkdir(QString::number(k)))
            err = platform::AccessDeniedError();
    if (err != 0) {
        status = Status::IoError(kContext, DisplayPath(f->dir.isEmpty() ? base : f->dir) + QStringLiteral(": ") +
                                               platform::ErrorText(err));
        delete f;
        return nullptr;
    }
    return f;
}

QString BackupRun::keyOf(const QString &path, QString *relativeOut) const
{
    const QString full = CleanAbsolute(path, cwd_);
    if (!full.startsWith(root_ + QLatin1Char('/'), PathCase()))
        return {};
    const QString relative = full.mid(root_.size() + 1);
    if (DataNameOf(relative).isEmpty())
        return {};  // not a store file: nothing of DZH's or TDX's
    if (relativeOut)
        *relativeOut = relative;
    return platform::PathsIgnoreCase() ? relative.toLower() : relative;
}

QString BackupRun::keyFor(const QString &path, QString &relative) const
{
    // A file seen before in this run (its replacement prepared, the usual case of a
    // commit) is found by the path as the writer named it, without working out its key.
    {
        std::lock_guard lock(mutex_);
        if (auto it = keyOfPath_.constFind(path); it != keyOfPath_.constEnd())
            return *it;
    }
    return keyOf(path, &relative);
}

Status BackupRun::beforeChange(const QString &path, const QString &target, FileChange change)
{
    return noteChange(path, target, change, change == FileChange::Remove ? MissingStamp() : QString());
}

Status BackupRun::replacementPrepared(const QString &path, const QString &target, const QString &temp)
{
    // The prepared file's state is the target's once it is renamed over it; read here,
    // on the thread that prepared it, rather than after the rename on the one that commits.
    const platform::FileStamp toBe = platform::StampOf(temp);
    return noteChange(path, target, FileChange::Prepare, toBe.exists ? StampText(toBe) : QString());
}

Status BackupRun::noteChange(const QString &path, const QString &target, FileChange change, const QString &toBe)
{
    QString relative;
    const QString key = keyFor(path, relative);
    if (key.isEmpty())
        return Status::Ok();

    Status status;
    Entry e;
    {
        std::unique_lock lock(mutex_);
        if (auto it = entries_.find(key); it != entries_.end())
            return changeOfSeen(*it, target, change, toBe, lock);
        if (relative.isEmpty())
            (void)keyOf(path, &relative);
        e.folder = folderFor(relative, status);
        if (!e.folder)
            return status;
        e.number = next_++;
        entries_.insert(key, e);  // taken; the old bytes are kept below, outside the lock
    }
    // The workers that prepare replacements keep their files at the same time, each link
    // into one of a few folders, so that they seldom wait on one folder.
    const Status kept = KeepOldBytes(target, KeptPath(e.folder->dir, e.number), change, e.kept, e.sharesBytes);
    if (!kept.ok()) {
        std::lock_guard lock(mutex_);
        entries_.remove(key);
        return kept;
    }
    return journalEntry(key, path, relative, e, change, toBe);
}

Status BackupRun::changeOfSeen(Entry &entry, const QString &target, FileChange change, const QString &toBe,
                               std::unique_lock<std::mutex> &lock)
{
    // Its oldest version is kept already, unless the kept link still shares the bytes
    // that a rewrite in place would overwrite. Either way its entry line must be on disk
    // before the change, and the line of the state it leads to written.
    if (!toBe.isEmpty())
        queueToBe(entry, toBe);
    else if (change == FileChange::InPlace)
        entry.toBe.clear();  // its state is read after the rewrite
    // A replacement prepared: its line waits in the queue for the commit, which writes it
    // with those of the files prepared meanwhile.
    if (change == FileChange::Prepare)
        return Status::Ok();
    if (change == FileChange::InPlace && entry.sharesBytes) {
        if (Status st = unshareKept(entry, target); !st.ok())
            return st;
    }
    const uint64_t entryLine = entry.line, toBeLine = entry.toBeLine;
    lock.unlock();
    if (Status st = settle(entryLine, true); !st.ok())
        return st;
    return settle(toBeLine, false);
}

Status BackupRun::unshareKept(Entry &entry, const QString &target)
{
    const QString kept = KeptPath(entry.folder->dir, entry.number);
    const Result<QByteArray> bytes = ReadFileBytes(target, true);
    if (!bytes.ok())
        return bytes.status;
    const QString copy = kept + QStringLiteral(".copy");
    if (Status st = WriteWhole(copy, bytes.value); !st.ok())
        return st;
    if (const int err = platform::RenameReplacing(copy, kept, false); err != 0) {
        (void)platform::RemoveFile(copy);
        return Status::IoError(kContext, DisplayPath(kept) + QStringLiteral(": ") + platform::ErrorText(err));
    }
    entry.sharesBytes = false;
    entry.folder->keptFolders |= 1u << (entry.number % kKeptFolders);
    ++queued_;  // no line of its own: the copy's name is synced with the next sync
    entry.line = std::max(entry.line, queued_);
    return Status::Ok();
}

Status BackupRun::journalEntry(const QString &key, const QString &path, const QString &relative, Entry e,
                               FileChange change, const QString &toBe)
{
    std::unique_lock lock(mutex_);
    Folder &f = *e.folder;
    const QString name = DataNameOf(relative);
    if (!f.names.contains(name)) {
        f.names << name;
        queueLine(f, QStringLiteral("N\t") + Escape(name));
    }
    // The entry goes to the journal after its kept bytes and before the change.
    if (e.kept)
        f.keptFolders |= 1u << (e.number % kKeptFolders);
    e.line = queueLine(f, (e.kept ? QStringLiteral("R\t") : QStringLiteral("C\t")) + QString::number(e.number) +
                              QLatin1Char('\t') + Escape(relative));
    if (!toBe.isEmpty())
        queueToBe(e, toBe);
    entries_.insert(key, e);
    keyOfPath_.insert(path, key);
    lock.unlock();
    // A replacement only prepared (or announced) now is committed later, and its commit
    // waits for the entry line and its state to be then, together with those of the files
    // prepared meanwhile. Any other change follows at once.
    if (change == FileChange::Prepare)
        return Status::Ok();
    return settle(std::max(e.line, e.toBeLine), true);
}

Status BackupRun::changesAnnounced()
{
    uint64_t last = 0;
    {
        std::lock_guard lock(mutex_);
        last = queued_;
        if (durable_ >= last)
            return Status::Ok();
    }
    // Synced here, before the writer prepares any new bytes: a sync that ran while they
    // are written would wait for them as well (ext4 commits the files' newly allocated
    // blocks with the journal), and take several times as long.
    return settle(last, true);
}

void BackupRun::afterChange(const QString &path, const QString &target)
{
    QString relative;
    const QString key = keyFor(path, relative);
    if (key.isEmpty())
        return;
    std::unique_lock lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return;
    it->sharesBytes = false;
    changedAny_ = true;
    const QString line = QStringLiteral("A\t") + QString::number(it->number) + QLatin1Char('\t');
    if (!it->toBe.isEmpty()) {
        // The state its "B" line told, carried over by the rename: written with the next write.
        queueLine(*it->folder, line + std::exchange(it->toBe, {}));
        return;
    }
    // A rewrite in place: its state is read now and written at once, so that a run killed
    // right after it still tells the file as it left it.
    Folder &folder = *it->folder;
    lock.unlock();
    const QString state = StampText(platform::StampOf(target));
    lock.lock();
    const uint64_t number = queueLine(folder, line + state);
    lock.unlock();
    (void)settle(number, false);  // a failure fails the run's next change
}

}  // namespace lumenra::store
