// "撤销上次导入" from the window: the question naming the run, the store put back.
#include "windowtest.h"

// "撤销上次导入" asks, naming the run's time and data names, and on 是 puts the store
// back as it was before that run.
TEST_F(WindowTest, UndoLastImportAsksNamingTheRunAndPutsTheStoreBack)
{
    const QString folder = dzh_.path() + QStringLiteral("/USERDATA/SelfData/市盈率");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/SH600000.Dat");
    const QByteArray old = SeriesBytes({{1567987200, 5.5f}});
    WriteBytes(file, old);
    {
        store::BackupRun run(dzhRoot(), 10);
        ASSERT_TRUE(ReplaceFileAtomically(file, SeriesBytes({{1567987200, 6.5f}})).ok());
        ASSERT_TRUE(ReplaceFileAtomically(folder + QStringLiteral("/SZ000001.Dat"), SeriesBytes({{1567987200, 1.0f}})).ok());
        run.finish(true);
    }
    const QList<store::BackupRunInfo> runs = store::ListBackupRuns(dzhRoot());
    ASSERT_EQ(runs.size(), 1);

    dialogs_ = ScriptedDialogs();
    dialogs_.answers = {false, true};
    auto w = start();
    child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(dzhRoot());
    auto *logMenu = child<QMenu>(*w, QStringLiteral("logMenu"));
    QAction *undo = ActionNamed(logMenu, QStringLiteral("撤销上次导入"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(child<QMenu>(*w, QStringLiteral("菜单"))->actions().contains(undo));

    undo->trigger();  // 否: nothing changes
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    EXPECT_TRUE(dialogs_.asked[0].text.contains(runs[0].time)) << dialogs_.asked[0].text.toStdString();
    EXPECT_TRUE(dialogs_.asked[0].text.contains(QStringLiteral("数据名：市盈率"))) << dialogs_.asked[0].text.toStdString();
    EXPECT_NE(ReadBytes(file), old);

    undo->trigger();  // 是
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/SZ000001.Dat")));
    ASSERT_FALSE(dialogs_.shown.empty());
    EXPECT_TRUE(dialogs_.shown.back().text.startsWith(QStringLiteral("已撤销 "))) << dialogs_.shown.back().text.toStdString();

    undo->trigger();  // nothing left to undo
    EXPECT_EQ(dialogs_.shown.back().text, QStringLiteral("没有可以撤销的导入。"));
    EXPECT_EQ(dialogs_.asked.size(), 2u);
}
