// The main window under the offscreen platform: layout, start-up, the three lists and
// their drops, drops onto the window, and the import run behind "开始导入".
#include "../common/clipboardlock.h"
#include "app/inputlists.h"
#include "app/widgets/logmodel.h"
#include "app/logwindow.h"
#include "app/mainwindow.h"
#include "app/widgets/messageboxes.h"
#include "app/widgets/progressbar.h"
#include "app/collect/collectui.h"
#include "app/collect/recordpanel.h"
#include "app/collect/rulepanels.h"
#include "app/collect/rulewizard.h"
#include "app/collect/sourceviewer.h"
#include "app/widgets/sourceview.h"
#include "app/tdx/userblockswindow.h"
#include "app/tdx/formulatextwindow.h"
#include "app/tdx/tdxpanel.h"
#include "collect/run.h"
#include "collect/state.h"
#include "../common/storebytes.h"
#include "apptest.h"
#include "collect/collectcontrols.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "store/storepaths.h"
#include "store/records.h"
#include "store/logtexts.h"
#include "store/roots.h"
#include "store/backup.h"
#include "base/atomicfile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace lumenra;
using namespace lumenra::app;
using lumenra::testing::DropFiles;
using lumenra::testing::EntryOf;
using lumenra::testing::Gbk;
using lumenra::testing::Native;
using lumenra::testing::ReadBytes;
using lumenra::testing::ShownMessage;
using lumenra::testing::SeriesBytes;
using lumenra::testing::WriteBytes;
using lumenra::testing::WriteGbk;

namespace {

using lumenra::testing::ExtractControls;
using lumenra::testing::RecordControls;
using lumenra::testing::RuleControls;
using lumenra::testing::ViewerControls;
using lumenra::testing::WizardControls;

const QString kSeriesText = QStringLiteral("SH600000\t2019-09-09\t5.5\r\nSZ000001\t2019-09-09\t7\r\nSH600000\t2019-09-10\t5.6");
// The header has no TAB, so the string importer skips it.
const QString kStringText = QStringLiteral("代码 名称\r\nSH600000\t浦发银行\r\n");
const QString kUnrelatedText = QStringLiteral("2019-09-09\t1.5\r\n2019-09-10\t1.6");

const QRegularExpression kLogTime(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d(?= )"));

// Answers the window's message boxes at once and keeps what they said: a question gets
// the next of the prepared answers (否 when none is left), a file choice the prepared
// path.
class AnsweringMessages : public WindowMessages {
public:
    struct Question {
        QString title;
        QString text;
        DefaultAnswer preset;
    };
    void show(MessageIcon icon, const QString &title, const QString &text) override
    {
        shown.push_back({icon, title, text});
    }
    bool askYesNo(const QString &title, const QString &text, DefaultAnswer preset) override
    {
        asked.push_back({title, text, preset});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> chooseSaveFile(const QString &title, const QString &suggested, const QString &) override
    {
        saveSuggestions.push_back(title + QLatin1Char('|') + suggested);
        return savePath;
    }
    std::vector<ShownMessage> shown;
    std::vector<Question> asked;
    std::deque<bool> answers;
    std::optional<QString> savePath;
    std::vector<QString> saveSuggestions;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(progDir_.isValid());
        ASSERT_TRUE(inputs_.isValid());
        ASSERT_TRUE(dzh_.isValid());
        // An installed DZH has its store folder; the string importer creates none.
        ASSERT_TRUE(QDir(dzh_.path()).mkpath(QStringLiteral("USERDATA/SelfData")));
    }

    QString prog() const { return Native(progDir_.path()) + QDir::separator(); }
    QString progFile(const QString &name) const { return progDir_.path() + QLatin1Char('/') + name; }
    QString dzhRoot() const { return Native(dzh_.path()); }
    // An input file in code page 936; returns its path as a drop delivers it.
    QString input(const QString &name, const QString &content) const
    {
        const QString p = inputs_.path() + QLatin1Char('/') + name;
        WriteGbk(p, content);
        return Native(p);
    }
    QString folder(const QString &name) const
    {
        QDir(inputs_.path()).mkpath(name);
        return Native(inputs_.path() + QLatin1Char('/') + name);
    }
    void writeListFile(ListKind kind, const QStringList &paths) const
    {
        QString text;
        for (const QString &p : paths)
            text += EntryOf(p) + QStringLiteral("\r\n");
        WriteGbk(progFile(ListFileName(kind)), text + QStringLiteral("\r\n"));
    }
    void writeSettings(const QString &section, const QString &key, const QString &value) const
    {
        ASSERT_TRUE(IniWrite(prog() + QStringLiteral("Lumenra_setup.ini"), section, key, value));
    }

    // Starts the window and waits until the start-up timer has loaded the lists.
    std::unique_ptr<MainWindow> start()
    {
        auto w = std::make_unique<MainWindow>(prog(), &messages_);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        waitLoaded(*w);
        return w;
    }
    static void waitLoaded(MainWindow &w)
    {
        auto *timer = w.findChild<QTimer *>(QStringLiteral("延迟读取默认"));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    }

    template <class T>
    static T *child(const MainWindow &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static QListWidget *list(const MainWindow &w, const QString &name) { return child<QListWidget>(w, name); }
    static ProgressBar *bar2(const MainWindow &w) { return child<ProgressBar>(w, QStringLiteral("ProgressBar2")); }
    static QStringList items(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    static QStringList logLines(const MainWindow &w) { return items(list(w, QStringLiteral("任务完成度"))); }
    // The operation-log lines without their time of day; each must start with one.
    static QStringList logTexts(const MainWindow &w)
    {
        QStringList out;
        for (QString line : logLines(w)) {
            EXPECT_TRUE(kLogTime.match(line).hasMatch()) << line.toStdString();
            out << line.remove(kLogTime);
        }
        return out;
    }
    // The tags of run.log; every line must be "date time tag".
    QStringList runLogTags() const
    {
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d\\d:\\d\\d (.*)$"));
        const QString text = codec::Decode(ReadBytes(progFile(QStringLiteral("run.log"))));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        QStringList tags;
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const auto m = stamp.match(line);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            tags << m.captured(1);
        }
        return tags;
    }
    static void clickStart(MainWindow &w)
    {
        auto *button = child<QPushButton>(w, QStringLiteral("一键写入"));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void doubleClickRow(QListWidget *l, int row)
    {
        // A real double-click presses first (which selects the row); QTest's sends
        // only the double-click event itself.
        const QRect r = l->visualItemRect(l->item(row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    QString storeFile(const QString &relative) const
    {
        return ToFsPath(store::SelfDataFolder(dzhRoot()) + relative);
    }

    QTemporaryDir progDir_, inputs_, dzh_;
    AnsweringMessages messages_;
};

// ---- layout and start-up ----

struct Placement {
    const char *name;
    const char *parent;
    QRect geometry;
};

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThemWithTheirCaptions)
{
    auto w = start();
    EXPECT_EQ(w->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lumenra-1.0.0.241"));

    const Placement placements[] = {
        {"Label2", "Form1", {8, 8, 72, 12}},        {"大智慧目录", "Form1", {88, 8, 377, 18}},
        {"ProgressBar1", "Form1", {24, 32, 329, 25}}, {"ProgressBar2", "Form1", {24, 64, 329, 25}},
        {"一键写入", "Form1", {360, 32, 105, 57}},  {"Frame4", "Form1", {8, 96, 465, 113}},
        {"Frame5", "Form1", {8, 216, 465, 113}},    {"Frame6", "Form1", {8, 344, 465, 113}},
        {"Frame7", "Form1", {8, 464, 465, 89}},     {"文件列表2", "Frame4", {8, 16, 449, 86}},
        {"文件列表", "Frame5", {8, 16, 449, 86}},   {"文件列表3", "Frame6", {8, 16, 449, 86}},
        {"任务完成度", "Frame7", {8, 16, 449, 62}}, {"WebBrowser2", "Form1", {472, 8, 225, 545}},
    };
    for (const Placement &p : placements) {
        auto *c = child<QWidget>(*w, QString::fromUtf8(p.name));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->parentWidget()->objectName(), QString::fromUtf8(p.parent)) << p.name;
        EXPECT_EQ(c->geometry(), p.geometry) << p.name;
        EXPECT_TRUE(c->isVisible()) << p.name;
        // The client area holds every control as placed.
        EXPECT_TRUE(w->rect().contains(QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size()))) << p.name;
    }
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("Label2"))->text(), QStringLiteral("大智慧根目录"));
    EXPECT_EQ(child<QPushButton>(*w, QStringLiteral("一键写入"))->text(), QStringLiteral("开始导入"));
    EXPECT_EQ(child<QGroupBox>(*w, QStringLiteral("Frame4"))->title(),
              QStringLiteral("导入的字符串文件拖至下框中 双击删除 格式：SH000001+TAB+字符"));
    EXPECT_EQ(child<QGroupBox>(*w, QStringLiteral("Frame5"))->title(),
              QStringLiteral("导入的有关序列文件拖至下框中 双击删除 格式：SH000001+TAB+日期+TAB+数值"));
    EXPECT_EQ(child<QGroupBox>(*w, QStringLiteral("Frame6"))->title(),
              QStringLiteral("导入的无关序列文件拖至下框中 双击删除 格式：日期+TAB+数值"));
    EXPECT_EQ(child<QGroupBox>(*w, QStringLiteral("Frame7"))->title(), QStringLiteral("操作记录"));
    EXPECT_EQ(child<ProgressBar>(*w, QStringLiteral("ProgressBar1"))->text(), QStringLiteral("当前更新"));
    EXPECT_EQ(child<ProgressBar>(*w, QStringLiteral("ProgressBar1"))->textStyle(), 3);
    EXPECT_EQ(child<ProgressBar>(*w, QStringLiteral("ProgressBar1"))->value(), 0);
    EXPECT_EQ(bar2(*w)->textEffect(), 5);
    EXPECT_EQ(bar2(*w)->textEffectColor(), QColor(255, 255, 255));

    // Fixed size, no minimize or maximize box.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_GE(w->width(), 697);
    EXPECT_GE(w->height(), 553);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Hidden controls exist and stay out of sight (the collection panels' controls sit on
    // panels that are hidden themselves).
    for (const char *name : {"Text3", "Label12", "测试结果", "List1", "List2", "数据号", "Picture1", "等待窗口",
                             "代码序号", "WebBrowser1", "Command22", "Command23", "Command2", "Command11",
                             "Command19"}) {
        auto *c = child<QWidget>(*w, QString::fromUtf8(name));
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->isVisibleTo(w.get())) << name;
    }
    auto *menu = child<QMenu>(*w, QStringLiteral("菜单"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(child<QPushButton>(*w, QStringLiteral("Command23"))->text(), QStringLiteral("加载"));
    EXPECT_EQ(child<QPushButton>(*w, QStringLiteral("Command2"))->text(), QStringLiteral("读取本地"));
    EXPECT_EQ(child<QPushButton>(*w, QStringLiteral("Command11"))->text(), QStringLiteral("板块"));
    EXPECT_EQ(child<QPushButton>(*w, QStringLiteral("Command19"))->text(), QStringLiteral("公式调用"));
    EXPECT_EQ(child<QPlainTextEdit>(*w, QStringLiteral("测试结果"))->toPlainText(), QStringLiteral("序号测试结果\n"));
}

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
    EXPECT_TRUE(messages_.shown.empty());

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
        MainWindow w(prog(), &messages_);
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("数据号"))->text(), QString::fromUtf8(c.expectedNumber));
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("Text3"))->text(), QStringLiteral("C:\\采集\\源码.txt"));
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("大智慧目录"))->text(), QStringLiteral("E:\\dzh"));
        // The boxes show the engine's values, which the collection and the TDX tools use.
        EXPECT_EQ(w.collectUi()->engine().dataItems().dataNumber, QString::fromUtf8(c.expectedNumber));
        EXPECT_EQ(w.tdxPanel()->dataItems().dataNumber, QString::fromUtf8(c.expectedNumber));
        EXPECT_EQ(w.collectUi()->engine().state().dataSource, QStringLiteral("C:\\采集\\源码.txt"));
    }
}

// ---- the three lists ----

struct ListCase {
    ListKind kind;
    const char *name;
    const char *good;
    const char *bad;  // a second line that fails this list's test
};

const ListCase kListCases[] = {
    {ListKind::Series, "文件列表", "代码\t日期\t数值\r\nSH600000\t2019-09-09\t5.5\r\n",
     "代码\t日期\t数值\r\nSH600000\t20160722\r\n"},
    {ListKind::Strings, "文件列表2", "代码\t名称\r\nSH600000\t浦发银行\r\n", "代码 名称\r\nSH600000 浦发银行\r\n"},
    {ListKind::Unrelated, "文件列表3", "日期\t数值\r\n2019-09-09\t1.5\r\n", "日期\t数值\r\n2019-09-09 1.5\r\n"},
};

TEST_F(WindowTest, DropsOntoEachListAcceptRefuseInOneMessageAndSkipDuplicates)
{
    for (const ListCase &c : kListCases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        messages_.shown.clear();
        auto w = start();
        QListWidget *l = list(*w, name);
        const QString good = input(name + QStringLiteral("数据.2019.txt"), QString::fromUtf8(c.good));
        const QString bad = input(name + QStringLiteral("坏.txt"), QString::fromUtf8(c.bad));
        const QString empty = input(name + QStringLiteral("空.txt"), QString());
        const QString dir = folder(name + QStringLiteral("文件夹"));

        EXPECT_TRUE(DropFiles(l->viewport(), {good, bad, empty, dir, good}));

        const QString entry = name + QStringLiteral("数据|") + good;
        EXPECT_EQ(items(l), QStringList{entry});
        // One message for the whole drop names every refused file and why.
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].title, QStringLiteral("提示"));
        EXPECT_EQ(messages_.shown[0].text, QStringLiteral("3 个文件没有加入列表：\r\n\r\n") + bad +
                                               QStringLiteral("\r\n内容格式不对\r\n\r\n") + empty +
                                               QStringLiteral("\r\n文件是空的\r\n\r\n") + dir +
                                               QStringLiteral("\r\n是文件夹，请拖入其中的文件"));
        EXPECT_EQ(ReadBytes(progFile(ListFileName(c.kind))), Gbk(entry + QStringLiteral("\r\n\r\n")));
        EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 1 个"));
        EXPECT_EQ(bar2(*w)->max(), 1);
        EXPECT_EQ(bar2(*w)->value(), 0);
        // Only this list's file was written.
        for (ListKind other : kAllLists) {
            if (other != c.kind) {
                EXPECT_FALSE(QFile::exists(progFile(ListFileName(other))));
            }
        }
        for (ListKind kind : kAllLists)
            QFile::remove(progFile(ListFileName(kind)));
    }
}

TEST_F(WindowTest, TheSameFileGoesIntoTwoListsAndTheCountAddsUp)
{
    auto w = start();
    const QString file = input(QStringLiteral("沪深300.txt"), kSeriesText);
    DropFiles(list(*w, QStringLiteral("文件列表"))->viewport(), {file});
    DropFiles(list(*w, QStringLiteral("文件列表2")), {file});  // at the view itself, too
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表"))), QStringList{QStringLiteral("沪深300|") + file});
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))), QStringList{QStringLiteral("沪深300|") + file});
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2 个"));
    EXPECT_EQ(bar2(*w)->max(), 2);

    // A drop without file paths changes nothing but still rewrites the list file.
    QFile::remove(progFile(QStringLiteral("文件列表2.txt")));
    lumenra::testing::DropUrls(list(*w, QStringLiteral("文件列表2"))->viewport(),
                               {QUrl(QStringLiteral("https://example.com/a.txt"))});
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))).size(), 1);
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表2.txt"))),
              Gbk(QStringLiteral("沪深300|") + file + QStringLiteral("\r\n\r\n")));
}

TEST_F(WindowTest, DoubleClickRemovesTheEntryAndTheLastRemovalKeepsTheCount)
{
    const QString a = input(QStringLiteral("甲.txt"), kUnrelatedText);
    const QString b = input(QStringLiteral("乙.txt"), kUnrelatedText);
    writeListFile(ListKind::Unrelated, {a, b});
    auto w = start();
    QListWidget *l = list(*w, QStringLiteral("文件列表3"));
    ASSERT_EQ(l->count(), 2);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2 个"));

    doubleClickRow(l, 0);
    EXPECT_EQ(items(l), QStringList{EntryOf(b)});
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表3.txt"))), Gbk(EntryOf(b) + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 1 个"));

    doubleClickRow(l, 0);
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表3.txt"))), QByteArray("\r\n"));
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 1 个"));  // total 0: left as it was
}

TEST_F(WindowTest, ReloadDropsAnEntryWhoseFileWasDeletedButKeepsItInTheFile)
{
    const QString kept = input(QStringLiteral("保留.txt"), kSeriesText);
    const QString gone = input(QStringLiteral("删除.txt"), kSeriesText);
    const QString str = input(QStringLiteral("名称.txt"), kStringText);
    writeListFile(ListKind::Series, {gone, kept});
    writeListFile(ListKind::Strings, {str});
    QFile::remove(ToFsPath(gone));
    const QByteArray before = ReadBytes(progFile(QStringLiteral("文件列表.txt")));

    auto w = start();
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表"))), QStringList{EntryOf(kept)});
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))), QStringList{EntryOf(str)});
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表.txt"))), before);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2 个"));
    EXPECT_EQ(bar2(*w)->max(), 2);
}

// ---- drops onto the window outside the lists ----

TEST_F(WindowTest, DropsOntoTheWindowClearTheSeriesListAndReloadItLater)
{
    const QString series = input(QStringLiteral("沪深300.txt"), kSeriesText);
    writeListFile(ListKind::Series, {series});
    const QString dropped = folder(QStringLiteral("某文件夹"));
    for (const char *target : {"大智慧目录", "一键写入", "任务完成度", "Form1"}) {
        SCOPED_TRACE(target);
        auto w = start();
        QWidget *t = QString::fromUtf8(target) == QStringLiteral("Form1") ? w.get()
                                                                           : child<QWidget>(*w, QString::fromUtf8(target));
        if (auto *view = qobject_cast<QListWidget *>(t))
            t = view->viewport();
        auto *box = child<QLineEdit>(*w, QStringLiteral("大智慧目录"));
        const QString rootBefore = box->text();
        ASSERT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 1);

        EXPECT_TRUE(DropFiles(t, {dropped}));
        EXPECT_EQ(box->text(), rootBefore);
        EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Label12"))->text(), dropped + QLatin1Char('\\'));
        EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 0);
        EXPECT_EQ(bar2(*w)->text(), QString::fromUtf8(target) == QStringLiteral("任务完成度")
                                        ? QStringLiteral("正在加载数据。。。")
                                        : QStringLiteral("共计需要更新文件 1 个"));

        waitLoaded(*w);
        EXPECT_EQ(items(list(*w, QStringLiteral("文件列表"))), QStringList{EntryOf(series)});
        const QStringList tags = runLogTags();
        EXPECT_EQ(tags.mid(3), (QStringList{QStringLiteral("加载默认任务"), QStringLiteral("加载默认任务")}));
    }
}

TEST_F(WindowTest, DropOntoTheLogWithEmptyListsLeavesTheLoadingText)
{
    auto w = start();
    DropFiles(list(*w, QStringLiteral("任务完成度"))->viewport(), {input(QStringLiteral("x.txt"), kSeriesText)});
    waitLoaded(*w);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("正在加载数据。。。"));
    EXPECT_EQ(list(*w, QStringLiteral("任务完成度"))->count(), 0);
}

// ---- the import run ----

TEST_F(WindowTest, EndToEndRunImportsTheListedFilesIntoTheDzhRoot)
{
    const QString series = input(QStringLiteral("市盈率.txt"), kSeriesText);
    const QString strings = input(QStringLiteral("名称.txt"), kStringText);
    const QString unrelated = input(QStringLiteral("指数.txt"), kUnrelatedText);
    writeListFile(ListKind::Series, {series});
    writeListFile(ListKind::Strings, {strings});
    writeListFile(ListKind::Unrelated, {unrelated});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());

    auto w = start();
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->text(), dzhRoot());
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 3 个"));
    clickStart(*w);

    EXPECT_EQ(ReadBytes(storeFile(QStringLiteral("市盈率\\SZ000001.Dat"))), SeriesBytes({{1567987200, 7.0f}}));
    EXPECT_EQ(ReadBytes(storeFile(QStringLiteral("市盈率\\SH600000.Dat"))),
              SeriesBytes({{1567987200, 5.5f}, {1568073600, 5.6f}}));
    EXPECT_EQ(ReadBytes(storeFile(QStringLiteral("指数.oth"))), SeriesBytes({{1568073600, 1.6f}, {1567987200, 1.5f}}));
    const QByteArray str = ReadBytes(storeFile(QStringLiteral("名称.str")));
    ASSERT_EQ(str.size(), store::kStringRecordSize);
    const store::StringRecord record = store::DecodeString(str.constData());
    EXPECT_EQ(record.code, QByteArray("SH600000"));
    EXPECT_EQ(record.text, Gbk(QStringLiteral("浦发银行")));

    const QStringList log = logTexts(*w);
    // Each success line is followed by the line of what was written.
    ASSERT_EQ(log.size(), 10) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral(" 开始导入【序列】数据名：市盈率\t条数：2"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(" 导入成功【序列】数据名：市盈率\t耗时：")));
    EXPECT_EQ(log[2], QStringLiteral(" 写入：新增3条，替换0条，股票文件2个"));
    EXPECT_EQ(log[3], QStringLiteral(" 开始导入【字符串】数据名：名称"));
    EXPECT_EQ(log[4], QStringLiteral(" 导入成功【字符串】数据名：名称"));
    EXPECT_EQ(log[5], QStringLiteral(" 写入：新增1条，替换0条，文件1个"));
    EXPECT_EQ(log[6], QStringLiteral(" 开始导入【无关序列】数据名：指数\t条数：1"));
    EXPECT_TRUE(log[7].startsWith(QStringLiteral(" 导入成功【无关序列】数据名：指数\t耗时："))) << log[7].toStdString();
    EXPECT_EQ(log[8], QStringLiteral(" 写入：新增2条，替换0条，文件1个"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ 所有文件导入完成，导入3个文件,共计耗时\\d+(\\.\\d+)?秒$"))
                    .match(log[9])
                    .hasMatch())
        << log[9].toStdString();

    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 3/3 个"));
    EXPECT_EQ(bar2(*w)->value(), 3);
    EXPECT_EQ(child<ProgressBar>(*w, QStringLiteral("ProgressBar1"))->text(), QStringLiteral("完成100%"));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text3"))->text(), series);
    EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->currentRow(), 0);
    EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("一键写入"))->isEnabled());
    EXPECT_FALSE(w->isRunning());
    EXPECT_EQ(w->runState().counter, 3);
    EXPECT_TRUE(messages_.shown.empty());
    // The run leaves the lists and their files alone.
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表.txt"))), Gbk(EntryOf(series) + QStringLiteral("\r\n\r\n")));
}

TEST_F(WindowTest, RunWithAllListsEmptyOnlyShowsTheMessage)
{
    const QString s = input(QStringLiteral("名称.txt"), kStringText);
    writeListFile(ListKind::Strings, {s});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    clickStart(*w);
    const QStringList logAfterFirstRun = logLines(*w);
    ASSERT_FALSE(logAfterFirstRun.isEmpty());
    doubleClickRow(list(*w, QStringLiteral("文件列表2")), 0);
    const QString barText = bar2(*w)->text();

    clickStart(*w);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(messages_.shown[0].text, QStringLiteral("没有数据可以更新"));
    EXPECT_EQ(logLines(*w), logAfterFirstRun);
    EXPECT_EQ(bar2(*w)->text(), barText);
    EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("一键写入"))->isEnabled());
}

TEST_F(WindowTest, RunWithOnlyStringFilesClearsTheLogAndCountsThem)
{
    const QString a = input(QStringLiteral("名称.txt"), kStringText);
    const QString b = input(QStringLiteral("行业.txt"), QStringLiteral("代码 行业\r\nSZ000001\t银行\r\n"));
    writeListFile(ListKind::Strings, {a, b});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    clickStart(*w);
    clickStart(*w);  // a second run starts with a cleared log

    const QStringList log = logTexts(*w);
    ASSERT_EQ(log.size(), 7) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral(" 开始导入【字符串】数据名：名称"));
    EXPECT_EQ(log[3], QStringLiteral(" 开始导入【字符串】数据名：行业"));
    EXPECT_TRUE(log[6].startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件,共计耗时")));
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2/2 个"));
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("行业.str"))));
}

TEST_F(WindowTest, MissingSeriesFileIsReportedCountedAndSteppedOver)
{
    const QString gone = input(QStringLiteral("已删除.txt"), kSeriesText);
    const QString kept = input(QStringLiteral("市盈率.txt"), kSeriesText);
    writeListFile(ListKind::Series, {gone, kept});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    ASSERT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 2);
    QFile::remove(ToFsPath(gone));  // deleted after the lists were loaded

    clickStart(*w);
    const QStringList log = logTexts(*w);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral(" 文件不存在 ") + gone), 1);
    EXPECT_EQ(log[0], QStringLiteral(" 文件不存在 ") + gone);
    EXPECT_TRUE(log.last().startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件,共计耗时"))) << log.last().toStdString();
    EXPECT_EQ(bar2(*w)->value(), 2);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2/2 个"));
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("市盈率\\SH600000.Dat"))));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text3"))->text(), kept);
}

TEST_F(WindowTest, EditsDuringARunTakeEffectForTheNextRunOnly)
{
    const QString a = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString b = input(QStringLiteral("乙.txt"), kSeriesText);
    const QString c = input(QStringLiteral("丙.txt"), kStringText);
    writeListFile(ListKind::Series, {a, b});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    QListWidget *series = list(*w, QStringLiteral("文件列表"));
    bool edited = false;
    QTimer::singleShot(0, w.get(), [&] {
        EXPECT_TRUE(w->isRunning());
        EXPECT_FALSE(child<QPushButton>(*w, QStringLiteral("一键写入"))->isEnabled());
        doubleClickRow(series, 1);
        DropFiles(list(*w, QStringLiteral("文件列表2"))->viewport(), {c});
        edited = true;
    });
    clickStart(*w);

    EXPECT_TRUE(edited);
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("甲\\SH600000.Dat"))));
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("乙\\SH600000.Dat"))));
    EXPECT_FALSE(QFile::exists(storeFile(QStringLiteral("丙.str"))));
    EXPECT_TRUE(logTexts(*w).last().startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件")));
    EXPECT_EQ(items(series), QStringList{EntryOf(a)});
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))), QStringList{EntryOf(c)});
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表.txt"))), Gbk(EntryOf(a) + QStringLiteral("\r\n\r\n")));
}

TEST_F(WindowTest, ClosingDuringARunFinishesTheFileUnderWayThenCloses)
{
    const QString a = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString b = input(QStringLiteral("乙.txt"), kSeriesText);
    writeListFile(ListKind::Series, {a, b});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    bool stillOpen = false;
    QTimer::singleShot(0, w.get(), [&] {
        w->close();
        stillOpen = w->isVisible();
    });
    clickStart(*w);

    EXPECT_TRUE(stillOpen);  // the close waited for the run
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->isRunning());
    EXPECT_EQ(ReadBytes(storeFile(QStringLiteral("甲\\SH600000.Dat"))),
              SeriesBytes({{1567987200, 5.5f}, {1568073600, 5.6f}}));
    EXPECT_FALSE(QFile::exists(storeFile(QStringLiteral("乙\\SH600000.Dat"))));
    for (const QString &line : logTexts(*w))
        EXPECT_FALSE(line.contains(QStringLiteral("所有文件导入完成")));
}

// ---- hidden buttons that work from code ----

TEST_F(WindowTest, Command22RunsTheStringPassAloneAndCarriesTheCounterOn)
{
    const QString s = input(QStringLiteral("名称.txt"), kStringText);
    writeListFile(ListKind::Strings, {s});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    clickStart(*w);
    const int linesAfterRun = int(logLines(*w).size());
    QFile::remove(storeFile(QStringLiteral("名称.str")));

    child<QPushButton>(*w, QStringLiteral("Command22"))->click();
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("名称.str"))));
    const QStringList log = logTexts(*w);
    ASSERT_EQ(log.size(), linesAfterRun + 3);  // not cleared, no summary
    EXPECT_EQ(log[log.size() - 2], QStringLiteral(" 导入成功【字符串】数据名：名称"));
    EXPECT_EQ(w->runState().counter, 2);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2/1 个"));
}

TEST_F(WindowTest, Command23ReloadsAndCommand2ReadsTheSourceFile)
{
    const QString series = input(QStringLiteral("沪深300.txt"), kSeriesText);
    writeListFile(ListKind::Series, {series});
    const QString source = input(QStringLiteral("源码.txt"), QStringLiteral("第一行\r\n第二行"));
    writeSettings(QStringLiteral("设置"), QStringLiteral("文件名"), source);
    auto w = start();

    child<QPushButton>(*w, QStringLiteral("Command23"))->click();
    EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 0);
    waitLoaded(*w);
    EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 1);
    EXPECT_EQ(runLogTags().count(QStringLiteral("加载默认任务")), 2);

    auto *text1 = child<SourceView>(*w, QStringLiteral("Text1"));
    child<QPushButton>(*w, QStringLiteral("Command2"))->click();
    EXPECT_EQ(QString(text1->text()).remove(QLatin1Char('\r')), QStringLiteral("第一行\n第二行\n"));
    EXPECT_EQ(IniRead(prog() + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("文件名")), source);

    // A missing source file reads as empty text; its name is still written.
    const QString missing = prog() + QStringLiteral("none.txt");
    child<QLineEdit>(*w, QStringLiteral("Text3"))->setText(missing);
    child<QPushButton>(*w, QStringLiteral("Command2"))->click();
    EXPECT_EQ(text1->text(), QString());
    EXPECT_EQ(IniRead(prog() + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("文件名")), missing);
}

}  // namespace

// ---- responsiveness ----

TEST_F(WindowTest, BothBarsRepaintWhileALongFileIsImported)
{
    // 5,000 lines over 1,200 stocks: events are let through at every 100th line and
    // every 500th store file, so the bars must be painted during the click.
    QString content;
    for (int i = 0; i < 5000; ++i)
        content += QStringLiteral("SZ%1\t2019-09-09\t%2\r\n").arg(1 + i % 1200, 6, 10, QLatin1Char('0')).arg(i);
    writeListFile(ListKind::Series, {input(QStringLiteral("长.txt"), content), input(QStringLiteral("短.txt"), kSeriesText)});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();

    struct PaintCounter : QObject {
        std::map<QObject *, int> paints;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints[o];
            return false;
        }
    } counter;
    auto *bar1 = child<ProgressBar>(*w, QStringLiteral("ProgressBar1"));
    bar1->installEventFilter(&counter);
    bar2(*w)->installEventFilter(&counter);
    clickStart(*w);

    EXPECT_GE(counter.paints[bar1], 3);
    EXPECT_GE(counter.paints[bar2(*w)], 1);
    EXPECT_EQ(QDir(storeFile(QStringLiteral("长"))).entryList(QDir::Files).size(), 1200);
}

// ---- drops, clicks, the run's selection and the log's lines ----

TEST_F(WindowTest, DropsOnFramesBarsLabelAndWebPaneAreRefused)
{
    const QString series = input(QStringLiteral("沪深300.txt"), kSeriesText);
    writeListFile(ListKind::Series, {series});
    const QString dropped = folder(QStringLiteral("某文件夹"));
    auto w = start();
    auto *web = child<QTextBrowser>(*w, QStringLiteral("WebBrowser2"));
    struct Row {
        const char *what;
        QWidget *target;
        QPoint at;
    };
    const Row rows[] = {
        {"frame caption", child<QWidget>(*w, QStringLiteral("Frame5")), QPoint(200, 6)},
        {"frame margin below its list", child<QWidget>(*w, QStringLiteral("Frame4")), QPoint(100, 108)},
        {"progress bar", child<QWidget>(*w, QStringLiteral("ProgressBar1")), QPoint(20, 10)},
        {"Label2", child<QWidget>(*w, QStringLiteral("Label2")), QPoint(5, 5)},
        {"web pane", web->viewport(), QPoint(50, 50)},
    };
    auto *timer = w->findChild<QTimer *>(QStringLiteral("延迟读取默认"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Delivered as Qt delivers a drag: to the control, then up to its parents.
        EXPECT_FALSE(DropFiles(row.target, {dropped}, row.at));
        EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 1);
        EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Label12"))->text(), QString());
        EXPECT_FALSE(timer->isActive());
    }
    // The background itself still takes the drop.
    EXPECT_TRUE(DropFiles(w.get(), {dropped}, QPoint(3, 300)));
    EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 0);
}

TEST_F(WindowTest, ABlankClickKeepsTheSelectionForTheDoubleClick)
{
    const QString a = input(QStringLiteral("甲.txt"), kUnrelatedText);
    const QString b = input(QStringLiteral("乙.txt"), kUnrelatedText);
    writeListFile(ListKind::Unrelated, {a, b});
    auto w = start();
    QListWidget *l = list(*w, QStringLiteral("文件列表3"));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(l->item(1)).center());
    ASSERT_TRUE(l->item(1)->isSelected());
    // A double-click on the blank area below the entries: press, release, double-click.
    const QPoint blank(20, l->viewport()->height() - 5);
    ASSERT_FALSE(l->indexAt(blank).isValid());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, blank);
    EXPECT_TRUE(l->item(1)->isSelected());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, blank);
    EXPECT_EQ(items(l), QStringList{EntryOf(a)});
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表3.txt"))), Gbk(EntryOf(a) + QStringLiteral("\r\n\r\n")));
}

TEST_F(WindowTest, ADragWithoutFilesOntoAListRewritesItsFileAndRefreshesTheCount)
{
    const QString a = input(QStringLiteral("甲.txt"), kStringText);
    writeListFile(ListKind::Strings, {a});
    auto w = start();
    // The list file holds more than the list shows (an entry whose file has gone).
    WriteGbk(progFile(ListFileName(ListKind::Strings)), EntryOf(a) + QStringLiteral("\r\nb|/gone.txt\r\n\r\n"));
    bar2(*w)->setText(QStringLiteral("别的"));
    QMimeData mime;
    mime.setText(QStringLiteral("不是文件"));
    QWidget *target = list(*w, QStringLiteral("文件列表2"))->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))), QStringList{EntryOf(a)});
    EXPECT_EQ(ReadBytes(progFile(ListFileName(ListKind::Strings))), Gbk(EntryOf(a) + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 1 个"));
}

TEST_F(WindowTest, TheRunLeavesTheLastSeriesEntrySelectedThroughout)
{
    const QStringList files = {input(QStringLiteral("甲.txt"), kSeriesText), input(QStringLiteral("乙.txt"), kSeriesText),
                               input(QStringLiteral("丙.txt"), kSeriesText)};
    writeListFile(ListKind::Series, files);
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    QListWidget *series = list(*w, QStringLiteral("文件列表"));
    std::vector<int> rows;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (w->isRunning())
            rows.push_back(series->currentRow());
    });
    sampler.start(1);
    clickStart(*w);
    sampler.stop();
    ASSERT_FALSE(rows.empty()) << "the run lets events through between files";
    for (int row : rows)
        EXPECT_EQ(row, 2);
    EXPECT_EQ(series->currentRow(), 2);
}

TEST_F(WindowTest, TheLogShowsAsManyLinesAsFitWithTheNewestInView)
{
    const QString a = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString b = input(QStringLiteral("乙.txt"), kStringText);
    const QString c = input(QStringLiteral("丙.txt"), kUnrelatedText);
    writeListFile(ListKind::Series, {a});
    writeListFile(ListKind::Strings, {b});
    writeListFile(ListKind::Unrelated, {c});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    QListWidget *log = list(*w, QStringLiteral("任务完成度"));
    clickStart(*w);
    QTest::qWait(50);  // the list lays its rows out after the events of the run
    EXPECT_EQ(log->geometry(), QRect(8, 16, 449, 62));
    ASSERT_GE(log->count(), 7);
    // Rows wholly in view, top to bottom (a row is as wide as the widest line).
    auto inView = [&](int i) {
        const QRect r = log->visualItemRect(log->item(i));
        return r.top() >= 0 && r.bottom() < log->viewport()->height();
    };
    int shown = 0;
    for (int i = 0; i < log->count(); ++i)
        shown += inView(i);
    const int rowHeight = log->visualItemRect(log->item(0)).height();
    // Rows as high as a line of the list's font, without extra spacing.
    EXPECT_EQ(rowHeight, QFontMetrics(log->font()).height());
    EXPECT_EQ(shown, log->viewport()->height() / rowHeight);
    EXPECT_GE(shown, 3);
    EXPECT_TRUE(inView(log->count() - 1));
    // The list scrolls sideways only when a row is wider than itself (whether the run's
    // lines fit depends on the font the system gives); a row is as wide as its text.
    for (int i = 0; i < log->count(); ++i)
        EXPECT_LE(log->item(i)->sizeHint().width(), QFontMetrics(log->font()).horizontalAdvance(log->item(i)->text()) + 8);
    bool wider = false;
    for (int i = 0; i < log->count(); ++i)
        wider = wider || log->item(i)->sizeHint().width() > log->viewport()->width();
    EXPECT_EQ(log->horizontalScrollBar()->isVisible(), wider);

    // A line wider than the list brings the scroll bar.
    const QString gone = inputs_.path() + QLatin1Char('/') + QString(80, QChar(u'长')) + QStringLiteral(".txt");
    list(*w, QStringLiteral("文件列表"))->addItem(EntryOf(gone));
    clickStart(*w);
    QTest::qWait(50);
    EXPECT_TRUE(log->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(inView(log->count() - 1));
}

// ---- one control per name ----

namespace {

// The objectNames that occur more than once among the widgets of root's form: root and
// its descendants, without descending into windows of their own (Form3 to Form6 have
// names of their own, as separate forms do). The TDX panel belongs to Form1 even where
// advanced mode makes it a tool window. Empty and Qt's internal names ("qt_...") are left out.
QStringList RepeatedNames(QWidget *root)
{
    std::map<QString, int> seen;
    std::vector<QWidget *> pending{root};
    while (!pending.empty()) {
        QWidget *w = pending.back();
        pending.pop_back();
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            ++seen[name];
        for (QWidget *c : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            // The TDX tools and the collection panels are parts of the main window's
            // form, shown in tool windows of their own in advanced mode.
            if (!c->isWindow() || qobject_cast<TdxPanel *>(c) != nullptr || c->objectName() == u"采集工具")
                pending.push_back(c);
    }
    QStringList repeated;
    for (const auto &[name, count] : seen)
        if (count > 1)
            repeated.append(name + QStringLiteral(" ×") + QString::number(count));
    return repeated;
}

}  // namespace

TEST_F(WindowTest, EveryControlNameOccursOnceInEachForm)
{
    struct Row {
        const char *what;
        bool advanced;
    };
    for (const Row row : {Row{"normal mode", false}, Row{"advanced mode", true}}) {
        SCOPED_TRACE(row.what);
        writeSettings(QStringLiteral("界面"), QStringLiteral("高级"), row.advanced ? QStringLiteral("1") : QStringLiteral("0"));
        auto w = start();
        ASSERT_EQ(w->collectUi()->advancedMode(), row.advanced);
        ASSERT_EQ(w->tdxPanel()->advancedMode(), row.advanced);
        // The separate forms are opened too, so their trees are complete.
        w->collectUi()->openViewer();
        w->collectUi()->openWizard();
        w->tdxPanel()->showBlocks();
        w->tdxPanel()->showFormulaText();
        std::vector<QWidget *> forms{w.get(), w->collectUi()->ruleWizard(), w->collectUi()->sourceViewer(),
                                     w->tdxPanel()->userBlocksWindow(), w->tdxPanel()->formulaTextWindow()};
        for (QWidget *form : forms) {
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(RepeatedNames(form), QStringList()) << form->objectName().toStdString();
        }
        // The walk sees the panels' controls, and a second control of a name is caught.
        EXPECT_NE(w->findChild<QLineEdit *>(QStringLiteral("数据号")), nullptr);
        auto *second = new QLineEdit(w->collectUi()->recordPanel());
        second->setObjectName(QStringLiteral("数据号"));
        EXPECT_EQ(RepeatedNames(w.get()), QStringList{QStringLiteral("数据号 ×2")});
    }
}

// ---- the DZH root before and after a run ----

namespace {

QString SeriesStoreFile(const QString &root, const QString &name)
{
    return ToFsPath(store::SelfDataFolder(root) + name + QStringLiteral("\\SH600000.Dat"));
}

const QString kKeepRootQuestion = QStringLiteral("以后都使用这个大智慧目录吗？");

}  // namespace

TEST_F(WindowTest, BeforeARunTheRootIsCleanedAndARootThatIsNoInstallationIsAskedAbout)
{
    writeListFile(ListKind::Series, {input(QStringLiteral("市盈率.txt"), kSeriesText)});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    QTemporaryDir bareYes, bareNo;
    const QString sep = QDir::separator();
    const QString selfData = dzhRoot() + sep + QStringLiteral("USERDATA") + sep + QStringLiteral("SelfData");

    struct Row {
        const char *what;
        QString typed;
        QString root;                // the cleaned root the run uses
        std::optional<bool> answer;  // the answer to the root question; none: not asked
        bool written;
    };
    const Row rows[] = {
        {"an installation as 复制为路径 pastes it", QStringLiteral("  \"") + dzhRoot() + QStringLiteral("\" "), dzhRoot(),
         std::nullopt, true},
        {"a folder without USERDATA, 是", Native(bareYes.path()), Native(bareYes.path()), true, true},
        {"a folder without USERDATA, 否", Native(bareNo.path()), Native(bareNo.path()), false, false},
        {"the SelfData folder itself, 否", selfData, selfData, false, false},
        {"the program folder the box shows at a fresh start, 否", prog(), prog(), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        messages_ = AnsweringMessages();
        if (row.answer)
            messages_.answers.push_back(*row.answer);
        auto w = start();
        auto *box = child<QLineEdit>(*w, QStringLiteral("大智慧目录"));
        box->setText(row.typed);
        const QString question = store::DzhRootQuestion(store::CheckDzhRoot(row.root));  // before anything is written
        clickStart(*w);

        EXPECT_EQ(box->text(), row.root);
        if (row.answer) {
            ASSERT_EQ(messages_.asked.size(), 1u);  // and no offer to keep a root that failed
            EXPECT_EQ(messages_.asked[0].title, QStringLiteral("提示"));
            EXPECT_EQ(messages_.asked[0].text, question);
            EXPECT_TRUE(question.contains(QStringLiteral("USERDATA"))) << question.toStdString();
            EXPECT_EQ(messages_.asked[0].preset, DefaultAnswer::No);
        } else {
            EXPECT_TRUE(messages_.asked.empty());
        }
        EXPECT_EQ(QFile::exists(SeriesStoreFile(row.root, QStringLiteral("市盈率"))), row.written);
        if (!row.written) {
            // Nothing at all: no store tree, no log, the button ready for the next try.
            EXPECT_FALSE(QFileInfo::exists(ToFsPath(row.root + sep + QStringLiteral("USERDATA"))));
            EXPECT_FALSE(QFileInfo::exists(ToFsPath(store::SelfDataFolder(dzhRoot()) + QStringLiteral("市盈率"))));
            EXPECT_EQ(logLines(*w), QStringList());
            EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("一键写入"))->isEnabled());
            EXPECT_FALSE(box->isReadOnly());
        }
        EXPECT_TRUE(messages_.shown.empty());
        QDir(ToFsPath(store::SelfDataFolder(dzhRoot()) + QStringLiteral("市盈率"))).removeRecursively();
    }
}

TEST_F(WindowTest, ABlankRootIsRefusedWithoutAQuestion)
{
    writeListFile(ListKind::Series, {input(QStringLiteral("市盈率.txt"), kSeriesText)});
    auto w = start();
    child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(QStringLiteral(" \"\" "));
    clickStart(*w);
    EXPECT_TRUE(messages_.asked.empty());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_TRUE(messages_.shown[0].text.startsWith(QStringLiteral("请先填写大智慧根目录")));
    EXPECT_EQ(logLines(*w), QStringList());
    EXPECT_FALSE(QFileInfo::exists(ToFsPath(prog() + QStringLiteral("USERDATA"))));
}

TEST_F(WindowTest, AfterARunIntoAnotherInstallationTheUserIsAskedOnceWhetherToKeepIt)
{
    const QString sep = QDir::separator();
    struct Row {
        const char *what;
        std::optional<QString> setting;  // [大智慧目录] 目录 before the run
        std::optional<bool> answer;      // none: not asked
        bool fileGone;                   // the listed file is deleted before the run
        QString keyAfter;
        size_t askedAfterSecondRun;      // a second run with the file in place
    };
    const Row rows[] = {
        {"no root in the settings, 是", std::nullopt, true, false, dzhRoot(), 1},
        {"another root in the settings, 否", QStringLiteral("E:\\dzh"), false, false, QStringLiteral("E:\\dzh"), 1},
        {"the settings' root with a separator at the end", dzhRoot() + sep, std::nullopt, false, dzhRoot() + sep, 0},
        {"nothing imported", QStringLiteral("E:\\dzh"), std::nullopt, true, QStringLiteral("E:\\dzh"), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        messages_ = AnsweringMessages();
        if (row.answer)
            messages_.answers.push_back(*row.answer);
        QFile::remove(progFile(QStringLiteral("Lumenra_setup.ini")));
        if (row.setting)
            writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), *row.setting);
        const QString file = input(QStringLiteral("市盈率.txt"), kSeriesText);
        writeListFile(ListKind::Series, {file});
        auto w = start();
        child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(dzhRoot());
        if (row.fileGone)
            QFile::remove(ToFsPath(file));
        clickStart(*w);

        if (row.answer) {
            ASSERT_EQ(messages_.asked.size(), 1u);
            EXPECT_EQ(messages_.asked[0].text, kKeepRootQuestion);
            EXPECT_EQ(messages_.asked[0].preset, DefaultAnswer::Yes);
        } else {
            EXPECT_TRUE(messages_.asked.empty());
        }
        EXPECT_EQ(IniRead(prog() + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("大智慧目录"), QStringLiteral("目录")),
                  row.keyAfter);
        // Asked once: after an answer, a second run into the same root does not ask again
        // (answered 否 by the fake when it does).
        input(QStringLiteral("市盈率.txt"), kSeriesText);
        clickStart(*w);
        EXPECT_EQ(messages_.asked.size(), row.askedAfterSecondRun);
        // The next start shows the kept root.
        EXPECT_EQ(MainWindow(prog(), &messages_).findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->text(),
                  row.keyAfter.isEmpty() ? prog() : row.keyAfter);
        QFile::remove(SeriesStoreFile(dzhRoot(), QStringLiteral("市盈率")));
    }
}

// ---- the operation log: its window, its menu and run.log ----

namespace {

struct ShownLine {
    QString text;
    QColor colour;
};

// The lines the log window shows, with the colour of each.
std::vector<ShownLine> WindowLines(const LogWindow &window)
{
    std::vector<ShownLine> out;
    const QTextDocument *doc = window.controls().lines->document();
    if (doc->isEmpty())
        return out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out.push_back({b.text(), b.begin().fragment().charFormat().foreground().color()});
    return out;
}

QStringList Texts(const std::vector<ShownLine> &lines)
{
    QStringList out;
    for (const ShownLine &l : lines)
        out << l.text;
    return out;
}

QStringList ActionTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

QAction *ActionNamed(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

const QString kBadDateSeries = QStringLiteral("SH600000\t不是日期\t5.5\r\n");

}  // namespace

TEST_F(WindowTest, ARunWithWarningsOrFailuresOpensTheWholeLogColouredWithAFilter)
{
    const QString good = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString badDate = input(QStringLiteral("乙.txt"), kBadDateSeries);
    const QString gone = input(QStringLiteral("丙.txt"), kSeriesText);
    writeListFile(ListKind::Series, {good});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();

    // A clean run opens nothing, and its summary is as it always was.
    clickStart(*w);
    EXPECT_EQ(w->logWindow(), nullptr);
    EXPECT_FALSE(w->operationLog().hasProblems());
    EXPECT_TRUE(logTexts(*w).last().endsWith(QStringLiteral("秒"))) << logTexts(*w).last().toStdString();

    QListWidget *series = list(*w, QStringLiteral("文件列表"));
    series->addItem(EntryOf(badDate));
    series->addItem(EntryOf(gone));
    QFile::remove(ToFsPath(gone));
    clickStart(*w);

    LogWindow *lw = w->logWindow();
    ASSERT_NE(lw, nullptr);
    EXPECT_TRUE(lw->isVisible());
    EXPECT_EQ(lw->windowTitle(), QStringLiteral("操作记录"));
    EXPECT_FALSE(lw->minimumSize() == lw->maximumSize()) << "the log window can be resized";
    EXPECT_LE(w->operationLog().warnings(), 2);
    EXPECT_GE(w->operationLog().warnings(), 1);
    EXPECT_EQ(w->operationLog().failures(), 1);

    // Every line of the run, in full and in order, coloured by what it says.
    const QStringList lines = logLines(*w);
    const std::vector<ShownLine> shown = WindowLines(*lw);
    EXPECT_EQ(Texts(shown), lines);
    const QColor plain = lw->controls().lines->palette().color(QPalette::Text);
    QStringList problems;
    for (const ShownLine &l : shown) {
        SCOPED_TRACE(l.text.toStdString());
        const QString text = l.text.mid(l.text.indexOf(QLatin1Char(' ')));
        if (text.startsWith(QStringLiteral(" 警告"))) {
            EXPECT_EQ(l.colour, LevelColour(LogLevel::Warning, plain));
            problems << l.text;
        } else if (text.startsWith(QStringLiteral(" 文件不存在 "))) {
            EXPECT_EQ(l.colour, LevelColour(LogLevel::Failure, plain));
            problems << l.text;
        } else {
            EXPECT_EQ(l.colour, plain);
        }
    }
    EXPECT_NE(LevelColour(LogLevel::Warning, plain), plain);
    EXPECT_NE(LevelColour(LogLevel::Failure, plain), LevelColour(LogLevel::Warning, plain));
    ASSERT_EQ(problems.size(), w->operationLog().warnings() + 1);
    // The summary says so.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("；记录中有警告%1行、失败1行，双击操作记录可查看全部")
                                          .arg(w->operationLog().warnings())))
        << lines.last().toStdString();
    EXPECT_TRUE(lw->controls().counts->text().contains(QStringLiteral("失败 1 行")));

    // The filter shows only the warnings and failures.
    lw->controls().problemsOnly->click();
    EXPECT_EQ(Texts(WindowLines(*lw)), problems);
    lw->controls().problemsOnly->click();
    EXPECT_EQ(Texts(WindowLines(*lw)), lines);

    // Closed, it opens again on a double-click on the log, and from 菜单.
    lw->close();
    QListWidget *log = list(*w, QStringLiteral("任务完成度"));
    QTest::mouseDClick(log->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_TRUE(lw->isVisible());
    lw->close();
    QAction *fromMenu = ActionNamed(child<QMenu>(*w, QStringLiteral("菜单")), QStringLiteral("查看完整记录…"));
    ASSERT_NE(fromMenu, nullptr);
    fromMenu->trigger();
    EXPECT_TRUE(lw->isVisible());
    EXPECT_EQ(w->logWindow(), lw);

    // Open during the next run, it follows the log: the new run's lines only.
    series->clear();
    series->addItem(EntryOf(good));
    lw->setProblemsOnly(false);
    clickStart(*w);
    EXPECT_EQ(Texts(WindowLines(*lw)), logLines(*w));
    EXPECT_TRUE(logLines(*w).filter(QStringLiteral("乙")).isEmpty());
    EXPECT_TRUE(logLines(*w).filter(QStringLiteral("丙")).isEmpty());
    EXPECT_FALSE(w->operationLog().hasProblems());
}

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
    messages_.savePath = Native(saved);
    ActionNamed(menu, QStringLiteral("另存为…"))->trigger();
    EXPECT_EQ(ReadBytes(saved), Gbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    ASSERT_EQ(messages_.saveSuggestions.size(), 1u);
    EXPECT_EQ(messages_.saveSuggestions[0], QStringLiteral("另存为|") + prog() + QStringLiteral("操作记录.txt"));
    QFile::remove(saved);
    messages_.savePath.reset();
    ActionNamed(menu, QStringLiteral("另存为…"))->trigger();
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_TRUE(messages_.shown.empty());
    messages_.savePath = folder(QStringLiteral("一个文件夹"));
    ActionNamed(menu, QStringLiteral("另存为…"))->trigger();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_TRUE(messages_.shown[0].text.startsWith(QStringLiteral("操作记录没有保存："))) << messages_.shown[0].text.toStdString();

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

    messages_ = AnsweringMessages();
    messages_.answers = {false, true};
    auto w = start();
    child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(dzhRoot());
    auto *logMenu = child<QMenu>(*w, QStringLiteral("logMenu"));
    QAction *undo = ActionNamed(logMenu, QStringLiteral("撤销上次导入"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(child<QMenu>(*w, QStringLiteral("菜单"))->actions().contains(undo));

    undo->trigger();  // 否: nothing changes
    ASSERT_EQ(messages_.asked.size(), 1u);
    EXPECT_TRUE(messages_.asked[0].text.contains(runs[0].time)) << messages_.asked[0].text.toStdString();
    EXPECT_TRUE(messages_.asked[0].text.contains(QStringLiteral("数据名：市盈率"))) << messages_.asked[0].text.toStdString();
    EXPECT_NE(ReadBytes(file), old);

    undo->trigger();  // 是
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/SZ000001.Dat")));
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_TRUE(messages_.shown.back().text.startsWith(QStringLiteral("已撤销 "))) << messages_.shown.back().text.toStdString();

    undo->trigger();  // nothing left to undo
    EXPECT_EQ(messages_.shown.back().text, QStringLiteral("没有可以撤销的导入。"));
    EXPECT_EQ(messages_.asked.size(), 2u);
}

// Every file under a folder with its bytes, by path relative to it.
static std::map<QString, QByteArray> TreeBytes(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = ReadBytes(path);
    }
    return files;
}

TEST_F(WindowTest, ShiftStartPreviewsTheRunAndOnlyImportWritesWhatItSaid)
{
    const QString folder = dzh_.path() + QStringLiteral("/USERDATA/SelfData/市盈率");
    ASSERT_TRUE(QDir().mkpath(folder));
    // 09-09 stays as it is, 09-10 is replaced, 09-11 and SZ000001 are added; the line
    // whose value is no number is skipped.
    WriteBytes(folder + QStringLiteral("/SH600000.Dat"), SeriesBytes({{1567987200, 5.5f}, {1568073600, 4.0f}}));
    const QString series = input(QStringLiteral("市盈率.txt"),
                                 QStringLiteral("SH600000\t2019-09-09\t5.5\r\nSH600000\t2019-09-10\t5.6\r\n"
                                                "SZ000001\t2019-09-09\t7\r\nSH600000\t2019-09-12\tabc\r\nSH600000\t2019-09-11\t5.7\r\n"));
    writeListFile(ListKind::Series, {series});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    const QString summary = QStringLiteral(
        "市盈率（序列）：新建 1 个文件，修改 1 个；新增 2 条记录，替换 1 条，未变 1 条；日期 2019-09-09 - 2019-09-11");

    const std::map<QString, QByteArray> before = TreeBytes(dzh_.path());
    struct Row {
        const char *what;
        bool answer;  // 导入 or 取消
    };
    for (const Row &row : {Row{"取消", false}, Row{"导入", true}}) {
        SCOPED_TRACE(row.what);
        messages_ = AnsweringMessages();
        messages_.answers = {row.answer};
        auto w = start();
        QTest::mouseClick(child<QPushButton>(*w, QStringLiteral("一键写入")), Qt::LeftButton, Qt::ShiftModifier);

        ASSERT_EQ(messages_.asked.size(), 1u);
        const QString dialog = messages_.asked[0].text;
        EXPECT_EQ(messages_.asked[0].title, QStringLiteral("导入预览"));
        EXPECT_TRUE(dialog.contains(summary)) << dialog.toStdString();
        if (!row.answer) {
            // Nothing written: not the store, not a backup, not the window's log.
            EXPECT_EQ(TreeBytes(dzh_.path()), before);
            EXPECT_TRUE(logLines(*w).isEmpty()) << logLines(*w).join(QLatin1Char('\n')).toStdString();
            continue;
        }
        // What the preview said is what the run did.
        EXPECT_EQ(ReadBytes(folder + QStringLiteral("/SH600000.Dat")),
                  SeriesBytes({{1567987200, 5.5f}, {1568073600, 5.6f}, {1568160000, 5.7f}}));
        EXPECT_EQ(ReadBytes(folder + QStringLiteral("/SZ000001.Dat")), SeriesBytes({{1567987200, 7.0f}}));
        const QStringList log = logTexts(*w);
        // The import counts a record written again with its old value as replaced; the
        // preview tells it apart (1 replaced, 1 unchanged).
        EXPECT_TRUE(log.contains(QStringLiteral(" 写入：新增2条，替换2条，股票文件2个"))) << log.join(QLatin1Char('\n')).toStdString();
        // The run's lines that name the skipped line are in the preview as well.
        qsizetype skipLines = 0;
        for (const QString &line : log)
            if (line.contains(QStringLiteral("跳过"))) {
                ++skipLines;
                EXPECT_TRUE(dialog.contains(line.trimmed())) << line.toStdString() << "\n" << dialog.toStdString();
            }
        EXPECT_GT(skipLines, 0) << log.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(WindowTest, ImportIntoDzhPutsTheRecordLinesOfList2IntoTheRootUnderTheDataName)
{
    writeSettings(QStringLiteral("界面"), QStringLiteral("高级"), QStringLiteral("1"));
    struct Row {
        const char *what;
        const char16_t *kind;  // the rule's data kind
        QStringList records;
        std::map<QString, QByteArray> store;  // expected files under SelfData
    };
    const Row rows[] = {
        {"series", collect::kDataKindSeries,
         {QStringLiteral("600000|20190909,12.5|"), QStringLiteral("no record line"), QStringLiteral("000001|20190910,7|")},
         {{QStringLiteral("规则数据\\SH600000.Dat"), SeriesBytes({{1567987200, 12.5f}})},
          {QStringLiteral("规则数据\\SZ000001.Dat"), SeriesBytes({{1568073600, 7.0f}})}}},
        {"string", collect::kDataKindString,
         {QStringLiteral("1|600000|99|20190909利好|12.500"), QStringLiteral("no record line")},
         {{QStringLiteral("规则数据.str"), QByteArray()}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dzh, notInstalled;
        ASSERT_TRUE(QDir(dzh.path()).mkpath(QStringLiteral("USERDATA/SelfData")));
        messages_ = AnsweringMessages();
        messages_.answers = {false};
        auto w = start();
        CollectUi *ui = w->collectUi();
        ui->engine().dataItems().items = {{QStringLiteral("规则数据"), 9, QStringLiteral("1")}};
        ui->engine().dataItems().selected = 0;
        ui->engine().state().dataKind = QString::fromUtf16(row.kind);
        ui->display().records = row.records;
        QPushButton *button = ExtractControls(ui->extractPanel()).导入大智慧;
        ASSERT_TRUE(button->isVisible());

        // A root that is no DZH installation is asked about first: 否 writes nothing.
        child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(Native(notInstalled.path()));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(messages_.asked.size(), 1u);
        EXPECT_TRUE(QDir(notInstalled.path()).isEmpty());

        child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(Native(dzh.path()));
        QTest::mouseClick(button, Qt::LeftButton);
        // After it, as after the start button's run: whether to keep the new root.
        ASSERT_EQ(messages_.asked.size(), 2u);
        EXPECT_EQ(messages_.asked[1].text, QStringLiteral("以后都使用这个大智慧目录吗？"));
        const QString selfData = store::SelfDataFolder(Native(dzh.path()));
        for (const auto &[file, bytes] : row.store) {
            const QByteArray stored = ReadBytes(ToFsPath(selfData + file));
            if (file.endsWith(QStringLiteral(".str"))) {
                ASSERT_EQ(stored.size(), store::kStringRecordSize) << file.toStdString();
                const store::StringRecord record = store::DecodeString(stored.constData());
                EXPECT_EQ(record.code, QByteArray("SH600000"));
                EXPECT_EQ(record.text, Gbk(QStringLiteral("20190909利好")));
            } else {
                EXPECT_EQ(stored, bytes) << file.toStdString();
            }
        }
        // The run of the start button: its log lines, a backup to undo, and the line it
        // could not store named as a warning.
        const QStringList log = logTexts(*w);
        const QString joined = log.join(QLatin1Char('\n'));
        EXPECT_TRUE(joined.contains(QStringLiteral("导入成功【"))) << joined.toStdString();
        EXPECT_TRUE(joined.contains(QStringLiteral("数据名：规则数据"))) << joined.toStdString();
        EXPECT_TRUE(log.last().startsWith(QStringLiteral(" 警告【采集】")) && log.last().endsWith(QStringLiteral("no record line")))
            << joined.toStdString();
        EXPECT_EQ(store::ListBackupRuns(Native(dzh.path())).size(), 1);
    }
}
