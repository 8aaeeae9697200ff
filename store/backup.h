#pragma once
// The run backup: before a run changes a store file (DZH's .Dat, .oth and .str under
// USERDATA\SelfData, TDX's files under T0002\signals) it keeps the old version in a
// folder of that run, so that the run can be undone.
//
// A run's folder is <root>\USERDATA\LumenraBackup\<yyyymmdd-hhmmss-n>\ for DZH files
// and <root>\T0002\LumenraBackup\<...>\ for TDX files (never inside SelfData or
// signals, where DZH and TDX would take a folder for a data item). It holds the kept
// old files, named by their entry number, and "manifest.txt", a journal of UTF-8 lines
// of TAB-separated fields:
//   lumenra-backup 1        first line (fields below are TAB-separated)
//   T  time                 when the run began (yyyy-MM-dd hh:mm:ss, local time)
//   K  import | undo  ID    what the run was (an undo names the run it undid)
//   N  name                 a data name the run changed (one line each)
//   R  n  path              file n (relative to the root) was replaced: old bytes in file n
//   C  n  path              file n was created: removed on undo
//   B  n  stamp             file n's state once the change under way is made (written before it)
//   A  n  stamp             file n's state after the run's last change of it
//   E  time                 the run ended
//   U  ID / O  ID           undone by run ID / that undo was itself undone
// (a stamp is four fields: exists 0/1, size, write time, identity).
// The manifest is a journal: a file's entry line and its kept bytes are on disk (written
// and synced) before the file changes, so that a run that was killed half-way, or cut off
// by a power failure, can be undone too. The old bytes are kept as a hard link when the
// file is replaced by a rename (the rename leaves the linked bytes alone), and as a
// copy when the file is rewritten in place or the file system refuses links. Kept file
// n lies in the run folder's subfolder n % 8 ("0" to "7"): the threads that prepare
// replacements link at the same time, each seldom waiting on another's folder.
//
// Entries are noted when a replacement is prepared (or announced ahead by its writer, as
// the series importers announce every stock file while they group the input) and synced
// in groups: when the writer says it has announced its files, or else at the first change
// that needs its entry on disk, every line noted so far is synced (the manifest, and once
// each folder that got a kept file), so one sync covers all the files announced
// together. A replacement's new state is read from its prepared file on the thread that
// prepared it (the rename carries it over) and its "B" line written, not synced, before
// the rename: a killed run's undo then tells the run's own change of a file from a later
// one. After the change the same state is its "A" line (a rewrite in place, whose state
// is known only then, reads it and writes the line at once). The "A" lines and the end
// line go with the next write, without a sync (they order nothing).
#include "base/atomicfile.h"
#include "base/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lumenra::store {

inline constexpr int kDefaultBackupRuns = 10;

// The number of runs to keep from the settings file's [备份] 保留次数: 10 when the key is
// missing or not a number, 0 (backups off) and above as written.
int BackupRunsFromSettings(const QString &settingsFile);

// One run's backup, installed as the process's file-change observer for its lifetime
// (when keep is above 0; with 0 it does nothing). Folders are made on the first change.
class BackupRun : public FileChangeObserver {
public:
    // kind: "import", or "undo" with the undone run's id in undoes.
    BackupRun(const QString &root, int keep, const QString &kind = QStringLiteral("import"),
              const QString &undoes = {});
    ~BackupRun() override;
    BackupRun(const BackupRun &) = delete;
    BackupRun &operator=(const BackupRun &) = delete;

    // Writes the end line; after a successful run removes the runs beyond the newest
    // keep of each backup folder written to. A run that changed no file (it failed before
    // its first change) leaves no backup: its folders are removed, so that it never stands
    // in for the last import. Called once; the destructor does not.
    void finish(bool success);
    // The run's id ("" when nothing was changed).
    QString id() const;

    Status beforeChange(const QString &path, const QString &target, FileChange change) override;
    Status replacementPrepared(const QString &path, const QString &target, const QString &temp) override;
    void afterChange(const QString &path, const QString &target) override;
    // Syncs the announced files' journal lines before their new bytes are written (a
    // sync that overlapped those writes would wait for them too).
    Status changesAnnounced() override;

private:
    struct Folder;  // one backup folder (DZH or TDX) of this run
    struct Batch;   // journal lines taken for one write
    struct Entry {
        int number = 0;
        bool kept = false;         // old bytes kept (else the file was created)
        bool sharesBytes = false;  // the kept file is a link to the target's current bytes
        uint64_t line = 0;         // its entry line's number (see queued_)
        uint64_t toBeLine = 0;     // its latest "B" line's number (0: none)
        QString toBe;              // the state its change under way gives ("": known only after it)
        Folder *folder = nullptr;
    };
    // The change of a store file: toBe its state after the change when known ahead.
    Status noteChange(const QString &path, const QString &target, FileChange change, const QString &toBe);
    // The change of a file seen before in this run (under lock, which it may release).
    Status changeOfSeen(Entry &entry, const QString &target, FileChange change, const QString &toBe,
                        std::unique_lock<std::mutex> &lock);
    // Before a rewrite in place of a file whose kept version is still a link to it: the
    // kept version becomes a copy (under lock).
    Status unshareKept(Entry &entry, const QString &target);
    // The journal lines of a file new to the run, once its old bytes are kept.
    Status journalEntry(const QString &key, const QString &path, const QString &relative, Entry e, FileChange change,
                        const QString &toBe);
    Folder *folderFor(const QString &relative, Status &status);
    Folder *openRunFolder(const QString &base, Status &status);
    // Under mutex_: a line for the folder's journal, written by the next write; returns its number.
    uint64_t queueLine(Folder &folder, const QString &line);
    // Under mutex_: the "B" line of a change whose result is toBe.
    void queueToBe(Entry &entry, const QString &toBe);
    // Waits until every journal line up to number is on disk (toDisk) or written out,
    // writing (and syncing) them, with every line queued by then, itself when no other
    // thread is.
    Status settle(uint64_t number, bool toDisk);
    Batch takeBatch(bool toDisk);  // under mutex_
    static Status writeBatch(Batch &batch);
    static Status syncBatch(const Batch &batch);
    // The key of a store file under the root ("" for a file of neither store).
    QString keyOf(const QString &path, QString *relative = nullptr) const;
    // keyOf, found by the path as the writer named it when the file was seen before.
    QString keyFor(const QString &path, QString &relative) const;

    QString cwd_;
    QString root_;
    int keep_;
    QString kind_;
    QString undoes_;
    FileChangeObserver *previous_ = nullptr;
    bool installed_ = false;
    mutable std::mutex mutex_;
    std::condition_variable settled_;
    QList<Folder *> folders_;
    QHash<QString, Entry> entries_;
    QHash<QString, QString> keyOfPath_;  // a path as a writer named it: its entry's key
    int next_ = 1;
    uint64_t queued_ = 0;      // journal lines queued so far (numbered from 1)
    uint64_t written_ = 0;     // lines up to this number are written out
    uint64_t durable_ = 0;     // lines up to this number are on disk
    bool busy_ = false;        // a thread is writing or syncing lines
    Status journalFailure_;    // a sync that failed: every later change fails with it
    bool changedAny_ = false;  // a file was changed
};

// A run as --list shows it.
struct BackupRunInfo {
    QString id;
    QString folder;       // its backup folder
    QString time;         // when it began
    QString kind;         // "import" or "undo"
    QString undoes;       // for an undo: the run it undid
    QStringList names;    // data names
    QStringList files;    // files it kept or noted before changing them, relative to the root
    QStringList changed;  // of those, the ones it did change (the rest: an interrupted or failed run)
    bool finished = false;
    bool undone = false;  // undone and not redone
};

// Every run of the root's two backup folders, newest first.
QList<BackupRunInfo> ListBackupRuns(const QString &root);

struct UndoOutcome {
    Status status;             // ok, or why nothing was undone
    QString undoneId;          // the run that was undone
    QString backupId;          // the undo's own backup run ("" when backups are off)
    QStringList changedFiles;  // files changed after the run (named when refused)
    QStringList names;         // the undone run's data names
    int restored = 0;
    int removed = 0;
};

// Undoes a run: id, or when empty the newest import run that is in effect. Refuses when
// a file changed after that run, naming the files, unless force. The undo keeps its own
// backup (keep as for an import), so it can be undone in turn.
UndoOutcome UndoBackupRun(const QString &root, const QString &id, bool force, int keep);

}  // namespace lumenra::store
