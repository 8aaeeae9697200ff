// The TDX tools' writes inside a run backup: each one can be undone to the old bytes.
#include "tdx_fixture.h"

#include "store/tdx/writes.h"

#include <functional>

namespace lumenra::store::tdx {
namespace {

class TdxWrites : public TdxTree {
protected:
    Snapshot signalTree() const { return FilesBelow(root + QStringLiteral("/T0002/signals")); }
    QString signalPath(const QString &code) const { return SignalFilePath(root, QStringLiteral("7"), code, true); }
    static QByteArray Signals(std::vector<SignalRecord> records) { return EncodeSignalFile(records); }
    // A TDX tree of its own for each row of a table.
    void freshTree(int n)
    {
        root = tmp.path() + QStringLiteral("/tdx%1").arg(n);
        QDir().mkpath(root + QStringLiteral("/T0002/signals/signals_user_7"));
        cfg = DataConfigPath(root);
        backup = DataConfigBackupPath(root);
        known.clear();
    }
};

// Each change: the files as they were, the change, then the undo of the newest run puts
// back every byte of T0002\signals (a file the change created is gone again).
TEST_F(TdxWrites, EveryChangeIsOneRunThatUndoRestores)
{
    struct Row {
        const char *what;
        bool seedConfig;  // datacfg.dat holds items before the change
        std::function<bool(QString *id)> change;
        QString changedFile;  // relative to the root
    };
    const auto create = [this](QString *id) {
        return CreateDataNumberInRun(request(QStringLiteral("新数据"), kTypeSeries, -1), known, 5, id).result > 0;
    };
    const auto write = [this](const QString &code) {
        return [this, code](QString *id) {
            return WriteSignalFileInRun(root, signalPath(code), Signals({{20240105, 5.5f}, {20240108, 6.25f}}), 5, id).ok();
        };
    };
    const Row rows[] = {
        {"a data number appended to datacfg.dat", true, create, QStringLiteral("T0002/signals/datacfg.dat")},
        {"datacfg.dat created by the first data number", false, create, QStringLiteral("T0002/signals/datacfg.dat")},
        {"a signal file replaced", true, write(QStringLiteral("600000")),
         QStringLiteral("T0002/signals/signals_user_7/1_600000.dat")},
        {"a signal file created", true, write(QStringLiteral("000002")),
         QStringLiteral("T0002/signals/signals_user_7/0_000002.dat")},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        freshTree(++n);
        if (row.seedConfig)
            seed();
        WriteBytes(signalPath(QStringLiteral("600000")), Signals({{20240105, 1.5f}}));
        const Snapshot before = signalTree();

        QString id;
        ASSERT_TRUE(row.change(&id));
        ASSERT_NE(signalTree(), before);
        ASSERT_FALSE(id.isEmpty());
        const QList<BackupRunInfo> runs = ListBackupRuns(root);
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].id, id);
        EXPECT_TRUE(runs[0].finished);
        EXPECT_TRUE(runs[0].changed.contains(row.changedFile)) << runs[0].changed.join(u' ').toStdString();
        EXPECT_TRUE(QDir(root + QStringLiteral("/T0002/LumenraBackup/") + id).exists());

        const UndoOutcome undo = UndoBackupRun(root, QString(), false, 5);
        ASSERT_TRUE(undo.status.ok()) << undo.status.message().toStdString();
        EXPECT_EQ(undo.undoneId, id);
        EXPECT_EQ(signalTree(), before);
    }
}

TEST_F(TdxWrites, NoRunWithBackupsOffOrWhenNothingIsWritten)
{
    seed();
    // Backups off: the change is made, nothing is kept.
    ASSERT_GT(CreateDataNumberInRun(request(QStringLiteral("新数据"), kTypeSeries, -1), known, 0).result, 0);
    EXPECT_FALSE(QDir(root + QStringLiteral("/T0002/LumenraBackup")).exists());

    // A refused request and a signal file that cannot be written leave no run behind.
    QString id = QStringLiteral("unset");
    EXPECT_EQ(CreateDataNumberInRun(request(QStringLiteral("北向资金"), kTypeSeries, -1), known, 5, &id).result, 0);
    EXPECT_TRUE(id.isEmpty());
    const QString noFolder = root + QStringLiteral("/T0002/signals/signals_user_9/0_000001.dat");
    EXPECT_FALSE(WriteSignalFileInRun(root, noFolder, Signals({{20240105, 1.0f}}), 5, &id).ok());
    EXPECT_TRUE(ListBackupRuns(root).isEmpty());
}

}  // namespace
}  // namespace lumenra::store::tdx
