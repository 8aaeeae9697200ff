// The operation log's menus: copying and saving the log, run.log getting every line, and
// the commands on the last run in the log's menu and in 菜单.
#include "../common/clipboardlock.h"
#include "windowtest.h"

TEST_F(WindowTest, TheLogsMenuCopiesAndSavesItAndRunLogGetsEveryLine)
{
    const lumenra::testing::ClipboardLock clipboardLock;
    const QString a = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString b = input(QStringLiteral("乙.txt"), kBadDateSeries);
    writeListFile(ListKind::Series, {a, b});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    clickStart(*w);
    QListWidget *log = list(*w, QStringLiteral("任务完成度"));
    const QStringList lines = logLines(*w);
    ASSERT_GE(lines.size(), 5);

    // A line cut at the list's edge shows whole as its tool tip.
    for (int i = 0; i < log->count(); ++i)
        EXPECT_EQ(log->item(i)->toolTip(), lines[i]);

    // run.log: the start-up tags, then every line of the log, stamped as run.log's are.
    QStringList texts = logTexts(*w);
    for (QString &t : texts)
        t.remove(0, 1);
    const QStringList tags = runLogTags();
    ASSERT_GE(tags.size(), 4);
    EXPECT_EQ(tags.mid(4), texts);

    // The context menu: the log's commands.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 5), log->viewport()->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(log->viewport(), &menuEvent);
    auto *menu = child<QMenu>(*w, QStringLiteral("logMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    EXPECT_EQ(ActionTexts(menu).mid(0, 3),
              (QStringList{QStringLiteral("复制全部"), QStringLiteral("另存为…"), QStringLiteral("查看完整记录…")}));

    QApplication::clipboard()->clear();
    ActionNamed(menu, QStringLiteral("复制全部"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // 另存为…: the chosen file gets the lines in code page 936 with CR LF; a cancelled
    // choice writes nothing; a failed write says so.
    const QString saved = inputs_.path() + QStringLiteral("/记录.txt");
    dialogs_.savePath = Native(saved);
    ActionNamed(menu, QStringLiteral("另存为…"))->trigger();
    EXPECT_EQ(ReadBytes(saved), Gbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    ASSERT_EQ(dialogs_.saveSuggestions.size(), 1u);
    EXPECT_EQ(dialogs_.saveSuggestions[0], QStringLiteral("另存为|") + prog() + QStringLiteral("操作记录.txt"));
    QFile::remove(saved);
    dialogs_.savePath.reset();
    ActionNamed(menu, QStringLiteral("另存为…"))->trigger();
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_TRUE(dialogs_.shown.empty());
    dialogs_.savePath = folder(QStringLiteral("一个文件夹"));
    ActionNamed(menu, QStringLiteral("另存为…"))->trigger();
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(dialogs_.shown[0].text.startsWith(QStringLiteral("操作记录没有保存："))) << dialogs_.shown[0].text.toStdString();

    // The log window's own button copies the same text.
    ASSERT_NE(w->logWindow(), nullptr);  // the run had a warning
    QApplication::clipboard()->clear();
    w->logWindow()->controls().copyAll->click();
    EXPECT_EQ(QApplication::clipboard()->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(WindowTest, CommandsOnTheLastRunJoinTheLogsMenuAndTheMenu)
{
    auto w = start();
    auto *logMenu = child<QMenu>(*w, QStringLiteral("logMenu"));
    auto *menu = child<QMenu>(*w, QStringLiteral("菜单"));
    const QStringList logMenuBefore = ActionTexts(logMenu);
    int runs = 0;
    QAction *command = w->addLogCommand(QStringLiteral("上次导入的命令"), [&] { ++runs; });
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(ActionTexts(logMenu), logMenuBefore + QStringList{QStringLiteral("上次导入的命令")});
    // The commands stand below a visible separator; the window's own "撤销上次导入" is
    // the first of them.
    const qsizetype first = logMenuBefore.indexOf(QStringLiteral("撤销上次导入"));
    ASSERT_GT(first, 0);
    EXPECT_TRUE(logMenu->actions()[first - 1]->isSeparator());
    EXPECT_TRUE(logMenu->actions()[first - 1]->isVisible());
    EXPECT_TRUE(menu->actions().contains(command));
    ActionNamed(logMenu, QStringLiteral("上次导入的命令"))->trigger();
    EXPECT_EQ(runs, 1);
}
