// The run backup and undo, against the store's bytes.
#include "store_fixture.h"

#include "base/atomicfile.h"
#include "base/platform/files.h"
#include "store/backup.h"
#include "store/backupmanifest.h"


#include <algorithm>
#include <functional>
#include <map>
#include <mutex>

namespace lumenra::store::testing {
namespace {

using Snapshot = std::map<QString, QByteArray>;


class KeepingHost : public RecordingHost {
public:
    int backupRunsKept() const override { return keep; }
    int keep = kDefaultBackupRuns;
};

class BackupTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        keeping.root = root;
    }
    // One run importing related-series text under the data name 数据.
    RunResult importSeries(const QString &text, const QString &fileName = QStringLiteral("数据.txt"))
    {
        RunLists lists;
        lists.series << ListEntry::ForFile(input(fileName, text));
        RunState state;
        const RunResult r = RunImport(lists, keeping, state);
        lastId = state.backupId;
        return r;
    }
    Snapshot store() const { return FilesBelow(root + QStringLiteral("/USERDATA/SelfData")); }
    QString backupBase() const { return root + QStringLiteral("/USERDATA/LumenraBackup"); }
    QString seriesFile(const QString &file) const { return SeriesFolder(root, QStringLiteral("数据")) + file; }

    KeepingHost keeping;
    QString lastId;
};

const QString kOld = QStringLiteral("SH600000\t2019-09-09\t5.5\r\nSZ000001\t2019-09-09\t1.5\r\n");
const QString kNew = QStringLiteral("SH600000\t2019-09-09\t7.5\r\nSH600000\t2019-09-10\t8\r\nSZ000002\t2019-09-09\t2\r\n");

// Undo of the newest run gives back the store as it was before it, whether the run
// replaced files, created them, or made a whole new data item.
TEST_F(BackupTest, UndoPutsBackTheStoreBytesOfBeforeTheRun)
{
    struct Case {
        const char *what;
        QString before;  // imported first ("" for none)
        QString run;     // the run that is undone
        int restored, removed;
    };
    const Case cases[] = {
        {"replace and create in one data item", kOld, kNew, 1, 1},
        {"a new data item", QString(), kNew, 0, 2},
        {"replace only", kOld, QStringLiteral("SZ000001\t2019-09-09\t9\r\n"), 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/USERDATA/SelfData"));
        if (!c.before.isEmpty()) {
            ASSERT_EQ(importSeries(c.before), RunResult::Finished);
        }
        const Snapshot before = store();
        ASSERT_EQ(importSeries(c.run), RunResult::Finished);
        ASSERT_FALSE(lastId.isEmpty());
        ASSERT_NE(store(), before);

        const UndoOutcome out = UndoBackupRun(root, QString(), false, kDefaultBackupRuns);
        ASSERT_TRUE(out.status.ok()) << out.status.message().toStdString();
        EXPECT_EQ(out.undoneId, lastId);
        EXPECT_EQ(out.restored, c.restored);
        EXPECT_EQ(out.removed, c.removed);
        EXPECT_EQ(store(), before);
        if (c.before.isEmpty()) {  // the data item's folder the run made is gone too
            EXPECT_FALSE(Exists(SeriesFolder(root, QStringLiteral("数据"))));
        }
    }
}

// Watches the changes after the run backup has seen them: when a store file changes,
// its entry must be in the manifest file already (not only in memory) and its old
// bytes kept, so that a run killed right after the change can be undone.
class JournalCheck : public FileChangeObserver {
public:
    JournalCheck(BackupRun &run, QString root) : run_(run), root_(std::move(root)) {}
    Status beforeChange(const QString &path, const QString &target, FileChange change) override
    {
        const Status st = run_.beforeChange(path, target, change);
        remember(target);
        return st;
    }
    Status replacementPrepared(const QString &path, const QString &target, const QString &temp) override
    {
        const Status st = run_.replacementPrepared(path, target, temp);
        remember(target);
        return st;
    }
    Status changesAnnounced() override { return run_.changesAnnounced(); }
    void afterChange(const QString &path, const QString &target) override
    {
        const QString relative = QDir(root_).relativeFilePath(QDir::cleanPath(ToFsPath(target)));
        std::unique_lock lock(mutex_);
        const auto [folder, manifest] = lastSeen_[target];
        lock.unlock();
        const QStringList lines = QString::fromUtf8(manifest).split(u'\n');
        int n = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(u'\t');
            if (f.size() < 3 || (f[0] != u"R" && f[0] != u"C") || f[2] != relative)
                continue;
            n = f[1].toInt();
            if (f[0] == u"R" && !Exists(folder + QStringLiteral("/%1/%2").arg(n % 8).arg(n)))
                missingKept << relative;
        }
        if (n == 0)
            notInJournal << relative;
        // The state the rename leads to is there too: the file as it is now.
        const platform::FileStamp now = platform::StampOf(target);
        const QString toBe = QStringLiteral("B\t%1\t1\t%2\t%3\t").arg(n).arg(now.size).arg(now.modified);
        if (n != 0 && !std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(toBe); }))
            noStateToBe << relative;
        ++changes;
        run_.afterChange(path, target);
    }
    QStringList notInJournal, missingKept, noStateToBe;
    int changes = 0;

private:
    void remember(const QString &target)
    {
        auto seen = journal();  // what a kill from here on would leave
        std::lock_guard lock(mutex_);  // preparing workers call this at the same time
        lastSeen_[target] = std::move(seen);
    }
    // The run folder and its manifest's bytes as they are on disk now.
    std::pair<QString, QByteArray> journal() const
    {
        const QString base = root_ + QStringLiteral("/USERDATA/LumenraBackup");
        const QStringList ids = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (ids.isEmpty())
            return {};
        const QString folder = base + QLatin1Char('/') + ids.first();
        return {folder, ReadBytes(folder + QStringLiteral("/manifest.txt"))};
    }
    BackupRun &run_;
    QString root_;
    std::mutex mutex_;
    std::map<QString, std::pair<QString, QByteArray>> lastSeen_;
};

TEST_F(BackupTest, EveryChangedFileIsInTheJournalOnDiskBeforeItChanges)
{
    // Enough stocks for the workers to prepare and keep files while others are replaced.
    QString first, second;
    for (int i = 0; i < 60; ++i) {
        const QString code = QStringLiteral("SH6%1").arg(i, 5, 10, QLatin1Char('0'));
        first += code + QStringLiteral("\t2019-09-09\t1.5\r\n");
        second += code + QStringLiteral("\t2019-09-09\t2.5\r\n") + code + QStringLiteral("\t2019-09-10\t3\r\n");
    }
    second += QStringLiteral("SZ000001\t2019-09-09\t1\r\n");  // a file the run creates
    ASSERT_EQ(importSeries(first), RunResult::Finished);
    QDir(backupBase()).removeRecursively();
    const Snapshot before = store();

    keeping.keep = 0;  // the run below brings its own backup, watched
    {
        BackupRun run(root, 5);
        JournalCheck check(run, root);
        FileChangeObserver *previous = SetFileChangeObserver(&check);
        ASSERT_EQ(importSeries(second), RunResult::Finished);
        SetFileChangeObserver(previous);
        run.finish(true);
        EXPECT_EQ(check.changes, 61);
        EXPECT_TRUE(check.notInJournal.isEmpty()) << check.notInJournal.join(u' ').toStdString();
        EXPECT_TRUE(check.missingKept.isEmpty()) << check.missingKept.join(u' ').toStdString();
        EXPECT_TRUE(check.noStateToBe.isEmpty()) << check.noStateToBe.join(u' ').toStdString();
    }
    const QList<BackupRunInfo> runs = ListBackupRuns(root);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].finished);
    EXPECT_EQ(runs[0].changed.size(), 61);  // every file's state after the run recorded
    const UndoOutcome out = UndoBackupRun(root, QString(), false, 5);
    ASSERT_TRUE(out.status.ok()) << out.status.message().toStdString();
    EXPECT_EQ(out.restored, 60);
    EXPECT_EQ(out.removed, 1);
    EXPECT_EQ(store(), before);
}

// A run that fails before its first change (its files only announced and kept) leaves
// no backup behind, so that undo still takes the last import that changed something.
TEST_F(BackupTest, ARunThatChangedNothingLeavesNoBackup)
{
    ASSERT_EQ(importSeries(kOld), RunResult::Finished);
    const QString first = lastId;
    ASSERT_FALSE(first.isEmpty());
    const QString lowest = seriesFile(QStringLiteral("SZ000001.Dat"));
    ASSERT_TRUE(QFile::setPermissions(ToFsPath(lowest), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const Snapshot before = store();
    // The lowest code's file cannot be written: the run stops there, nothing changes.
    importSeries(QStringLiteral("SZ000001\t2019-09-09\t9\r\nSH600000\t2019-09-10\t8\r\n"));
    QFile::setPermissions(ToFsPath(lowest), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_EQ(store(), before);
    EXPECT_TRUE(lastId.isEmpty());
    const QList<BackupRunInfo> runs = ListBackupRuns(root);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].id, first);
    EXPECT_EQ(UndoBackupRun(root, QString(), false, 5).undoneId, first);
}

TEST_F(BackupTest, OldBytesAreKeptAsALinkOnReplaceAndAsACopyBeforeARewriteInPlace)
{
    ASSERT_EQ(importSeries(kOld), RunResult::Finished);
    const QString file = seriesFile(QStringLiteral("SH600000.Dat"));
    const QByteArray v1 = ReadBytes(file);
    const Snapshot before = store();
    {
        BackupRun run(root, 5);
        // The rename is announced, then refused (as Windows does while DZH holds the
        // file open), so the file is rewritten in place: the kept bytes must not be the
        // linked file that the rewrite overwrites.
        ASSERT_TRUE(run.beforeChange(file, file, FileChange::Rename).ok());
        ASSERT_TRUE(RewriteInPlace(file, SeriesBytes({{1568000000, 2.0f}})).ok());
        // Replaced by a rename afterwards, the first kept version stays.
        ASSERT_TRUE(ReplaceFileAtomically(file, SeriesBytes({{1568000000, 3.0f}})).ok());
        run.finish(true);
    }
    ASSERT_NE(ReadBytes(file), v1);
    const UndoOutcome out = UndoBackupRun(root, QString(), false, 5);
    ASSERT_TRUE(out.status.ok()) << out.status.message().toStdString();
    EXPECT_EQ(store(), before);
}

// A run killed half-way: the journal has the entries of the files it got to, the last
// one's kept bytes written but the file itself never replaced, and no end line.
TEST_F(BackupTest, ARunKilledBetweenFilesIsUndoneAsFarAsItGot)
{
    ASSERT_EQ(importSeries(kOld), RunResult::Finished);
    const Snapshot before = store();
    const QString a = seriesFile(QStringLiteral("SH600000.Dat"));
    const QString b = seriesFile(QStringLiteral("SZ000001.Dat"));
    const QString created = seriesFile(QStringLiteral("SZ000009.Dat"));
    {
        BackupRun run(root, 5);
        ASSERT_TRUE(ReplaceFileAtomically(a, SeriesBytes({{1568000000, 4.0f}})).ok());
        ASSERT_TRUE(ReplaceFileAtomically(created, SeriesBytes({{1568000000, 5.0f}})).ok());
        ASSERT_TRUE(run.beforeChange(b, b, FileChange::Rename).ok());  // killed here
    }
    const QList<BackupRunInfo> runs = ListBackupRuns(root);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_FALSE(runs[0].finished);
    EXPECT_EQ(runs[0].files.size(), 3);

    const UndoOutcome out = UndoBackupRun(root, QString(), false, 5);
    ASSERT_TRUE(out.status.ok()) << out.status.message().toStdString();
    EXPECT_EQ(out.restored, 1);  // b never changed
    EXPECT_EQ(out.removed, 1);
    EXPECT_EQ(store(), before);
}

// Another program's change of a file after a run: a new file of other bytes of the same
// size, written later than the run (a later write time even on a file system with
// coarse times).
void ChangeLater(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QFile::remove(ToFsPath(path)));
    WriteBytes(path, bytes);
    QFile f(ToFsPath(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
}

// Runs killed at some point, as the kill leaves them: the store files as the run left
// them and its journal as it was on disk (lines only queued in memory are lost), then
// maybe a change by another program. Undo takes the killed run when it noted any file,
// puts back the old store, and refuses (unless forced) when a file changed after it.
TEST_F(BackupTest, AKilledRunIsUndoneUnlessAFileChangedAfterIt)
{
    const QString a = seriesFile(QStringLiteral("SH600000.Dat"));
    const QString b = seriesFile(QStringLiteral("SZ000001.Dat"));
    const QString created = seriesFile(QStringLiteral("SZ000009.Dat"));
    const QByteArray other = SeriesBytes({{1568000000, 9.0f}});  // the size of every file here
    auto replaceBoth = [&] {
        // Created first, so that a's journal state after the change is the one told
        // before its rename only.
        ASSERT_TRUE(ReplaceFileAtomically(created, SeriesBytes({{1568000000, 5.0f}})).ok());
        ASSERT_TRUE(ReplaceFileAtomically(a, SeriesBytes({{1568000000, 4.0f}})).ok());
    };
    auto announceBThenReplaceA = [&] {
        ASSERT_TRUE(NoteBeforeChange(b, FileChange::Prepare).ok());
        ASSERT_TRUE(NoteChangesAnnounced().ok());
        ASSERT_TRUE(ReplaceFileAtomically(a, SeriesBytes({{1568000000, 4.0f}})).ok());
    };
    auto announceOnly = [&] { ASSERT_TRUE(NoteBeforeChange(b, FileChange::Prepare).ok()); };
    const QByteArray headerOnly = "lumenra-backup\t1\nT\t2027-01-01 09:00:00\nK\timport\n";
    struct Case {
        const char *what;
        std::function<void()> run;  // the run's changes up to the kill
        QByteArray journal;         // what the kill left of the journal ("": as the run left it on disk)
        QString changedLater;       // a file another program changed after the kill
        bool killedRunUndone;       // else the import before it is the one undone
        QStringList refused;        // files named as changed after the run
    };
    const Case cases[] = {
        {"replaced and created, nothing changed since", replaceBoth, {}, {}, true, {}},
        {"a replaced file changed since", replaceBoth, {}, a, true, {QStringLiteral("USERDATA/SelfData/数据/SH600000.Dat")}},
        {"a created file changed since", replaceBoth, {}, created, true,
         {QStringLiteral("USERDATA/SelfData/数据/SZ000009.Dat")}},
        {"a file announced and not reached changed since", announceBThenReplaceA, {}, b, true,
         {QStringLiteral("USERDATA/SelfData/数据/SZ000001.Dat")}},
        {"killed before its journal reached the disk", announceOnly, {}, {}, false, {}},
        {"killed with only the journal's first lines on disk", announceOnly, headerOnly, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/USERDATA/SelfData"));
        ASSERT_EQ(importSeries(kOld), RunResult::Finished);
        const QString first = lastId;
        const Snapshot before = store();
        const QStringList earlier = QDir(backupBase()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QString killed;
        QByteArray onDisk;
        {
            BackupRun run(root, 5);
            c.run();
            QStringList now = QDir(backupBase()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString &id : earlier)
                now.removeAll(id);
            ASSERT_EQ(now.size(), 1);
            killed = now.first();
            onDisk = ReadBytes(backupBase() + u'/' + killed + QStringLiteral("/manifest.txt"));
        }  // the run's object goes; the kill came before it
        WriteBytes(backupBase() + u'/' + killed + QStringLiteral("/manifest.txt"),
                   c.journal.isEmpty() ? onDisk : c.journal);
        if (!c.changedLater.isEmpty())
            ChangeLater(c.changedLater, other);
        const Snapshot afterKill = store();

        QStringList listed;
        for (const BackupRunInfo &r : ListBackupRuns(root))
            listed << r.id;
        EXPECT_EQ(listed, c.killedRunUndone ? QStringList({killed, first}) : QStringList{first});

        UndoOutcome out = UndoBackupRun(root, QString(), false, 5);
        EXPECT_EQ(out.undoneId, c.killedRunUndone ? killed : first);
        EXPECT_EQ(out.changedFiles, c.refused);
        if (!c.refused.isEmpty()) {
            EXPECT_FALSE(out.status.ok());
            EXPECT_EQ(store(), afterKill);
            out = UndoBackupRun(root, QString(), true, 5);
        }
        ASSERT_TRUE(out.status.ok()) << out.status.message().toStdString();
        if (c.killedRunUndone) {
            EXPECT_EQ(store(), before);
        } else {
            EXPECT_TRUE(store().empty());  // the import before the killed run undone
            // The undo, a run that succeeded, removed the killed run's folder.
            EXPECT_FALSE(Exists(backupBase() + u'/' + killed));
        }
    }
}

TEST_F(BackupTest, AFileChangedAfterTheRunIsNamedAndOnlyForceUndoesIt)
{
    ASSERT_EQ(importSeries(kOld), RunResult::Finished);
    const Snapshot before = store();
    ASSERT_EQ(importSeries(kNew), RunResult::Finished);
    const QString changed = seriesFile(QStringLiteral("SZ000002.Dat"));
    WriteBytes(changed, SeriesBytes({{1568000000, 6.0f}}));  // the same size, other bytes
    const Snapshot afterChange = store();

    UndoOutcome out = UndoBackupRun(root, QString(), false, 5);
    EXPECT_FALSE(out.status.ok());
    EXPECT_EQ(out.changedFiles, QStringList{QStringLiteral("USERDATA/SelfData/数据/SZ000002.Dat")});
    EXPECT_EQ(store(), afterChange);

    out = UndoBackupRun(root, QString(), true, 5);
    ASSERT_TRUE(out.status.ok()) << out.status.message().toStdString();
    EXPECT_EQ(store(), before);
}

// An undo is a run with a backup of its own: undoing it puts the undone run back, and
// a file an undo put back byte for byte does not count as changed for the older run.
TEST_F(BackupTest, UndoOfAnUndoRedoesAndOlderRunsStayUndoable)
{
    ASSERT_EQ(importSeries(kOld), RunResult::Finished);
    const QString first = lastId;
    ASSERT_EQ(importSeries(kNew), RunResult::Finished);
    const QString second = lastId;
    const Snapshot afterSecond = store();

    const UndoOutcome undo = UndoBackupRun(root, QString(), false, 5);
    ASSERT_TRUE(undo.status.ok());
    EXPECT_EQ(undo.undoneId, second);
    ASSERT_FALSE(undo.backupId.isEmpty());

    const UndoOutcome redo = UndoBackupRun(root, undo.backupId, false, 5);
    ASSERT_TRUE(redo.status.ok()) << redo.status.message().toStdString();
    EXPECT_EQ(store(), afterSecond);

    // The newest import in effect is the second again; undoing it and then the first
    // leaves an empty store.
    ASSERT_EQ(UndoBackupRun(root, QString(), false, 5).undoneId, second);
    const UndoOutcome last = UndoBackupRun(root, QString(), false, 5);
    ASSERT_TRUE(last.status.ok()) << last.status.message().toStdString();
    EXPECT_EQ(last.undoneId, first);
    EXPECT_TRUE(store().empty());
    EXPECT_TRUE(UndoBackupRun(root, QString(), false, 5).status.IsNotFound());
    EXPECT_FALSE(UndoBackupRun(root, first, false, 5).status.ok());  // undone already
}

TEST_F(BackupTest, OnlyTheNewestRunsAreKeptAndZeroKeepsNone)
{
    keeping.keep = 3;
    QStringList ids;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(importSeries(QStringLiteral("SH600000\t2019-09-%1\t5\r\n").arg(10 + i)), RunResult::Finished);
        ids << lastId;
    }
    QStringList listed;
    for (const BackupRunInfo &r : ListBackupRuns(root))
        listed << r.id;
    EXPECT_EQ(listed, (QStringList{ids[4], ids[3], ids[2]}));
    EXPECT_EQ(QDir(backupBase()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);

    keeping.keep = 0;
    ASSERT_EQ(importSeries(QStringLiteral("SH600000\t2019-09-20\t5\r\n")), RunResult::Finished);
    EXPECT_TRUE(lastId.isEmpty());
    EXPECT_EQ(ListBackupRuns(root).size(), 3);
}

// Pruning removes only the earlier runs whose journal names no file, and finds a file line
// wherever it lies in the journal.
TEST_F(BackupTest, PruningRemovesOnlyEarlierRunsThatNamedNoFile)
{
    const QByteArray header = "lumenra-backup\t1\nT\t2027-01-01 09:00:00\nK\timport\n";
    QByteArray names;  // more than one piece of the journal before its first file line
    for (int i = 0; names.size() < 200 * 1024; ++i)
        names += "N\t" + QByteArray::number(i) + QByteArray(64, 'x') + '\n';
    struct Run {
        const char *id;
        QByteArray journal;
        bool kept;
    };
    const Run runs[] = {
        {"20270101-090000-1", header, false},
        {"20270101-090000-2", header + names + "R\t0\tUSERDATA/SelfData/a/SH600000.Dat\n", true},
        {"20270101-090000-3", header + "C\t0\tUSERDATA/SelfData/a/SH600001.Dat\n", true},
        {"20270101-090000-4", header, true},  // the run under way itself
    };
    for (const Run &r : runs) {
        const QString folder = backupBase() + u'/' + QLatin1String(r.id);
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteBytes(folder + QStringLiteral("/manifest.txt"), r.journal);
    }
    lumenra::store::backup::PruneRuns(backupBase(), 10, QStringLiteral("20270101-090000-4"));
    for (const Run &r : runs)
        EXPECT_EQ(Exists(backupBase() + u'/' + QLatin1String(r.id)), r.kept) << r.id;
}

TEST_F(BackupTest, OnlyStoreFilesAreJournaledAndTheManifestNamesTheData)
{
    const QString other = root + QStringLiteral("/USERDATA/other.txt");
    {
        BackupRun run(root, 5);
        ASSERT_TRUE(ReplaceFileAtomically(other, "x").ok());
        ASSERT_TRUE(ReplaceFileAtomically(UnrelatedFilePath(root, QStringLiteral("无关")), SeriesBytes({{1568000000, 1.0f}})).ok());
        ASSERT_TRUE(ReplaceFileAtomically(StringFilePath(root, QStringLiteral("字符")), QByteArray(256, '\0')).ok());
        run.finish(true);
    }
    const QList<BackupRunInfo> runs = ListBackupRuns(root);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].finished);
    EXPECT_EQ(runs[0].names, (QStringList{QStringLiteral("无关"), QStringLiteral("字符")}));
    EXPECT_EQ(runs[0].files, (QStringList{QStringLiteral("USERDATA/SelfData/无关.oth"),
                                          QStringLiteral("USERDATA/SelfData/字符.str")}));
}

TEST(BackupSettings, KeepCountComesFromTheSettingsFile)
{
    QTemporaryDir tmp;
    const QString ini = tmp.path() + QStringLiteral("/Lumenra_setup.ini");
    EXPECT_EQ(BackupRunsFromSettings(ini), 10);  // no file
    const struct {
        const char *value;
        int keep;
    } rows[] = {{"3", 3}, {"0", 0}, {"-1", 10}, {"abc", 10}, {"", 10}};
    for (const auto &r : rows) {
        WriteBytes(ini, Gbk(QStringLiteral("[备份]\r\n保留次数=") + QString::fromUtf8(r.value) + QStringLiteral("\r\n")));
        EXPECT_EQ(BackupRunsFromSettings(ini), r.keep) << r.value;
    }
}

}  // namespace
}  // namespace lumenra::store::testing
