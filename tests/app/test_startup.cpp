// The main window's start-up: defaults in a fresh directory, the trace log, and the
// boxes filled from the settings file.
#include "windowtest.h"

TEST_F(WindowTest, FreshDirectoryStartsWithDefaultsAndWritesTheTraceLog)
{
    WriteGbk(progFile(QStringLiteral("run.log")), QStringLiteral("old content\r\n"));
    auto w = start();
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->text(), prog());
    EXPECT_TRUE(prog().endsWith(QDir::separator()));
    EXPECT_FALSE(prog().endsWith(QString(QDir::separator()) + QDir::separator()));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("数据号"))->text(), QStringLiteral("99"));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text3"))->text(), QString());
    for (const char *name : {"文件列表", "文件列表2", "文件列表3", "任务完成度"})
        EXPECT_EQ(list(*w, QString::fromUtf8(name))->count(), 0) << name;
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件0个"));
    EXPECT_TRUE(dialogs_.shown.empty());

    // run.log is recreated: no old content, no leading empty line.
    EXPECT_EQ(runLogTags(), (QStringList{QStringLiteral("加载软件1"), QStringLiteral("加载软件2"),
                                        QStringLiteral("加载软件3"), QStringLiteral("加载默认任务")}));
    EXPECT_FALSE(ReadBytes(progFile(QStringLiteral("run.log"))).startsWith("\r\n"));
    // Start-up writes no list file and no settings.
    for (ListKind kind : kAllLists)
        EXPECT_FALSE(QFile::exists(progFile(ListFileName(kind))));
    EXPECT_FALSE(QFile::exists(progFile(QStringLiteral("Lumenra_setup.ini"))));

    // The web pane shows the bundled guide, and links go to the system's browser.
    auto *web = child<QTextBrowser>(*w, QStringLiteral("WebBrowser2"));
    EXPECT_TRUE(web->openExternalLinks());
    const QString page = web->toPlainText();
    EXPECT_TRUE(page.contains(QStringLiteral("USERDATA\\SelfData")));
    EXPECT_TRUE(page.contains(QStringLiteral("开始导入")));
    EXPECT_TRUE(page.contains(QStringLiteral("SH600000")));
    EXPECT_TRUE(page.contains(QStringLiteral("日期+TAB+数值")));

    // The program's icon, in the sizes a title bar and a task bar take.
    const QIcon icon = w->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}

TEST_F(WindowTest, SettingsFillTheBoxes)
{
    struct Row {
        const char *what;
        const char *number;
        const char *expectedNumber;
    };
    const Row rows[] = {
        {"zero means the default", "0", "99"},
        {"empty means the default", "", "99"},
        {"a number", "7", "7"},
        {"the number at the start", "12abc", "12"},
    };
    for (const Row &c : rows) {
        SCOPED_TRACE(c.what);
        writeSettings(QStringLiteral("设置"), QStringLiteral("数据号"), QString::fromUtf8(c.number));
        writeSettings(QStringLiteral("设置"), QStringLiteral("文件名"), QStringLiteral("C:\\采集\\源码.txt"));
        writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), QStringLiteral("E:\\dzh"));
        MainWindow w(prog(), &dialogs_);
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("数据号"))->text(), QString::fromUtf8(c.expectedNumber));
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("Text3"))->text(), QStringLiteral("C:\\采集\\源码.txt"));
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("大智慧目录"))->text(), QStringLiteral("E:\\dzh"));
        // The boxes show the engine's values, which the collection and the TDX tools use.
        EXPECT_EQ(w.collectUi()->engine().dataItems().dataNumber, QString::fromUtf8(c.expectedNumber));
        EXPECT_EQ(w.tdxPanel()->dataItems().dataNumber, QString::fromUtf8(c.expectedNumber));
        EXPECT_EQ(w.collectUi()->engine().state().dataSource, QStringLiteral("C:\\采集\\源码.txt"));
    }
}
