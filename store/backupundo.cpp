// Undo of a run from its backup.
#include "store/backup.h"

#include "base/atomicfile.h"
#include "base/fspath.h"
#include "base/platform/errors.h"
#include "base/textfile.h"
#include "store/backupmanifest.h"
#include "store/storepaths.h"

#include <QFileInfo>

namespace lumenra::store {

using namespace backup;

namespace {

// The same version of a file: size and write time (to the system's finest unit). The
// identity is not compared, so that a copy that keeps the times (a restored or moved
// store) still counts as unchanged.
bool SameVersion(const platform::FileStamp &a, const platform::FileStamp &b)
{
    return a.exists == b.exists && (!a.exists || (a.size == b.size && a.modified == b.modified));
}

bool SameBytes(const QString &a, const QString &b)
{
    const Result<QByteArray> x = ReadFileBytes(a), y = ReadFileBytes(b);
    return x.ok() && y.ok() && x.value == y.value;
}

// Whether the file (now in state now) is in the state that run id left it in. It is when
// its stamp is that one. It is too when its bytes are those of a later run's kept link
// to that very state (a link keeps its stamp): a later run that wrote the same bytes
// again, or replaced the file and was undone.
bool InStateLeft(const QString &file, const platform::FileStamp &now, const QString &relative,
                 const platform::FileStamp &left, const QString &id, const QList<BackupRunInfo> &runs)
{
    if (SameVersion(now, left))
        return true;
    if (!now.exists || !left.exists || now.size != left.size)
        return false;
    for (const BackupRunInfo &later : runs) {  // newest first
        if (!EarlierId(id, later.id))
            break;
        const Manifest lm = ReadManifest(later.folder, later.id);
        for (const auto &[n, le] : lm.entries) {
            if (!le.kept || le.relative != relative)
                continue;
            const QString kept = KeptPath(later.folder, n);
            if (SameVersion(platform::StampOf(kept), left))
                return SameBytes(kept, file);
        }
    }
    return false;
}

// Whether file n of run is as the run left it (its state after its last change, or the
// one its change under way gives, for a run killed around that change), or as it was
// before the run (a file the run did not get to, or whose new bytes it dropped).
bool UnchangedSince(const QString &root, const BackupRunInfo &run, int n, const ManifestEntry &e,
                    const QList<BackupRunInfo> &runs)
{
    const QString file = Join(root, e.relative);
    const platform::FileStamp now = platform::StampOf(file);
    for (const std::optional<platform::FileStamp> &left : {e.after, e.toBe})
        if (left && InStateLeft(file, now, e.relative, *left, run.id, runs))
            return true;
    if (!e.kept)
        return !now.exists;
    const QString kept = KeptPath(run.folder, n);
    const platform::FileStamp old = platform::StampOf(kept);
    if (SameVersion(now, old))
        return true;  // the kept link is the file itself
    return now.exists && old.exists && now.size == old.size && SameBytes(kept, file);
}

// The files that changed after the run, relative to the root.
QStringList FilesChangedAfter(const QString &root, const BackupRunInfo &run, const Manifest &m,
                              const QList<BackupRunInfo> &runs)
{
    QStringList changed;
    for (const auto &[n, e] : m.entries)
        if (!UnchangedSince(root, run, n, e, runs))
            changed << e.relative;
    return changed;
}

// Puts back the run's files, the last changed first: the kept old bytes of a replaced
// file, a created one removed. Returns the last failure; the other files are put back.
Status PutBack(const QString &root, const BackupRunInfo &run, const Manifest &m, UndoOutcome &out)
{
    Status failed;
    for (auto it = m.entries.rbegin(); it != m.entries.rend(); ++it) {
        const ManifestEntry &e = it->second;
        const QString file = Join(root, e.relative);
        const bool exists = platform::StampOf(file).exists;
        if (e.kept) {
            const Result<QByteArray> old = ReadFileBytes(KeptPath(run.folder, it->first), true);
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
    return failed;
}

// Marks the run undone by the undo run by ("" when backups are off); undoing an undo
// puts the run it had undone back in effect.
Status MarkUndone(const BackupRunInfo &run, const QString &by, const QList<BackupRunInfo> &runs)
{
    const QString undoId = by.isEmpty() ? QStringLiteral("-") : by;
    Status st = AppendToManifest(run.folder, QStringLiteral("U\t") + undoId);
    if (run.kind == u"undo" && !run.undoes.isEmpty())
        for (const BackupRunInfo &r : runs)
            if (r.id == run.undoes)
                (void)AppendToManifest(r.folder, QStringLiteral("O\t") + undoId);  // only its --list state
    return st;
}

}  // namespace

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
    out.changedFiles = FilesChangedAfter(root, *run, m, runs);
    if (!out.changedFiles.isEmpty() && !force) {
        out.status =
            Status::AccessDenied(kContext, QStringLiteral("changed after run ") + run->id + QStringLiteral(": ") +
                                               out.changedFiles.join(QStringLiteral(", ")));
        return out;
    }

    BackupRun undo(rootText, keep, QStringLiteral("undo"), run->id);
    const Status putBack = PutBack(root, *run, m, out);
    out.backupId = undo.id();
    out.status = putBack.ok() ? MarkUndone(*run, out.backupId, runs) : putBack;
    undo.finish(putBack.ok());
    return out;
}

}  // namespace lumenra::store
