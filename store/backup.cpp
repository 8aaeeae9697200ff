#include "store/backup.h"

#include "base/fspath.h"
#include "base/ini.h"
#include "base/platform/errors.h"
#include "base/platform/files.h"
#include "base/platform/renames.h"
#include "base/textfile.h"
#include "base/workpool.h"
#include "store/storepaths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>
#include <map>

namespace lumenra::store {

namespace {

const QString kContext = QStringLiteral("备份");
const QString kManifest = QStringLiteral("manifest.txt");
const QString kDzhStore = QStringLiteral("USERDATA/SelfData/");
const QString kTdxStore = QStringLiteral("T0002/signals/");
const QString kDzhBackup = QStringLiteral("USERDATA/LumenraBackup");
const QString kTdxBackup = QStringLiteral("T0002/LumenraBackup");

Qt::CaseSensitivity PathCase() { return platform::PathsIgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive; }

// An absolute path with "/" separators and no doubled or trailing separator; a relative
// path is taken in cwd (the current folder, asked for once by the caller).
QString CleanAbsolute(const QString &path, const QString &cwd = QDir::currentPath())
{
    const QString fs = ToFsPath(path);
    return QDir::cleanPath(QDir::isAbsolutePath(fs) ? fs : cwd + QLatin1Char('/') + fs);
}

QString Join(const QString &folder, const QString &name) { return folder + QLatin1Char('/') + name; }

// Fields are TAB-separated and lines end in LF: those characters (and the escape
// character itself) are written as %09, %0A, %0D, %25.
QString Escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'\t')
            out += QStringLiteral("%09");
        else if (c == u'\n')
            out += QStringLiteral("%0A");
        else if (c == u'\r')
            out += QStringLiteral("%0D");
        else
            out += c;
    }
    return out;
}

QString Unescape(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size()) {
            bool ok = false;
            const int code = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Kept file n of a run's folder, in one of kKeptFolders folders by its number.
constexpr int kKeptFolders = 8;
QString KeptPath(const QString &runFolder, int n)
{
    return runFolder + QLatin1Char('/') + QString::number(n % kKeptFolders) + QLatin1Char('/') + QString::number(n);
}

QString NowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QString StampText(const platform::FileStamp &s)
{
    return QStringLiteral("%1\t%2\t%3\t%4").arg(s.exists ? 1 : 0).arg(s.size).arg(s.modified).arg(s.identity);
}

const QRegularExpression &RunIdPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\d{8}-\\d{6}-(\\d+)$"));
    return re;
}

// Ids in time order; the number after the second "-" counts runs begun within one second.
bool EarlierId(const QString &a, const QString &b)
{
    const QString pa = a.left(15), pb = b.left(15);
    if (pa != pb)
        return pa < pb;
    return a.mid(16).toLongLong() < b.mid(16).toLongLong();
}

QStringList RunIdsIn(const QString &base)
{
    QStringList ids;
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &n : names)
        if (RunIdPattern().match(n).hasMatch())
            ids << n;
    std::sort(ids.begin(), ids.end(), EarlierId);
    return ids;
}

// Removes the oldest runs of base beyond the newest keep.
void Prune(const QString &base, int keep)
{
    const QStringList ids = RunIdsIn(base);
    for (qsizetype i = 0; i + keep < ids.size(); ++i)
        (void)QDir(Join(base, ids[i])).removeRecursively();  // a run left over is removed next time
}

// The data name of a store file relative to the root ("" for a file of neither store).
QString DataNameOf(const QString &relative)
{
    for (const QString &store : {kDzhStore, kTdxStore}) {
        if (!relative.startsWith(store, Qt::CaseInsensitive))
            continue;
        const QString rest = relative.mid(store.size());
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 0)
            return rest.left(slash);
        const qsizetype dot = rest.lastIndexOf(u'.');
        return store == kDzhStore && dot > 0 ? rest.left(dot) : rest;
    }
    return {};
}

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

// One parsed manifest.
struct ManifestEntry {
    bool kept = false;
    QString relative;
    bool haveStamp = false;
    platform::FileStamp stamp;
};
struct Manifest {
    BackupRunInfo info;
    std::map<int, ManifestEntry> entries;
};

Manifest ReadManifest(const QString &folder, const QString &id)
{
    Manifest m;
    m.info.id = id;
    m.info.folder = folder;
    const Result<QByteArray> bytes = ReadFileBytes(Join(folder, kManifest));
    if (!bytes.ok())
        return m;
    const QStringList lines = QString::fromUtf8(bytes.value).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QStringList f = line.split(u'\t');
        for (QString &x : f)
            x = Unescape(x);
        const QString tag = f[0];
        if (tag == u"T" && f.size() >= 2) {
            m.info.time = f[1];
        } else if (tag == u"K" && f.size() >= 2) {
            m.info.kind = f[1];
            if (f.size() >= 3)
                m.info.undoes = f[2];
        } else if (tag == u"N" && f.size() >= 2) {
            m.info.names << f[1];
        } else if ((tag == u"R" || tag == u"C") && f.size() >= 3) {
            ManifestEntry &e = m.entries[f[1].toInt()];
            e.kept = tag == u"R";
            e.relative = f[2];
            m.info.files << f[2];
        } else if (tag == u"A" && f.size() >= 6) {
            auto it = m.entries.find(f[1].toInt());
            if (it == m.entries.end())
                continue;
            if (!it->second.haveStamp)
                m.info.changed << it->second.relative;
            it->second.haveStamp = true;
            it->second.stamp = {f[2] == u"1", f[3].toLongLong(), f[4].toLongLong(), f[5].toULongLong()};
        } else if (tag == u"E") {
            m.info.finished = true;
        } else if (tag == u"U") {
            m.info.undone = true;
        } else if (tag == u"O") {
            m.info.undone = false;
        }
    }
    return m;
}

Status AppendToManifest(const QString &folder, const QString &line)
{
    platform::NativeFile file;
    int err = file.open(Join(folder, kManifest), platform::NativeFile::Mode::Append);
    if (err == 0)
        err = file.write((line + QLatin1Char('\n')).toUtf8());
    const int closeErr = file.close();
    if (err == 0)
        err = closeErr;
    return err == 0 ? Status::Ok()
                    : Status::IoError(kContext, DisplayPath(Join(folder, kManifest)) + QStringLiteral(": ") +
                                                    platform::ErrorText(err));
}

// The same version of a file: size and write time (to the system's finest unit). The
// identity is not compared, so that a copy that keeps the times (a restored or moved
// store) still counts as unchanged.
bool SameVersion(const platform::FileStamp &a, const platform::FileStamp &b)
{
    return a.exists == b.exists && (!a.exists || (a.size == b.size && a.modified == b.modified));
}

// Whether a file is as run id left it (entry e of that run). It is when its stamp is the
// one the run recorded. It is too when its bytes are those of a later run's kept link
// to the very file that run id left (a link keeps its stamp): a later run that wrote the
// same bytes again, or replaced the file and was undone.
bool UnchangedSince(const QString &root, const ManifestEntry &e, const QString &id, const QList<BackupRunInfo> &runs)
{
    const QString file = Join(root, e.relative);
    const platform::FileStamp now = platform::StampOf(file);
    if (SameVersion(now, e.stamp))
        return true;
    if (!now.exists || !e.stamp.exists || now.size != e.stamp.size)
        return false;
    for (const BackupRunInfo &later : runs) {  // newest first
        if (!EarlierId(id, later.id))
            break;
        const Manifest lm = ReadManifest(later.folder, later.id);
        for (const auto &[n, le] : lm.entries) {
            if (!le.kept || le.relative != e.relative)
                continue;
            const QString kept = KeptPath(later.folder, n);
            if (SameVersion(platform::StampOf(kept), e.stamp)) {
                const Result<QByteArray> a = ReadFileBytes(kept), b = ReadFileBytes(file);
                return a.ok() && b.ok() && a.value == b.value;
            }
        }
    }
    return false;
}

}  // namespace

int BackupRunsFromSettings(const QString &settingsFile)
{
    bool ok = false;
    const int n = IniRead(settingsFile, QStringLiteral("备份"), QStringLiteral("保留次数")).trimmed().toInt(&ok);
    return ok && n >= 0 ? n : kDefaultBackupRuns;
}

struct BackupRun::Folder {
    QString base;  // the LumenraBackup folder
    QString dir;   // this run's folder in it
    QString id;
    platform::NativeFile manifest;
    QStringList names;
    QByteArray queued;                  // journal lines the next sync writes
    QList<QPair<int, QString>> stamps;  // files changed since the last sync: entry number, target
    unsigned keptFolders = 0;           // bit k: subfolder k got a kept file since the last sync
    bool newFolders = true;             // the run's folders are not yet synced into their parents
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
    (void)syncJournal(last, false);  // a failure shows as an interrupted run
    std::lock_guard lock(mutex_);
    for (Folder *f : folders_) {
        (void)f->manifest.close();
        if (success)
            Prune(f->base, keep_);
    }
}

uint64_t BackupRun::queueLine(Folder &folder, const QString &line)
{
    folder.queued += (line + QLatin1Char('\n')).toUtf8();
    return ++queued_;
}

Status BackupRun::syncJournal(uint64_t number, bool toDisk)
{
    std::unique_lock lock(mutex_);
    while (durable_ < number) {
        if (!journalFailure_.ok())
            return journalFailure_;
        if (syncing_) {
            synced_.wait(lock);
            continue;
        }
        // This thread syncs every line queued so far; the others queue meanwhile.
        syncing_ = true;
        const uint64_t upto = queued_;
        struct Work {
            Folder *folder;
            QByteArray lines;
            QList<QPair<int, QString>> stamps;
            unsigned keptFolders;
            bool newFolders;
        };
        std::vector<Work> work;
        for (Folder *f : folders_) {
            work.push_back({f, std::exchange(f->queued, {}), std::exchange(f->stamps, {}),
                            toDisk ? std::exchange(f->keptFolders, 0u) : 0u,
                            toDisk && std::exchange(f->newFolders, false)});
        }
        lock.unlock();
        Status status;
        // Each folder's lines are written first; then every sync this needs (the
        // manifests, the kept files' folders, the run's folders in their parents the first
        // time) is issued at once, on threads of their own, so that the file system can
        // commit them together instead of one after another.
        std::vector<Folder *> manifests;
        QStringList folders;
        for (Work &w : work) {
            // The files' states after their change: not needed for the order, so they go
            // with whichever write comes next; many (at the end of a large run) are read
            // on several threads.
            constexpr qsizetype kStampsPerJob = 128;
            std::vector<QByteArray> parts(size_t((w.stamps.size() + kStampsPerJob - 1) / kStampsPerJob));
            RunJobs(
                qsizetype(parts.size()), WorkerCount(0),
                [&](qsizetype j) {
                    const qsizetype end = std::min(w.stamps.size(), (j + 1) * kStampsPerJob);
                    for (qsizetype i = j * kStampsPerJob; i < end; ++i) {
                        const auto &[n, target] = w.stamps[i];
                        parts[size_t(j)] += (QStringLiteral("A\t") + QString::number(n) + QLatin1Char('\t') +
                                             StampText(platform::StampOf(target)) + QLatin1Char('\n'))
                                                .toUtf8();
                    }
                },
                [] { return true; });
            for (const QByteArray &part : parts)
                w.lines += part;
            const int err = w.lines.isEmpty() ? 0 : w.folder->manifest.write(w.lines);
            if (err != 0 && status.ok())
                status = Status::IoError(kContext, DisplayPath(Join(w.folder->dir, kManifest)) + QStringLiteral(": ") +
                                                       platform::ErrorText(err));
            if (!toDisk)
                continue;
            manifests.push_back(w.folder);
            for (int k = 0; k < kKeptFolders; ++k)
                if (w.keptFolders & (1u << k))
                    folders << Join(w.folder->dir, QString::number(k));
            if (w.newFolders)
                folders << w.folder->dir << w.folder->base << QFileInfo(w.folder->base).path();
        }
        if (toDisk && status.ok()) {
            // Folder syncs do nothing where renames are durable by themselves (Windows).
            if (!platform::RenameDurableBySyncFolder())
                folders.clear();
            const qsizetype syncs = qsizetype(manifests.size()) + folders.size();
            std::vector<int> errors(manifests.size(), 0);
            RunJobs(
                syncs, int(syncs),
                [&](qsizetype i) {
                    if (size_t(i) < manifests.size())
                        errors[size_t(i)] = manifests[size_t(i)]->manifest.flush();
                    else
                        platform::SyncFolder(folders[i - qsizetype(manifests.size())]);
                },
                [] { return true; });
            for (size_t i = 0; i < manifests.size() && status.ok(); ++i)
                if (errors[i] != 0)
                    status = Status::IoError(kContext, DisplayPath(Join(manifests[i]->dir, kManifest)) +
                                                           QStringLiteral(": ") + platform::ErrorText(errors[i]));
        }
        lock.lock();
        syncing_ = false;
        if (!status.ok())
            journalFailure_ = status;
        else if (toDisk)
            durable_ = std::max(durable_, upto);
        synced_.notify_all();
        if (!toDisk)
            return status;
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
    QString header = QStringLiteral("lumenra-backup\t1\nT\t") + NowText() + QStringLiteral("\nK\t") + Escape(kind_);
    if (!undoes_.isEmpty())
        header += QLatin1Char('\t') + undoes_;
    queueLine(*f, header);
    folders_.append(f);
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

Status BackupRun::beforeChange(const QString &path, const QString &target, FileChange change)
{
    // A file seen before in this run (its replacement prepared, the usual case of a
    // commit) is found by the path as the writer named it, without working out its key.
    QString key;
    {
        std::lock_guard lock(mutex_);
        if (auto it = keyOfPath_.constFind(path); it != keyOfPath_.constEnd())
            key = *it;
    }
    QString relative;
    if (key.isEmpty()) {
        key = keyOf(path, &relative);
        if (key.isEmpty())
            return Status::Ok();
    }

    Status status;
    Folder *f = nullptr;
    Entry e;
    {
        std::unique_lock lock(mutex_);
        if (auto it = entries_.find(key); it != entries_.end()) {
            // Changed before in this run (or announced when its replacement was
            // prepared): its oldest version is kept already, unless the kept link still
            // shares the bytes that a rewrite in place would overwrite. Either way its
            // journal line must be on disk before the change.
            if (change == FileChange::Prepare)
                return Status::Ok();
            if (change != FileChange::InPlace || !it->sharesBytes) {
                const uint64_t line = it->line;
                lock.unlock();
                return syncJournal(line);
            }
            f = it->folder;
            const QString kept = KeptPath(f->dir, it->number);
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
            it->sharesBytes = false;
            f->keptFolders |= 1u << (it->number % kKeptFolders);
            const uint64_t line = ++queued_;  // no line of its own: the copy's name synced with the next sync
            lock.unlock();
            return syncJournal(line);
        }
        if (relative.isEmpty())
            (void)keyOf(path, &relative);
        f = folderFor(relative, status);
        if (!f)
            return status;
        e.number = next_++;
        e.folder = f;
        entries_.insert(key, e);  // taken; the old bytes are kept below, outside the lock
    }

    // The workers that prepare replacements keep their files at the same time, each link
    // into one of a few folders, so that they seldom wait on one folder.
    const QString kept = KeptPath(f->dir, e.number);
    // A rename or a removal leaves the old bytes to a second name; a rewrite in place
    // does not, and a file system without links refuses one: those get a copy. A link
    // refused for a missing file tells that the change creates it.
    const int linkError = change == FileChange::InPlace ? -1 : platform::MakeHardLink(target, kept);
    Status kept_ok;
    if (linkError == 0) {
        e.kept = e.sharesBytes = true;
    } else if (!(linkError > 0 && platform::IsFileNotFoundError(linkError)) && platform::StampOf(target).exists) {
        const Result<QByteArray> bytes = ReadFileBytes(target, true);
        kept_ok = bytes.ok() ? WriteWhole(kept, bytes.value) : bytes.status;
        e.kept = true;
    }

    std::unique_lock lock(mutex_);
    if (!kept_ok.ok()) {
        entries_.remove(key);
        return kept_ok;
    }
    const QString name = DataNameOf(relative);
    if (!f->names.contains(name)) {
        f->names << name;
        queueLine(*f, QStringLiteral("N\t") + Escape(name));
    }
    // The entry goes to the journal after its kept bytes and before the change.
    if (e.kept)
        f->keptFolders |= 1u << (e.number % kKeptFolders);
    e.line = queueLine(*f, (e.kept ? QStringLiteral("R\t") : QStringLiteral("C\t")) + QString::number(e.number) +
                               QLatin1Char('\t') + Escape(relative));
    entries_.insert(key, e);
    keyOfPath_.insert(path, key);
    lock.unlock();
    // A replacement only prepared (or announced) now is committed later, and its commit
    // waits for the line then, together with those of the files prepared meanwhile. Any
    // other change follows at once.
    return change == FileChange::Prepare ? Status::Ok() : syncJournal(e.line);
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
    return syncJournal(last);
}

void BackupRun::afterChange(const QString &path, const QString &target)
{
    QString key;
    {
        std::lock_guard lock(mutex_);
        if (auto it = keyOfPath_.constFind(path); it != keyOfPath_.constEnd())
            key = *it;
    }
    if (key.isEmpty())
        key = keyOf(path);
    if (key.isEmpty())
        return;
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return;
    it->sharesBytes = false;
    changedAny_ = true;
    // Without its "A" line the file counts as not checkable for later changes, so the
    // state is read and written with the next sync rather than here.
    it->folder->stamps.append({it->number, target});
}

QList<BackupRunInfo> ListBackupRuns(const QString &rootText)
{
    const QString root = CleanAbsolute(rootText);
    QList<BackupRunInfo> runs;
    for (const QString &b : {kDzhBackup, kTdxBackup}) {
        const QString base = Join(root, b);
        for (const QString &id : RunIdsIn(base))
            runs << ReadManifest(Join(base, id), id).info;
    }
    std::sort(runs.begin(), runs.end(),
              [](const BackupRunInfo &a, const BackupRunInfo &b) { return EarlierId(b.id, a.id); });
    return runs;
}

UndoOutcome UndoBackupRun(const QString &rootText, const QString &id, bool force, int keep)
{
    UndoOutcome out;
    const QString root = CleanAbsolute(rootText);
    const QList<BackupRunInfo> runs = ListBackupRuns(rootText);
    const BackupRunInfo *run = nullptr;
    for (const BackupRunInfo &r : runs) {
        if (id.isEmpty() ? (r.kind == u"import" && !r.undone) : r.id == id) {
            run = &r;
            break;
        }
    }
    if (!run) {
        out.status = Status::NotFound(kContext, id.isEmpty() ? QStringLiteral("nothing to undo")
                                                             : QStringLiteral("no backup run ") + id);
        return out;
    }
    out.undoneId = run->id;
    out.names = run->names;
    if (run->undone) {
        out.status =
            Status::BadFormat(kContext, QStringLiteral("run ") + run->id + QStringLiteral(" is undone already"));
        return out;
    }
    const Manifest m = ReadManifest(run->folder, run->id);

    // A file whose state differs from the one the run left changed afterwards.
    for (const auto &[n, e] : m.entries) {
        if (!e.haveStamp)
            continue;  // the run was killed before it recorded the file's new state
        if (!UnchangedSince(root, e, run->id, runs))
            out.changedFiles << e.relative;
    }
    if (!out.changedFiles.isEmpty() && !force) {
        out.status =
            Status::AccessDenied(kContext, QStringLiteral("changed after run ") + run->id + QStringLiteral(": ") +
                                               out.changedFiles.join(QStringLiteral(", ")));
        return out;
    }

    BackupRun undo(rootText, keep, QStringLiteral("undo"), run->id);
    Status failed;
    for (auto it = m.entries.rbegin(); it != m.entries.rend(); ++it) {
        const ManifestEntry &e = it->second;
        const QString file = Join(root, e.relative);
        const bool exists = platform::StampOf(file).exists;
        if (e.kept) {
            const Result<QByteArray> old = ReadFileBytes(KeptPath(run->folder, it->first), true);
            if (!old.ok()) {
                failed = old.status;
                continue;
            }
            if (exists) {
                const Result<QByteArray> now = ReadFileBytes(file);
                if (now.ok() && now.value == old.value)
                    continue;  // never changed (a run killed before it got there)
            }
            Status st = MakeFolderPath(QFileInfo(file).path());
            if (st.ok())
                st = ReplaceFileAtomically(file, old.value);
            if (!st.ok()) {
                failed = st;
                continue;
            }
            ++out.restored;
        } else if (exists) {
            Status st = NoteBeforeChange(file, FileChange::Remove);
            if (st.ok()) {
                if (const int err = platform::RemoveFile(file); err != 0)
                    st = Status::IoError(kContext, DisplayPath(file) + QStringLiteral(": ") + platform::ErrorText(err));
                else
                    NoteAfterChange(file);
            }
            if (!st.ok()) {
                failed = st;
                continue;
            }
            ++out.removed;
            // A data item's folder that the run made and that is empty now goes too.
            if (e.relative.count(u'/') >= 3)
                (void)QDir().rmdir(QFileInfo(file).path());  // stays when it holds anything
        }
    }
    out.backupId = undo.id();
    out.status = failed;
    if (failed.ok()) {
        const QString by = out.backupId.isEmpty() ? QStringLiteral("-") : out.backupId;
        out.status = AppendToManifest(run->folder, QStringLiteral("U\t") + by);
        if (run->kind == u"undo" && !run->undoes.isEmpty()) {
            // Undoing an undo puts the run it had undone back in effect.
            for (const BackupRunInfo &r : runs)
                if (r.id == run->undoes)
                    (void)AppendToManifest(r.folder, QStringLiteral("O\t") + by);  // only its --list state
        }
    }
    undo.finish(failed.ok());
    return out;
}

}  // namespace lumenra::store
