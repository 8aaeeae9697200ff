#pragma once
// Replacing a whole file so that a crash, a kill or a full disk never leaves it
// half-written: the bytes go to a file beside the target, which is then renamed over
// it. When the rename is refused because another program holds the target open (as
// DZH may on Windows), the target is rewritten in place instead and cut to the new
// length. A target that is a symbolic link has its link target replaced (the link
// stays); a target marked read-only is not replaced.
#include "base/result.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace lumenra {

enum class SyncMode { None, Flush };  // Flush: force the data to disk before the rename

// Replaces the file at path with bytes. (Not named ReplaceFile: <windows.h> defines that
// name as a macro.) The file-change observer (below) hears of the file, and that writing
// starts, before the new bytes are written. On failure the old file is unchanged (unless
// the in-place fallback itself failed part-way) and no temporary file is left behind.
// Failures name the file at path and the reason.
Status ReplaceFileAtomically(const QString &path, QByteArrayView bytes, SyncMode sync = SyncMode::None);

// Produces a file's new contents piece by piece through write, which returns false once
// a write has failed (the producer may then stop early; the replacement fails anyway).
using ContentWriter = std::function<void(const std::function<bool(QByteArrayView)> &write)>;

// ReplaceFileAtomically for contents too large to be held whole: the same guarantees,
// the bytes written to the temporary file as they are produced.
Status ReplaceFileAtomically(const QString &path, const ContentWriter &produce, SyncMode sync = SyncMode::None);

// The two halves of ReplaceFileAtomically, so that files can be prepared at the same
// time on several threads and put in place one by one in a chosen order.
struct PreparedReplacement {
    QString path;    // the file as the caller named it (for messages)
    QString target;  // the file that is replaced: path with symbolic links resolved
    QString temp;    // the temporary file beside target holding the new bytes
    bool targetExisted = false;
};
// Writes the bytes to the temporary file; nothing else changes. tempFolder, when given,
// is a folder beside the target (on the same file system) that takes the temporary file
// instead of the target's own folder: threads that each write into a folder of their
// own do not wait for one another on the folder (a link's target keeps its temporary
// file beside it).
Result<PreparedReplacement> PrepareReplacement(const QString &path, QByteArrayView bytes,
                                               SyncMode sync = SyncMode::None, const QString &tempFolder = {});
Result<PreparedReplacement> PrepareReplacement(const QString &path, const ContentWriter &produce,
                                               SyncMode sync = SyncMode::None, const QString &tempFolder = {});
// Puts the temporary file in the target's place (or, when that is refused because the
// target is held open, copies it into the target); the temporary file is gone after.
// folderSyncedLater: with SyncMode::Flush, the caller calls SyncTargetFolder once after
// several commits into one folder instead of a folder sync per file.
Status CommitReplacement(const PreparedReplacement &prepared, SyncMode sync = SyncMode::None,
                         bool folderSyncedLater = false);
// Makes the commits into folder durable (see folderSyncedLater).
void SyncTargetFolder(const QString &folder);
// Drops a prepared replacement that is not to be committed.
void DiscardReplacement(const PreparedReplacement &prepared);

// Rewrites an existing or new file in place from its first byte and ends it right after
// the bytes written. Used as the fallback of ReplaceFileAtomically.
Status RewriteInPlace(const QString &path, QByteArrayView bytes);

// Name of the temporary file written beside path: the file's name and ".lmtmp", so that
// a leftover one is recognisable as this program's.
QString TempPathFor(const QString &path);
// True for a name TempPathFor gives.
bool IsTempPath(const QString &path);

// Removes the temporary file that an interrupted replace of path may have left.
void RemoveLeftoverTemporary(const QString &path);

// Removes, in folder, the temporary files that an interrupted replace of files whose
// names match storeNameFilter (a wildcard such as "*.Dat") left behind: a kill between
// writing a temporary file and its rename leaves one.
// Folders of temporary files (see PrepareReplacement) directly in folder, named
// "*.lmtmp", are emptied of such files and removed too.
void RemoveLeftoverTemporaries(const QString &folder, const QString &storeNameFilter);

// A folder for temporary files inside folder: "<prefix>.lmtmp\" (made by the caller).
QString TempFolderIn(const QString &folder, const QString &prefix);

// How a file is about to change.
enum class FileChange {
    Prepare,  // its replacement is prepared (or announced ahead): nothing changes yet, a Rename follows
    Rename,   // replaced by a rename over it: the old file's bytes stay with any other name it has
    InPlace,  // rewritten in place: the old bytes are overwritten
    Remove,   // its name goes away
};

// Told before and after every file change made here (and by writers that report their
// own through NoteBeforeChange/NoteAfterChange), so that a run can keep the old
// versions of the files it changes (the store's run backup). One for the process at a
// time; calls may come from several threads. A replacement is announced when it is
// prepared (replacementPrepared) and again (Rename) right before it is committed, so
// beforeChange takes a file it has seen before as kept, except for a rewrite in place; a
// prepared replacement that is discarded leaves the file as it was.
class FileChangeObserver {
public:
    virtual ~FileChangeObserver() = default;
    // path as the writer named it; target the file that changes (links resolved). A
    // failure stops the change before anything is written, and is the writer's failure.
    virtual Status beforeChange(const QString &path, const QString &target, FileChange change) = 0;
    // A replacement of target is prepared: its new bytes lie in temp, which the commit
    // renames over target (so temp's state now is target's state after the rename).
    // PrepareReplacement calls this instead of beforeChange(Prepare).
    virtual Status replacementPrepared(const QString &path, const QString &target, const QString &temp)
    {
        (void)temp;
        return beforeChange(path, target, FileChange::Prepare);
    }
    // After a change that took place (not after a failed one).
    virtual void afterChange(const QString &path, const QString &target) = 0;
    // The writer has announced (Prepare) the files it is about to replace and starts
    // writing now: the moment to put what the observer noted of them on disk, before
    // their new bytes are. A failure is the writer's failure, before anything changed.
    virtual Status changesAnnounced() { return Status::Ok(); }
};
// Installs observer (nullptr: none); returns the one it replaces.
FileChangeObserver *SetFileChangeObserver(FileChangeObserver *observer);
// For writers that change a file by other means (a write at a position, a removal).
// A writer that knows the files it will replace may also announce them all (Prepare)
// before preparing the first, so that an observer keeps their old versions together.
Status NoteBeforeChange(const QString &path, FileChange change);
// True while an observer is installed (announcing files is worth it only then).
bool FileChangesObserved();
// Tells the observer that the announced files are about to be written (see above).
Status NoteChangesAnnounced();
void NoteAfterChange(const QString &path);

}  // namespace lumenra
