// The collection windows on the main window: advanced mode, the extraction panel's
// checks and picker, the test import with its record list, the rule save, the panel
// switches, the rule wizard Form3, the source viewer Form5 and the safe opener. Message,
// question, input and opener services answer at once.
#include "apptest.h"

#include "app/collectui/collectui.h"
#include "app/collectui/panels.h"
#include "app/collectui/recordmodel.h"
#include "app/form4.h"
#include "app/form6.h"
#include "app/mainwindow.h"
#include "app/screenplace.h"
#include "app/tdxpanel.h"
#include "base/ini.h"
#include "collect/run.h"
#include "../common/clirun.h"
#include "../common/testhttpserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace lumenra::app {
namespace {

using extract::SequenceField;
using lumenra::testing::RecordingMessages;
using lumenra::testing::WriteGbk;

const QString CRLF = QStringLiteral("\r\n");

class FakeQuestions : public Questions {
public:
    bool askYesNo(const QString &title, const QString &text) override
    {
        asked.push_back(title + u'\n' + text);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<bool> answers;
    QStringList asked;
};

class FakeInputs : public InputBoxes {
public:
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &preset) override
    {
        asked.append(title + u'\n' + prompt + u'\n' + preset);
        if (answers.empty())
            return std::nullopt;
        const std::optional<QString> a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::optional<QString>> answers;
    QStringList asked;
};

class RecordingOpener : public Opener {
public:
    void open(const QUrl &target) override { opened.append(target); }
    QList<QUrl> opened;
};

class CollectUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(dzh_.isValid());
        // An installed DZH has its data folder; a run into another folder would ask first.
        ASSERT_TRUE(QDir(dzh_.path()).mkpath(QStringLiteral("USERDATA")));
    }
    QString prog() const { return prog_.path() + u'/'; }
    QString file(const QString &name) const { return prog() + name; }

    void start(bool advanced = false)
    {
        if (advanced)
            WriteGbk(file(QStringLiteral("Lumenra_setup.ini")), QStringLiteral("[界面]\r\n高级=1\r\n"));
        w = std::make_unique<Form1>(prog(), &messages);
        ui = w->collectUi();
        ASSERT_NE(ui, nullptr);
        ui->setServices(&questions, &inputs, &opener);
        ui->setClock([] { return QDateTime(QDate(2019, 9, 10), QTime(9, 30), QTimeZone::utc()); });
        auto *timer = w->findChild<QTimer *>(QStringLiteral("延迟读取默认"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    }

    // A loaded series task over a local source.
    void loadSource(const QString &text, const QString &kind = QStringLiteral("序列"))
    {
        WriteGbk(file(QStringLiteral("行情.txt")), text);
        ui->engine().clickTask(kind + QStringLiteral("|行情.txt"));
        collect::RuleRecord &r = ui->engine().rule();
        r.codeIndex = QStringLiteral("0");
        r.timeIndex = QStringLiteral("1");
        r.valueIndex = QStringLiteral("2");
        ui->refresh();
    }
    Ui::ExtractPanel &ex() { return ui->extractPanel()->ui; }
    Ui::RecordPanel &rec() { return ui->recordPanel()->ui; }
    QStringList recordRows() const
    {
        QStringList rows;
        RecordListModel *m = ui->recordModel();
        for (int i = 0; i < m->rowCount(); ++i)
            rows.append(m->data(m->index(i)).toString());
        return rows;
    }
    QStringList messageTexts() const
    {
        QStringList t;
        for (const auto &m : messages.shown)
            t.append(m.text);
        return t;
    }
    QListWidget *log() const { return w->findChild<QListWidget *>(QStringLiteral("任务完成度")); }

    QTemporaryDir prog_, dzh_;
    RecordingMessages messages;
    FakeQuestions questions;
    FakeInputs inputs;
    RecordingOpener opener;
    std::unique_ptr<Form1> w;
    CollectUi *ui = nullptr;
};

const QString kSource = QStringLiteral("代码|日期|数值\r\n600000|2019-09-09|12.5\r\nsz000001|1567987200|1,234\r\n");

// ---- advanced mode ----

TEST_F(CollectUiTest, AdvancedModeShowsThePanelsAndButtons)
{
    struct Row {
        const char *what;
        QString settings;
        bool shown;
    };
    const std::vector<Row> rows = {
        {"no setting", QString(), false},
        {"zero", QStringLiteral("[界面]\r\n高级=0\r\n"), false},
        {"other value", QStringLiteral("[界面]\r\n高级=yes\r\n"), false},
        {"on", QStringLiteral("[界面]\r\n高级=1\r\n"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(file(QStringLiteral("Lumenra_setup.ini")));
        if (!row.settings.isEmpty())
            WriteGbk(file(QStringLiteral("Lumenra_setup.ini")), row.settings);
        start();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_EQ(ui->advancedMode(), row.shown);
        for (QWidget *panel : std::initializer_list<QWidget *>{ui->rulePanels(), ui->extractPanel(), ui->recordPanel()})
            EXPECT_EQ(panel->isVisible(), row.shown);
        for (const char *name : {"Command7", "Command3", "Command4", "Command14", "Command15"}) {
            auto *b = w->findChild<QPushButton *>(QString::fromUtf8(name));
            ASSERT_NE(b, nullptr) << name;
            EXPECT_EQ(b->isVisible(), row.shown) << name;
        }
        // The main window keeps its own layout; the panels are in a tool window of their
        // own, inside the available area of the main window's screen.
        EXPECT_EQ(w->size(), QSize(705, 561));
        EXPECT_EQ(ui->toolWindow()->isVisible(), row.shown);
        if (row.shown) {
            // Inside the area once the window system has framed the windows.
            const QRect area = w->screen()->availableGeometry();
            EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(ui->toolWindow()->frameGeometry()); }, 2000))
                << "area " << area.width() << "x" << area.height() << ", tools at " << ui->toolWindow()->frameGeometry().x()
                << "," << ui->toolWindow()->frameGeometry().y() << " " << ui->toolWindow()->frameGeometry().width() << "x"
                << ui->toolWindow()->frameGeometry().height();
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->tdxPanel()->isVisible(); }, 2000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(w->tdxPanel()->frameGeometry()); }, 2000));
        }
        // The edition's own controls stay where they are either way.
        EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("一键写入"))->isVisible());
        w.reset();
    }
}

TEST(ScreenPlace, ToolWindowsGoBesideTheMainWindowInsideTheScreen)
{
    // Areas of a 1920x1080 screen, of 1366x768 and of 1920x1080 at 150 % (1280x720),
    // each less a 40-pixel task bar.
    const QRect big(0, 0, 1920, 1040), small(0, 0, 1366, 728), scaled(0, 0, 1280, 680);
    const QSize tools(732, 724), tdx(500, 420);
    struct Row {
        const char *what;
        QSize frame;
        QRect anchor, area;
        QList<QRect> avoid;
        QPoint expected;
    } rows[] = {
        {"room on the right", tools, QRect(100, 100, 721, 600), big, {}, QPoint(829, 100)},
        {"no room on any side: moved inside where it covers least", tools, QRect(322, 64, 721, 600), small, {},
         QPoint(634, 4)},
        {"no room: the side that covers the least of the others", tdx, QRect(0, 0, 721, 600), small,
         {QRect(650, 0, 716, 724)}, QPoint(0, 308)},
        {"the right side taken by another tool window: the left", tools, QRect(800, 0, 721, 600), big,
         {QRect(1529, 0, 500, 420)}, QPoint(60, 0)},
        {"only below is free", tdx, QRect(0, 0, 1280, 200), scaled, {}, QPoint(0, 208)},
        {"larger than the area: its top left corner", QSize(2000, 800), QRect(10, 10, 721, 600), small, {}, QPoint(0, 0)},
        {"an area that does not start at 0", tdx, QRect(1366, 0, 721, 600), QRect(1366, 0, 1366, 728), {},
         QPoint(2095, 0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QPoint at = PlaceBesideIn(row.frame, row.anchor, row.area, row.avoid);
        EXPECT_EQ(at, row.expected);
        if (row.frame.width() <= row.area.width() && row.frame.height() <= row.area.height()) {
            EXPECT_TRUE(row.area.contains(QRect(at, row.frame)));
        }
    }
}

TEST_F(CollectUiTest, EveryWindowOpensInsideTheMainWindowsScreen)
{
    start(true);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ui->openWizard();
    ui->openViewer();
    w->tdxPanel()->showBlocks();
    w->tdxPanel()->showFormulaText();
    const QRect area = w->screen()->availableGeometry();
    const std::pair<const char *, QWidget *> windows[] = {
        {"collection tools", ui->toolWindow()}, {"TDX tools", w->tdxPanel()}, {"Form3", ui->form3()},
        {"Form5", ui->form5()},                 {"Form4", w->tdxPanel()->form4()}, {"Form6", w->tdxPanel()->form6()},
    };
    for (const auto &[what, window] : windows) {
        SCOPED_TRACE(what);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible() && area.contains(window->frameGeometry()); }, 2000));
    }
}

TEST_F(CollectUiTest, AdvancedModeButtonsReachTheEngine)
{
    start(true);
    w->show();
    loadSource(kSource);
    QTest::mouseClick(ex().Command4, Qt::LeftButton);
    EXPECT_EQ(recordRows(), (QStringList{QStringLiteral("600000|20190909,12.5|"), QStringLiteral("000001|20190909,1234|")}));
    QTest::mouseClick(ui->rulePanels()->ui.Command15, Qt::LeftButton);
    EXPECT_TRUE(ui->rulePanels()->ui.Frame2_3->isVisible());
    QTest::mouseClick(ex().Command7, Qt::LeftButton);
    ASSERT_NE(ui->form3(), nullptr);
    EXPECT_TRUE(ui->form3()->isVisible());
}

// ---- extraction panel ----

TEST_F(CollectUiTest, TypingSequenceNumbersRunsTheChecksAndTheTest)
{
    start(true);
    w->show();
    loadSource(QStringLiteral("a|b\r\nc|d|e\r\nf"));
    ex().代码序号->clear();
    QTest::keyClicks(ex().代码序号, QStringLiteral("3"));
    EXPECT_EQ(ui->engine().rule().codeIndex, QStringLiteral("3"));
    EXPECT_TRUE(ex().Picture1->isVisibleTo(ui->extractPanel()));
    EXPECT_EQ(ex().Label6->text(), QStringLiteral("代码序号当前最多设置2"));
    QTest::keyClick(ex().代码序号, Qt::Key_Backspace);
    QTest::keyClicks(ex().代码序号, QStringLiteral("2"));
    EXPECT_FALSE(ex().Picture1->isVisibleTo(ui->extractPanel()));
    EXPECT_EQ(ex().测试结果->toPlainText(), QStringLiteral("[0]c [1]d [2]e "));
    EXPECT_EQ(ex().Label1_10->text(), QStringLiteral("e"));
    auto *status = w->findChild<QLabel *>(QStringLiteral("Label1(12)"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("数据分隔符设置成功"));
    EXPECT_TRUE(status->styleSheet().contains(QStringLiteral("rgb(0, 0, 0)")));

    QTest::keyClicks(ex().时间序号, QStringLiteral("x"));
    EXPECT_EQ(ex().Label6->text(), QStringLiteral("时间序号只能使用数字"));
    QTest::mouseClick(ex().Command5, Qt::LeftButton);
    EXPECT_FALSE(ex().Picture1->isVisibleTo(ui->extractPanel()));
}

TEST_F(CollectUiTest, EmptiedSeparatorBoxesComeBackAsCrLfAndBar)
{
    start(true);
    w->show();
    loadSource(QStringLiteral("a|b\r\nc|d"));
    ex().Text5->setFocus();
    ex().Text5->selectAll();
    QTest::keyClick(ex().Text5, Qt::Key_Delete);
    EXPECT_EQ(ui->engine().rule().dataSeparator, QStringLiteral("|"));
    EXPECT_EQ(ex().Text5->toPlainText(), QStringLiteral("|"));
    ex().Text4->selectAll();
    QTest::keyClick(ex().Text4, Qt::Key_Delete);
    EXPECT_EQ(ui->engine().rule().listSeparator, CRLF);
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("Label1(11)"))->text(), QStringLiteral("列表分隔符设置成功"));
    EXPECT_EQ(ex().Label7->text(), QStringLiteral("(1)"));

    // Typing a separator that the source lacks.
    ex().Text4->moveCursor(QTextCursor::End);
    QTest::keyClicks(ex().Text4, QStringLiteral(";"));
    EXPECT_EQ(ui->engine().rule().listSeparator, QStringLiteral("\r\n;"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("Label1(11)"))->text(), QStringLiteral("列表分隔符设置错误"));
    EXPECT_TRUE(w->findChild<QLabel *>(QStringLiteral("Label1(11)"))->styleSheet().contains(QStringLiteral("192")));
    EXPECT_EQ(ex().Label7->text(), QStringLiteral("(0)"));
}

// A separator may hold a lone LF (a rule file's "{×}"): typing into the box changes what
// was typed, not the line breaks the user did not touch.
TEST_F(CollectUiTest, EditingASeparatorBoxKeepsItsOtherLineBreaks)
{
    start(true);
    w->show();
    struct Row {
        const char *what;
        QPlainTextEdit *box;
        QString collect::RuleRecord::*member;
    };
    const Row rows[] = {{"Text4", ex().Text4, &collect::RuleRecord::listSeparator},
                        {"Text5", ex().Text5, &collect::RuleRecord::dataSeparator}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        collect::RuleRecord &r = ui->engine().rule();
        r.*row.member = QStringLiteral("</tr>\n<tr>\r\n");
        ui->refresh();
        row.box->setFocus();
        row.box->moveCursor(QTextCursor::End);
        QTest::keyClicks(row.box, QStringLiteral("x"));
        EXPECT_EQ(r.*row.member, QStringLiteral("</tr>\n<tr>\r\nx"));
        // A line break typed in is CR LF.
        row.box->moveCursor(QTextCursor::Start);
        QTest::keyClick(row.box, Qt::Key_Return);
        EXPECT_EQ(r.*row.member, QStringLiteral("\r\n</tr>\n<tr>\r\nx"));
    }
}

TEST_F(CollectUiTest, ReloadingATaskRunsTheChecksOnItsSource)
{
    start();
    WriteGbk(file(QStringLiteral("行情.txt")), QStringLiteral("h\r\nsh600000|2019-09-09|4.5\r\n600001|2019-09-10|5"));
    QListWidget *tasks = w->findChild<QListWidget *>(QStringLiteral("文件列表"));
    tasks->addItem(QStringLiteral("序列|行情.txt"));
    tasks->setCurrentRow(0);
    QTest::mouseClick(ex().Command8, Qt::LeftButton);
    EXPECT_EQ(ex().Label7->text(), QStringLiteral("(2)"));
    EXPECT_EQ(ex().Label8->text(), QStringLiteral("(2)"));
    // The task's defaults: code 1, time 2, value 3; value 3 is above the highest column.
    EXPECT_EQ(ex().时间序号->text(), QStringLiteral("2"));
    EXPECT_EQ(ex().Label6->text(), QStringLiteral("数值序号当前最多设置2"));
    EXPECT_EQ(ex().测试结果->toPlainText(), QStringLiteral("[0]sh600000 [1]2019-09-09 [2]4.5 "));
}

TEST_F(CollectUiTest, EmptyListSeparatorMakesTheDataSeparatorCheckFail)
{
    start();
    loadSource(QStringLiteral("a|b\r\nc|d"));
    ui->setListSeparator(QString());
    ui->setDataSeparator(QStringLiteral("|"));
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("数据分隔符设置错误")});
}

TEST_F(CollectUiTest, PickerOpensUnderTheBoxAndWritesTheColumn)
{
    start(true);
    w->show();
    loadSource(QStringLiteral("h\r\n600000|2019-09-09|3.5"));
    ui->setDataSeparator(QStringLiteral("|"));
    QTest::mouseClick(ex().时间序号, Qt::LeftButton);
    QListWidget *picker = ex().List3;
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->pos(), QPoint(ex().时间序号->x(), ex().时间序号->y() + ex().时间序号->height()));
    EXPECT_EQ(picker->property("tag").toString(), QStringLiteral("时间序号"));
    const auto found = picker->findItems(QStringLiteral("1|2019-09-09"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, picker->visualItemRect(found.first()).center());
    EXPECT_EQ(ex().时间序号->text(), QStringLiteral("1"));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(ex().Label1_9->text(), QStringLiteral("20190909"));

    QTest::mouseClick(ex().时间序号, Qt::LeftButton);
    const auto empty = picker->findItems(QStringLiteral("为空"), Qt::MatchExactly);
    ASSERT_FALSE(empty.isEmpty());
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, picker->visualItemRect(empty.first()).center());
    EXPECT_TRUE(ex().时间序号->text().isEmpty());
}

// ---- test import ----

TEST_F(CollectUiTest, APickerOpenedByAClickLeavesTheBoxToTypeIn)
{
    start(true);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui->toolWindow()));
    loadSource(QStringLiteral("h\r\n600000|2019-09-09|3.5"));
    ui->setDataSeparator(QStringLiteral("|"));
    QLineEdit *time = ex().时间序号;
    time->clear();
    // The TDX tool window opens after the main window has shown; it is put away here so
    // that the collection tool window can be the active one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->tdxPanel()->isVisible(); }, 2000));
    w->tdxPanel()->hide();
    QApplication::setActiveWindow(ui->toolWindow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == ui->toolWindow(); }, 2000));
    QTest::mouseClick(time, Qt::LeftButton);
    EXPECT_TRUE(ex().List3->isVisible());
    EXPECT_TRUE(time->hasFocus());
    QTest::keyClicks(time, QStringLiteral("1"));
    EXPECT_EQ(time->text(), QStringLiteral("1"));
    EXPECT_EQ(ex().Label1_9->text(), QStringLiteral("20190909"));
    // Another control takes the focus: the picker goes.
    ex().组合字符串->setFocus();
    EXPECT_FALSE(ex().List3->isVisible());

    // The range hint stays clear of every box it talks about.
    ui->setSequenceNumber(SequenceField::Time, QStringLiteral("9"));
    ASSERT_TRUE(ex().Picture1->isVisible());
    for (QWidget *box : std::initializer_list<QWidget *>{ex().代码序号, ex().时间序号, ex().字符串序号, ex().数值序号})
        EXPECT_FALSE(ex().Picture1->geometry().intersects(box->geometry())) << box->objectName().toStdString();
}

TEST_F(CollectUiTest, CtrlFWhicheverKeyIsReleasedFirst)
{
    start();
    loadSource(QStringLiteral("abc"));
    SourceView *text1 = rec().Text1;
    inputs.answers = {std::nullopt, std::nullopt};
    QTest::keyPress(text1, Qt::Key_F, Qt::ControlModifier);
    QTest::keyRelease(text1, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(text1, Qt::Key_F, Qt::NoModifier);
    EXPECT_EQ(inputs.asked.size(), 1);
    QTest::keyPress(text1, Qt::Key_F, Qt::ControlModifier);
    QTest::keyRelease(text1, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(inputs.asked.size(), 2);
    QTest::keyClick(text1, Qt::Key_F);
    EXPECT_EQ(inputs.asked.size(), 2);
}

TEST_F(CollectUiTest, ViewerTakesTheSameSelectionOverANewText)
{
    start();
    loadSource(QStringLiteral("x<s>one"));
    ui->openViewer();
    Form5Window *v = ui->form5();
    const auto selectFirst = [&](int box, const QString &what) {
        SourceBox *b = v->boxes[static_cast<size_t>(box)];
        const qsizetype at = b->toPlainText().indexOf(what);
        ASSERT_GE(at, 0);
        QTextCursor c = b->textCursor();
        c.setPosition(static_cast<int>(at));
        c.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
        b->setTextCursor(c);
        ui->viewerSelectionDone(box);
    };
    selectFirst(0, QStringLiteral("<s>"));
    EXPECT_EQ(ui->viewerBoxText(1), QStringLiteral("one"));
    // The source is reloaded with another text; the same marker selected again cuts it.
    ui->engine().state().sourceView = QStringLiteral("y<s>two");
    ui->refresh();
    ui->viewerReload();
    selectFirst(0, QStringLiteral("<s>"));
    EXPECT_EQ(ui->viewerBoxText(1), QStringLiteral("two"));
}

TEST_F(CollectUiTest, DataNamesAreReadAtStartAndTheirLackIsSaid)
{
    // A TDX root with datacfg.dat in the settings: its data names are there at start.
    QDir().mkpath(dzh_.path() + QStringLiteral("/T0002/signals"));
    QByteArray record(60, '\0');
    record[0] = 3;
    record.replace(8, 4, codec::Encode(QStringLiteral("简称")));
    lumenra::testing::WriteBytes(dzh_.path() + QStringLiteral("/T0002/signals/datacfg.dat"), record);
    WriteGbk(file(QStringLiteral("Lumenra_setup.ini")),
             QStringLiteral("[大智慧目录]\r\n目录=") + dzh_.path() + QStringLiteral("\r\n"));
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui->engine().dataItems().items.empty(); }, 2000));
    EXPECT_EQ(ui->engine().dataItems().items[0].name, QStringLiteral("简称"));
    EXPECT_EQ(ex().数据名->itemText(0), QStringLiteral("简称"));
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'/').toStdString();

    // Without data names a string rule builds nothing, and the result box says why.
    ui->engine().dataItems().items.clear();
    loadSource(QStringLiteral("h\r\n600000|利好|3"), QStringLiteral("字符串"));
    ui->testImport();
    EXPECT_TRUE(recordRows().isEmpty());
    EXPECT_TRUE(ex().测试结果->toPlainText().contains(QStringLiteral("数据名为空"))) << ex().测试结果->toPlainText().toStdString();
}

TEST_F(CollectUiTest, TestImportFillsTheRecordListAndCount)
{
    start();
    loadSource(kSource);
    ui->testImport();
    EXPECT_EQ(recordRows(), (QStringList{QStringLiteral("600000|20190909,12.5|"), QStringLiteral("000001|20190909,1234|")}));
    EXPECT_EQ(rec().Label11->text(), QStringLiteral("2共计条数"));
    EXPECT_EQ(rec().Text1->text(), kSource);
    EXPECT_EQ(ui->display().testRow, 1);

    // A refusal: message, then the failure line at the top of the operation log.
    log()->addItem(QStringLiteral("earlier line"));
    ui->setSequenceNumber(SequenceField::Code, QString());
    ui->testImport();
    EXPECT_EQ(messageTexts().last(), QStringLiteral("请设置代码序号"));
    ASSERT_EQ(log()->count(), 2);
    EXPECT_TRUE(log()->item(0)->text().endsWith(QStringLiteral(" 导入失败 行情.txt")));
    EXPECT_EQ(recordRows().size(), 2);  // unchanged
}

TEST_F(CollectUiTest, AnEditOfTheSourceBoxStaysUntilTheSourceChanges)
{
    start();
    loadSource(kSource);
    rec().Text1->selectAll();
    rec().Text1->insertText(QStringLiteral("typed by hand"));
    ui->setSequenceNumber(SequenceField::Value, QStringLiteral("2"));  // any refresh
    EXPECT_EQ(rec().Text1->text(), QStringLiteral("typed by hand"));
    // The checks and the import read the source, never the box.
    ui->testImport();
    EXPECT_EQ(recordRows().size(), 2);
    EXPECT_TRUE(rec().Text1->text().startsWith(QStringLiteral("代码|日期|数值\r\n600000|")));
}

TEST_F(CollectUiTest, SecondStartDuringATestImportIsRefused)
{
    start();
    QString source = QStringLiteral("h\r\n");
    // Long enough that window events are let through during the walk.
    for (int i = 0; i < 20000; ++i)
        source += QStringLiteral("6%1|20190909|%2\r\n").arg(i % 100000, 5, 10, QLatin1Char('0')).arg(i);
    loadSource(source);
    int nested = 0;
    bool sawRunning = false;
    QTimer::singleShot(0, ui, [&] {
        sawRunning = ui->testImportRunning();
        ++nested;
        ui->testImport();  // refused: the first one is still walking
    });
    ui->testImport();
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(recordRows().size(), 20000);
    EXPECT_EQ(rec().Label11->text(), QStringLiteral("20000共计条数"));
    EXPECT_FALSE(ui->testImportRunning());
}

TEST_F(CollectUiTest, ClosingTheWindowDuringATestImportStopsIt)
{
    start();
    QString source = QStringLiteral("h\r\n");
    for (int i = 0; i < 20000; ++i)
        source += QStringLiteral("6%1|20190909|%2\r\n").arg(i % 100000, 5, 10, QLatin1Char('0')).arg(i);
    loadSource(source);
    bool deleted = false;
    QTimer::singleShot(0, [&] {
        w.reset();  // the window goes while the import lets events through
        deleted = true;
    });
    ui->testImport();  // returns without touching the window again
    EXPECT_TRUE(deleted);
    EXPECT_EQ(w, nullptr);
}

TEST_F(CollectUiTest, ChoosingADataNameSetsKindAndNumberAndImports)
{
    start();
    loadSource(QStringLiteral("h\r\n600000|20190909|利好|2.5\r\n"));
    ui->engine().dataItems().items = {{QStringLiteral("收盘"), 5, QStringLiteral("1")},
                                      {QStringLiteral("消息"), 9, QStringLiteral("0")}};
    ui->refresh();
    ui->setSequenceNumber(SequenceField::String, QStringLiteral("2"));
    ui->setSequenceNumber(SequenceField::Value, QStringLiteral("3"));
    ui->setSequenceNumber(SequenceField::Time, QStringLiteral("1"));
    ui->chooseDataName(1);
    EXPECT_EQ(ex().Label5->text(), QStringLiteral("字符串"));
    EXPECT_EQ(ex().数据号->text(), QStringLiteral("9"));
    EXPECT_EQ(recordRows(), QStringList{QStringLiteral("1|600000|9|20190909利好|2.500")});
    ui->chooseDataName(0);
    EXPECT_EQ(ex().Label5->text(), QStringLiteral("序列"));
    EXPECT_EQ(recordRows(), QStringList{QStringLiteral("600000|20190909,2.5|")});
}

TEST_F(CollectUiTest, AnImportRunClearsTheRecordsAndTheWorkingSource)
{
    start();
    loadSource(kSource);
    ui->testImport();
    ASSERT_EQ(recordRows().size(), 2);
    QListWidget *series = w->findChild<QListWidget *>(QStringLiteral("文件列表"));
    series->addItems({QStringLiteral("甲|") + file(QStringLiteral("甲.txt")), QStringLiteral("乙|") + file(QStringLiteral("乙.txt"))});
    w->findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->setText(dzh_.path());
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("一键写入")), Qt::LeftButton);
    EXPECT_TRUE(recordRows().isEmpty());
    EXPECT_EQ(rec().Label11->text(), QStringLiteral("0"));
    EXPECT_TRUE(ui->engine().state().currentSource.isEmpty());
    EXPECT_EQ(ui->engine().state().dataSource, file(QStringLiteral("乙.txt")));
    EXPECT_EQ(ex().测试结果->toPlainText(), QStringLiteral("序号测试结果"));
}

TEST_F(CollectUiTest, DataNamesFollowTheWindowsKnownItems)
{
    start();
    store::DataItemList known;
    known.items = {{QStringLiteral("市盈率"), 3, QStringLiteral("1")}, {QStringLiteral("公告"), 4, QStringLiteral("0")}};
    ui->setKnownDataItems(&known);
    ASSERT_EQ(ex().数据名->count(), 2);
    EXPECT_EQ(ex().数据名->itemText(1), QStringLiteral("公告"));
    EXPECT_EQ(ex().字符序列->itemText(1), QStringLiteral("0"));
    ui->chooseDataName(1);
    EXPECT_EQ(ui->engine().dataItems().selected, 1);
    EXPECT_EQ(ex().Label5->text(), QStringLiteral("字符串"));
    known.items.push_back({QStringLiteral("新"), 5, QStringLiteral("1")});
    ui->refresh();
    EXPECT_EQ(ex().数据名->count(), 3);
    ui->setKnownDataItems(nullptr);
}

// ---- rule save ----

class SaveTest : public CollectUiTest {
protected:
    void prepare()
    {
        start();
        loadSource(kSource);
        ui->engine().dataItems().items = {{QStringLiteral("市盈率"), 7, QStringLiteral("1")}};
        ui->engine().dataItems().selected = 0;
        ui->engine().dataItems().dataNumber = QStringLiteral("7");
        ui->refresh();
        QDir().mkpath(dzh_.path() + QStringLiteral("/T0002/signals"));
        WriteGbk(dzh_.path() + QStringLiteral("/T0002/signals/datacfg.dat"), QStringLiteral("x"));
        root()->setText(dzh_.path());
    }
    QLineEdit *root() const { return w->findChild<QLineEdit *>(QStringLiteral("大智慧目录")); }
    QByteArray settingsBytes() const { return lumenra::testing::ReadBytes(file(QStringLiteral("Lumenra_setup.ini"))); }
};

TEST_F(SaveTest, ChecksStopBeforeAnythingIsSaved)
{
    prepare();
    struct Row {
        const char *what;
        std::function<void()> spoil;
        QString message;
    };
    const std::vector<Row> rows = {
        {"list separator", [&] { ui->engine().rule().listSeparator.clear(); }, QStringLiteral("请设置列表分隔符")},
        {"data separator", [&] { ui->engine().rule().dataSeparator.clear(); }, QStringLiteral("请设置数据分隔符")},
        {"code number", [&] { ui->engine().rule().codeIndex.clear(); }, QStringLiteral("请设置代码序号")},
        {"DZH directory", [&] { root()->clear(); }, QStringLiteral("请设置大智慧目录")},
        {"no datacfg.dat", [&] { root()->setText(prog()); }, QStringLiteral("请设置设置正确的大智慧目录")},
    };
    const QByteArray before = settingsBytes();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const collect::RuleRecord saved = ui->engine().rule();
        const QString savedRoot = root()->text();
        messages.shown.clear();
        row.spoil();
        ui->saveRule();
        EXPECT_EQ(messageTexts(), QStringList{row.message});
        EXPECT_TRUE(questions.asked.isEmpty());
        EXPECT_EQ(settingsBytes(), before);
        ui->engine().rule() = saved;
        root()->setText(savedRoot);
    }
}

TEST_F(SaveTest, ConfirmationTextAndNoLeavesEverythingUnchanged)
{
    prepare();
    ui->setSequenceNumber(SequenceField::Code, QStringLiteral("00"));
    const QByteArray before = settingsBytes();
    const QString source = ui->engine().state().currentSource;
    questions.answers = {false};
    ui->saveRule();
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked.first(),
              QStringLiteral("提示\n是否将下列文件导入入通达信自定义数据\r\n\r\n行情.txt\r\n\r\n数据名：“市盈率”\r\n"
                             "数据号：“7” \r\n类  型：“序列” \r\n\r\n规则保存"));
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(ui->engine().state().currentSource, source);
    EXPECT_TRUE(recordRows().isEmpty());
    // The code number was rewritten as its number before the question.
    EXPECT_EQ(ui->engine().rule().codeIndex, QStringLiteral("0"));
}

TEST_F(SaveTest, YesWritesTheSectionInKeyOrderAndRunsTheTestImport)
{
    prepare();
    ui->engine().rule().endMarker = QStringLiteral("sz000001");
    questions.answers = {true};
    ui->saveRule();
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'/').toStdString();
    const QString ini = codec::Decode(settingsBytes());
    EXPECT_EQ(IniRead(file(QStringLiteral("Lumenra_setup.ini")), QStringLiteral("大智慧目录"), QStringLiteral("目录")), dzh_.path());
    const qsizetype at = ini.indexOf(QStringLiteral("[行情.txt]"));
    ASSERT_GE(at, 0) << ini.toStdString();
    QStringList keys;
    for (const QString &line : ini.mid(at).split(CRLF).mid(1)) {
        if (line.startsWith(u'['))
            break;
        if (line.contains(u'='))
            keys.append(line.section(u'=', 0, 0));
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("列表分隔符"), QStringLiteral("数据分隔符"), QStringLiteral("数据号"),
                                 QStringLiteral("数据id"), QStringLiteral("代码序号"), QStringLiteral("时间序号"),
                                 QStringLiteral("字符串序号"), QStringLiteral("数值序号"), QStringLiteral("起点"),
                                 QStringLiteral("终点"), QStringLiteral("过滤字符"), QStringLiteral("过滤字符2"),
                                 QStringLiteral("过滤字符3"), QStringLiteral("时间起点"), QStringLiteral("时间终点"),
                                 QStringLiteral("固定时间"), QStringLiteral("预先采集"), QStringLiteral("预起点"),
                                 QStringLiteral("预终点"), QStringLiteral("最终替换"), QStringLiteral("最终替换3"),
                                 QStringLiteral("不需转码"), QStringLiteral("起点页码"), QStringLiteral("终点页码"),
                                 QStringLiteral("Method0"), QStringLiteral("Method"), QStringLiteral("Post内容"),
                                 QStringLiteral("来路"), QStringLiteral("组合字符串"), QStringLiteral("间隔页码"),
                                 QStringLiteral("多页采集时刷新指定网址")}));
    // Reloaded, cut before the end marker, then imported.
    EXPECT_EQ(recordRows(), QStringList{QStringLiteral("600000|20190909,12.5|")});
}

TEST_F(SaveTest, StatusLabelsFollowTheReloadedSource)
{
    prepare();
    // A separator set while the source did not hold it leaves the labels red; the rule
    // then gets a separator the source holds, without the check running.
    ui->setListSeparator(QStringLiteral(";"));
    ASSERT_EQ(ex().Label1_11->text(), QStringLiteral("列表分隔符设置错误"));
    ui->engine().rule().listSeparator = CRLF;
    questions.answers = {true};
    ui->saveRule();
    EXPECT_FALSE(recordRows().isEmpty());
    EXPECT_EQ(ex().Label1_11->text(), QStringLiteral("列表分隔符设置成功"));
    EXPECT_EQ(ex().Label7->text(), QStringLiteral("(3)"));
    EXPECT_EQ(ex().Label1_12->text(), QStringLiteral("数据分隔符设置成功"));
}

TEST_F(SaveTest, ATestImportAfterARuleChangeCutsAndFiltersThePageOnce)
{
    prepare();
    ui->engine().rule().filter = QStringLiteral("\\.{h}.0");
    questions.answers = {true};
    ui->saveRule();
    const QStringList saved = {QStringLiteral("600000|20190909,12.05|"), QStringLiteral("000001|20190909,1234|")};
    EXPECT_EQ(recordRows(), saved);
    // Pressed again: the page is not filtered a second time.
    ui->testImport();
    EXPECT_EQ(recordRows(), saved);
    // A changed marker is cut from the page as loaded, not from the text already cut.
    ui->engine().rule().endMarker = QStringLiteral("sz000001");
    ui->testImport();
    EXPECT_EQ(recordRows(), QStringList{QStringLiteral("600000|20190909,12.05|")});
    ui->engine().rule().endMarker.clear();
    ui->testImport();
    EXPECT_EQ(recordRows(), saved);
}

TEST_F(SaveTest, AFailedSettingsWriteIsReportedWithTheFile)
{
    prepare();
    // A folder where the settings file should be: every write fails.
    QFile::remove(file(QStringLiteral("Lumenra_setup.ini")));
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("Lumenra_setup.ini"))));
    questions.answers = {true};
    ui->saveRule();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_TRUE(messageTexts().first().contains(QStringLiteral("Lumenra_setup.ini"))) << messageTexts().first().toStdString();
    EXPECT_EQ(messages.shown.front().icon, MessageIcon::Warning);
}

// ---- rule panels ----

TEST_F(CollectUiTest, PanelSwitchesShowOnePanelAndWidenItsFields)
{
    start(true);
    w->show();
    RulePanels *r = ui->rulePanels();
    const std::pair<QPushButton *, int> buttons[] = {{r->ui.Command16, 1}, {r->ui.Command14, 2}, {r->ui.Command15, 3},
                                                     {r->ui.Command17, 4}, {r->ui.Command18, 5}, {r->ui.Command21, 6}};
    for (const auto &[button, n] : buttons) {
        SCOPED_TRACE(n);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(r->ui.Label9->text(), QString::number(n));
        for (int i = 1; i <= 6; ++i) {
            auto *panel = w->findChild<QGroupBox *>(QStringLiteral("Frame2(%1)").arg(i));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->isVisible(), i == n) << i;
        }
        EXPECT_EQ(r->panels[static_cast<size_t>(n - 1)]->geometry(), QRect(8, 24, r->ui.Frame1->width() - 16, 172));
    }
    // Widening follows Frame1's width at the time of the click.
    r->ui.Frame1->resize(600, r->ui.Frame1->height());
    QTest::mouseClick(r->ui.Command14, Qt::LeftButton);
    EXPECT_EQ(r->ui.过滤字符->geometry().right() + 1 + r->ui.Frame2_2->x(), 600 - 24);
    QTest::mouseClick(r->ui.Command15, Qt::LeftButton);
    EXPECT_EQ(r->ui.固定时间->geometry(), QRect(40, 112, 600 - 64, r->ui.固定时间->height()));
}

TEST_F(CollectUiTest, RuleFieldEditsReachTheRule)
{
    start(true);
    w->show();
    QTest::keyClicks(ui->rulePanels()->ui.过滤字符, QStringLiteral("<tr>|</tr>"));
    EXPECT_EQ(ui->engine().rule().filter, QStringLiteral("<tr>|</tr>"));
    ui->switchPanel(4);
    QTest::keyClicks(ui->rulePanels()->ui.最终替换, QStringLiteral("w{h}0000"));
    EXPECT_EQ(ui->engine().rule().finalReplace, QStringLiteral("w{h}0000"));
    ui->rulePanels()->ui.Combo4->setCurrentIndex(1);
    emit ui->rulePanels()->ui.Combo4->activated(1);
    EXPECT_TRUE(ui->engine().rule().mainPost());
}

// ---- Form3 ----

TEST_F(CollectUiTest, WizardChoosersAndDateVariableInsertion)
{
    start();
    ui->engine().rule().startMarker = QStringLiteral("x");
    ui->engine().rule().filter = QStringLiteral("y");
    ui->openWizard();
    EXPECT_TRUE(ui->engine().rule().startMarker.isEmpty());
    EXPECT_TRUE(ui->engine().rule().filter.isEmpty());
    Form3Window *f = ui->form3();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("添加网址采集导入"));
    QComboBox *dates = f->ui.Combo2;
    ASSERT_EQ(dates->count(), 19);
    EXPECT_EQ(dates->itemText(1), QStringLiteral("格式 【时间1】 代替 2019-09-10"));
    EXPECT_EQ(dates->itemText(5), QStringLiteral("格式 【时间5】 代替年 ") +
                                      text::ReplaceDateVariables(QStringLiteral("【时间5】"), [] {
                                          return QDateTime(QDate(2019, 9, 10), QTime(9, 30), QTimeZone::utc());
                                      }));
    EXPECT_TRUE(dates->itemText(11).startsWith(QStringLiteral("格式 【昨日时间2】 代替 20190909")));

    f->ui.网址->setText(QStringLiteral("http://h/a?d=&x"));
    f->ui.网址->setCursorPosition(13);
    ui->wizardChooseDateVariable(2);
    EXPECT_EQ(f->ui.网址->text(), QStringLiteral("http://h/a?d=【时间2】&x"));
    f->ui.网址->setCursorPosition(0);
    ui->wizardChooseDateVariable(3);
    EXPECT_EQ(f->ui.网址->text(), QStringLiteral("http://h/a?d=【时间2】&x"));
    // A selection from the first character: the caret is where it starts, so nothing.
    f->ui.网址->setSelection(0, 7);
    ui->wizardChooseDateVariable(3);
    EXPECT_EQ(f->ui.网址->text(), QStringLiteral("http://h/a?d=【时间2】&x"));
}

TEST_F(CollectUiTest, RuleChooserKeepsRelativePathsAndSkipsLinks)
{
    const QString plug = file(QStringLiteral("plug"));
    QDir().mkpath(plug + QStringLiteral("/东财/深"));
    QDir().mkpath(plug + QStringLiteral("/.hidden"));
    QDir().mkpath(dzh_.path() + QStringLiteral("/outside"));
    QStringList lines(29);
    lines[0] = QStringLiteral("【顶层】http://top.example/a");
    WriteGbk(plug + QStringLiteral("/规则.qov"), lines.join(CRLF));
    lines[0] = QStringLiteral("【子目录】http://sub.example/b");
    lines[1] = QStringLiteral("{n}");
    lines[12] = QStringLiteral("<a{ぁ}");
    WriteGbk(plug + QStringLiteral("/东财/规则.qov"), lines.join(CRLF));
    WriteGbk(plug + QStringLiteral("/东财/深/大写.QOV"), lines.join(CRLF));
    WriteGbk(plug + QStringLiteral("/.hidden/藏.qov"), lines.join(CRLF));
    WriteGbk(plug + QStringLiteral("/非规则.qov.txt"), lines.join(CRLF));
    WriteGbk(plug + QStringLiteral("/短.qov"), QStringLiteral("abc\r\nx\r\n"));
    WriteGbk(dzh_.path() + QStringLiteral("/outside/外.qov"), lines.join(CRLF));
#ifndef Q_OS_WIN
    ASSERT_TRUE(QFile::link(dzh_.path() + QStringLiteral("/outside"), plug + QStringLiteral("/链接")));
    ASSERT_TRUE(QFile::link(plug + QStringLiteral("/规则.qov"), plug + QStringLiteral("/链接规则.qov")));
#endif
    start();
    ui->openWizard();
    Form3Window *f = ui->form3();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ui.Combo1->count(), 1);
    auto *timer = f->findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->ui.Combo1->count() > 1; }, 3000));
    QStringList entries;
    for (int i = 0; i < f->ui.Combo1->count(); ++i)
        entries.append(f->ui.Combo1->itemData(i).toString());
    EXPECT_EQ(entries, (QStringList{QString(), QStringLiteral("短"), QStringLiteral("规则"), QStringLiteral("东财/规则"),
                                    QStringLiteral("东财/深/大写")}));
    EXPECT_EQ(f->ui.Combo1->itemText(0), QStringLiteral("添加已有采集规则"));

    // The subfolder's rule is the one that loads.
    ui->wizardChooseRule(static_cast<int>(entries.indexOf(QStringLiteral("东财/规则"))));
    EXPECT_EQ(f->ui.备注->text(), QStringLiteral("子目录"));
    EXPECT_EQ(f->ui.网址->text(), QStringLiteral("http://sub.example/b"));
    EXPECT_EQ(ui->engine().rule().listSeparator, CRLF);
    EXPECT_EQ(ui->engine().rule().filter, QStringLiteral("<a["));

    // A rule file whose first line has three characters is ignored.
    ui->wizardChooseRule(static_cast<int>(entries.indexOf(QStringLiteral("短"))));
    EXPECT_EQ(f->ui.备注->text(), QStringLiteral("子目录"));

    // A first line that starts with "】" has an empty remark, not the address.
    lines[0] = QStringLiteral("】http://top.example/a");
    WriteGbk(plug + QStringLiteral("/规则.qov"), lines.join(CRLF));
    ui->wizardChooseRule(static_cast<int>(entries.indexOf(QStringLiteral("规则"))));
    EXPECT_EQ(f->ui.备注->text(), QString());
    EXPECT_EQ(f->ui.网址->text(), QStringLiteral("http://top.example/a"));
}

TEST(RuleFiles, DepthIsLimited)
{
    QTemporaryDir dir;
    QString path = dir.path();
    for (int i = 0; i < 4; ++i) {
        path += QStringLiteral("/d%1").arg(i);
        QDir().mkpath(path);
        QFile f(path + QStringLiteral("/r.qov"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ListRuleFiles(dir.path(), 2), (QStringList{QStringLiteral("d0/r"), QStringLiteral("d0/d1/r")}));
}

TEST_F(CollectUiTest, WizardFetchesTheSourceOnceAtATime)
{
    lumenra::testing::TestHttpServer server;
    ASSERT_TRUE(server.start());
    lumenra::testing::CannedReply slow;
    slow.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    slow.body = QStringLiteral("<p>行情</p>\r\n").toUtf8();
    slow.mode = lumenra::testing::CannedReply::Mode::Trickle;
    slow.trickleIntervalMs = 30;
    slow.trickleBytes = 2;
    server.route("/page", slow);
    start();
    ui->openWizard();
    ui->form3()->ui.网址->setText(server.url(QStringLiteral("/page")));
    bool secondRefused = false;
    QTimer::singleShot(100, ui, [&] {
        ui->wizardFetchSource();  // the first fetch is still trickling in
        secondRefused = ui->form3()->ui.Text1->toPlainText().isEmpty();
    });
    ui->wizardFetchSource();
    EXPECT_TRUE(secondRefused);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(ui->form3()->ui.Text1->toPlainText(), QStringLiteral("<p>行情</p>\n"));
}

TEST_F(CollectUiTest, WizardAddRefusesAsksAndInsertsAtTheTop)
{
    WriteGbk(file(QStringLiteral("行情.txt")), kSource);
    start();
    QListWidget *tasks = w->findChild<QListWidget *>(QStringLiteral("文件列表"));
    const QString task = QStringLiteral("【行情】http://h.example/q");
    tasks->addItems({task, QStringLiteral("其他|x.txt"), task});
    ui->openWizard();
    Form3Window *f = ui->form3();
    auto &u = f->ui;

    u.网址->setText(QStringLiteral("http://h.ex"));  // 11 characters
    ui->wizardAdd();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("请输入一个完整网页地址")});

    u.网址->setText(QStringLiteral("http://h.example/q"));
    u.备注->setText(QStringLiteral("【行情】"));
    questions.answers = {true, false};  // replace the last, then keep the first
    ui->wizardAdd();
    ASSERT_EQ(questions.asked.size(), 2);
    EXPECT_EQ(questions.asked.first(),
              QStringLiteral("提示\n该规则已存在是否需要替换\r\n\r\nhttp://h.example/q \r\n\r\n导入规则"));
    EXPECT_EQ(u.备注->text(), QStringLiteral("行情"));
    // No on the second question: nothing inserted, the list file untouched.
    QStringList entries;
    for (int i = 0; i < tasks->count(); ++i)
        entries.append(tasks->item(i)->text());
    EXPECT_EQ(entries, (QStringList{task, QStringLiteral("其他|x.txt")}));
    EXPECT_TRUE(f->isVisible());

    questions.asked.clear();
    questions.answers = {true, false};  // replace the duplicate; then No to the save question
    ui->wizardAdd();
    entries.clear();
    for (int i = 0; i < tasks->count(); ++i)
        entries.append(tasks->item(i)->text());
    EXPECT_EQ(entries, (QStringList{task, QStringLiteral("其他|x.txt")}));
    EXPECT_EQ(lumenra::testing::ReadBytes(file(QStringLiteral("文件列表.txt"))),
              codec::Encode(task + CRLF + QStringLiteral("其他|x.txt") + CRLF + CRLF));
    EXPECT_EQ(ui->engine().state().dataSource, task);
    EXPECT_EQ(ui->engine().rule().codeIndex, QStringLiteral("0"));
    // The save ran after the task was added (and stopped at its first check).
    EXPECT_EQ(messageTexts().last(), QStringLiteral("请设置列表分隔符"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui->form3() == nullptr; }, 2000));
}

TEST_F(CollectUiTest, WizardAddWithAnEmptyRemarkWarnsAndGoesOn)
{
    start();
    ui->openWizard();
    ui->engine().rule().codeIndex.clear();
    ui->form3()->ui.网址->setText(QStringLiteral("http://h.example/page"));
    ui->wizardAdd();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messageTexts().first(), QStringLiteral("请输入一个备注,以便管理"));
    QListWidget *tasks = w->findChild<QListWidget *>(QStringLiteral("文件列表"));
    ASSERT_GE(tasks->count(), 1);
    EXPECT_EQ(tasks->item(0)->text(), QStringLiteral("【】http://h.example/page"));
    EXPECT_EQ(ui->engine().rule().codeIndex, QStringLiteral("0"));
}

TEST_F(CollectUiTest, WebTaskEntriesAreTracedWhenTheListIsLoaded)
{
    WriteGbk(file(QStringLiteral("文件列表.txt")), QStringLiteral("【行情】http://h.example/q\r\n\r\n"));
    start();
    EXPECT_EQ(w->findChild<QListWidget *>(QStringLiteral("文件列表"))->count(), 0);
    const QString runLog = codec::Decode(lumenra::testing::ReadBytes(file(QStringLiteral("run.log"))));
    EXPECT_TRUE(runLog.contains(QStringLiteral("【行情】http://h.example/q"))) << runLog.toStdString();
}

TEST_F(CollectUiTest, AnImportRunOverAWebTaskEntryReportsItOnceAndGoesOn)
{
    WriteGbk(file(QStringLiteral("指数.txt")), QStringLiteral("2019-09-09\t1.5\r\n2019-09-10\t1.6\r\n"));
    start();
    w->findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->setText(dzh_.path());
    w->findChild<QListWidget *>(QStringLiteral("文件列表"))->addItem(QStringLiteral("【行情】http://h.example/q"));
    w->findChild<QListWidget *>(QStringLiteral("文件列表3"))->addItem(QStringLiteral("指数|") + file(QStringLiteral("指数.txt")));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("一键写入")), Qt::LeftButton);
    QStringList lines;
    for (int i = 0; i < log()->count(); ++i)
        lines.append(log()->item(i)->text());
    EXPECT_EQ(lines.filter(QStringLiteral(" 文件不存在 ")).size(), 1) << lines.join(u'\n').toStdString();
    // The unrelated series after it was imported.
    EXPECT_TRUE(QFile::exists(dzh_.path() + QStringLiteral("/USERDATA/SelfData/指数.oth"))) << lines.join(u'\n').toStdString();
}

// ---- Form5 and find ----

TEST_F(CollectUiTest, ViewerWizardSteps)
{
    start();
    loadSource(QStringLiteral("<t>a|b\r\nc|d\r\ne|f</t>tail</t>"));
    ui->openViewer();
    Form5Window *v = ui->form5();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("源码查看"));
    EXPECT_EQ(ui->viewerBoxText(0), ui->engine().state().sourceView);
    const auto select = [&](int box, const QString &what, int occurrence = 0) {
        SourceBox *b = v->boxes[static_cast<size_t>(box)];
        const QString shown = b->toPlainText();
        qsizetype at = -1;
        for (int i = 0; i <= occurrence; ++i)
            at = shown.indexOf(what, at + 1);
        ASSERT_GE(at, 0) << what.toStdString();
        QTextCursor c = b->textCursor();
        c.setPosition(static_cast<int>(at));
        c.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
        b->setTextCursor(c);
        ui->viewerSelectionDone(box);
    };
    select(0, QStringLiteral("<t>"));
    EXPECT_EQ(ui->viewerBoxText(1), QStringLiteral("a|b\r\nc|d\r\ne|f</t>tail</t>"));
    EXPECT_EQ(v->markers[0]->toPlainText(), QStringLiteral("<t>"));
    select(1, QStringLiteral("</t>"));  // cuts at the last occurrence
    EXPECT_EQ(ui->viewerBoxText(2), QStringLiteral("a|b\r\nc|d\r\ne|f</t>tail"));
    // A line break selected in box 2 is the raw CR LF.
    select(2, QStringLiteral("\n"));
    ASSERT_EQ(v->ui.List1->count(), 3);
    EXPECT_EQ(v->markers[2]->toPlainText(), QStringLiteral("\n"));
    ui->viewerPickItem(1);
    EXPECT_EQ(ui->viewerBoxText(3), QStringLiteral("c|d"));
    select(3, QStringLiteral("|"));
    ASSERT_EQ(v->ui.List2->count(), 2);
    EXPECT_EQ(v->ui.List2->item(1)->text(), QStringLiteral("d"));

    // The same selection again changes nothing; no selection empties the marker.
    v->ui.List2->clear();
    select(3, QStringLiteral("|"));
    EXPECT_EQ(v->ui.List2->count(), 0);
    QTextCursor c = v->boxes[3]->textCursor();
    c.clearSelection();
    v->boxes[3]->setTextCursor(c);
    ui->viewerSelectionDone(3);
    EXPECT_TRUE(v->markers[3]->toPlainText().isEmpty());
    EXPECT_EQ(v->ui.List2->count(), 1);

    // Text2 is the find box too: a selection is compared with what it holds now.
    select(3, QStringLiteral("|"));
    QTest::keyClicks(v->ui.Text2, QStringLiteral("d"));  // Text2 reads "|d"
    v->ui.List2->clear();
    select(3, QStringLiteral("|"));
    EXPECT_EQ(v->ui.Text2->text(), QStringLiteral("|"));
    EXPECT_EQ(v->ui.List2->count(), 2);
    v->ui.Text2->setText(QStringLiteral("c"));
    select(3, QStringLiteral("c"));  // what Text2 holds: nothing happens
    EXPECT_EQ(v->markers[3]->toPlainText(), QStringLiteral("|"));

    ui->viewerSkip(0);
    EXPECT_EQ(ui->viewerBoxText(1), ui->viewerBoxText(0));
}

// A source nobody typed into reaches the viewer as it is, also with characters a text box
// hands back otherwise through toPlainText() (a no-break space as a blank, a line
// separator as LF); an edit that is undone leaves the raw text as it was.
TEST_F(CollectUiTest, ViewerTakesAnUntypedSourceAsItIs)
{
    start();
    w->show();
    struct Row {
        const char *what;
        QString source;
    };
    const Row rows[] = {
        {"no-break spaces around a lone LF", QStringLiteral("<td>a\u00a0b</td>\n<td>c\u00a0d</td>")},
        {"a line separator", QStringLiteral("<p>a\u2028b</p>\n<p>c</p>")},
        {"a paragraph separator", QStringLiteral("<p>a\u2029b</p>\r<p>c</p>")},
        {"plain text", QStringLiteral("<td>a b</td>\n<td>c d</td>")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ui->engine().state().sourceView = row.source;
        ui->refresh();
        ui->openViewer();
        ASSERT_NE(ui->form5(), nullptr);
        EXPECT_EQ(ui->viewerBoxText(0), row.source);
        ui->viewerReload();
        EXPECT_EQ(ui->viewerBoxText(0), row.source);
        SourceBox *b = ui->form5()->boxes[0];
        b->setFocus();
        b->moveCursor(QTextCursor::End);
        QTest::keyClicks(b, QStringLiteral("x"));
        EXPECT_EQ(ui->viewerBoxText(0), row.source + u'x');
        b->undo();
        EXPECT_EQ(ui->viewerBoxText(0), row.source);
    }
}

// The viewer's boxes and the main window's Text1 can be typed into: the viewer works on
// what they hold, with the raw line breaks of what was not typed.
TEST_F(CollectUiTest, ViewerWorksOnWhatTheBoxesHold)
{
    start();
    w->show();
    loadSource(QStringLiteral("<t>a|b\r\nc|d</t>"));
    SourceView *text1 = rec().Text1;
    text1->setFocus();
    text1->setCursorPosition(text1->text().size());
    QTest::keyClicks(text1, QStringLiteral("XY"));
    ui->openViewer();
    Form5Window *v = ui->form5();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ui->viewerBoxText(0), QStringLiteral("<t>a|b\r\nc|d</t>XY"));
    EXPECT_EQ(v->boxes[0]->toPlainText(), QStringLiteral("<t>a|b\nc|d</t>XY"));

    // Typed into box 0 in front: a selection is taken from the box as it stands.
    SourceBox *b = v->boxes[0];
    b->setFocus();
    b->moveCursor(QTextCursor::Start);
    QTest::keyClicks(b, QStringLiteral("Q"));
    QTextCursor c = b->textCursor();
    c.setPosition(1);
    c.setPosition(4, QTextCursor::KeepAnchor);
    b->setTextCursor(c);
    ui->viewerSelectionDone(0);
    EXPECT_EQ(v->ui.Text2->text(), QStringLiteral("<t>"));
    EXPECT_EQ(ui->viewerBoxText(1), QStringLiteral("a|b\r\nc|d</t>XY"));
    ui->viewerReload();
    EXPECT_EQ(ui->viewerBoxText(0), QStringLiteral("<t>a|b\r\nc|d</t>XY"));

    // A selected line break is found by "下一位置" as the box shows it.
    c = b->textCursor();
    c.setPosition(6);
    c.setPosition(7, QTextCursor::KeepAnchor);
    b->setTextCursor(c);
    ui->viewerSelectionDone(0);
    EXPECT_EQ(v->ui.Text2->text(), CRLF);
    c.setPosition(0);
    b->setTextCursor(c);
    messages.shown.clear();
    ui->viewerFindNext();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(b->textCursor().selectionStart(), 6);
    EXPECT_EQ(b->textCursor().selectionEnd(), 7);
}

// Text1 holds the source as it is and shows one line break for each CR LF, lone CR or
// lone LF of it; what is typed at its end keeps the source's own breaks before it.
TEST_F(CollectUiTest, SourceBoxShowsEachLineBreakOnce)
{
    struct Row {
        QString raw, shown;
    };
    const Row rows[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\rb\r"), QStringLiteral("a\nb\n")},
        {QStringLiteral("a\r\r\nb"), QStringLiteral("a\n\nb")},
        {QStringLiteral("a\n\rb\n\r\n"), QStringLiteral("a\n\nb\n\n")},
        {QStringLiteral("\r\n\r\n"), QStringLiteral("\n\n")},
        {QStringLiteral("no break"), QStringLiteral("no break")},
    };
    start();
    w->show();
    SourceView *text1 = rec().Text1;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.raw.toStdString());
        ui->engine().state().sourceView = row.raw;
        ui->refresh();
        EXPECT_EQ(text1->text(), row.raw);
        EXPECT_EQ(text1->lineCount(), row.shown.count(u'\n') + 1);
        text1->setFocus();
        QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text1, QStringLiteral("XY"));
        ui->openViewer();
        EXPECT_EQ(ui->viewerBoxText(0), row.raw + QStringLiteral("XY"));
    }
}

// What a box shows of raw: each CR LF, lone CR or lone LF as one break.
QString ShownForm(QString raw)
{
    raw.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    raw.replace(u'\r', u'\n');
    return raw;
}

// A source that shows longer than SourceBox::kBuildAside: line repeated past it.
QString LongSource(const QString &line)
{
    const qsizetype times = SourceBox::kBuildAside / ShownForm(line).size() + 1;
    return line.repeated(times);
}

// A long source goes into Text1 as a short one does: the same text, character for character
// (the very string of the engine, not a copy), the same raw text back (what the viewer and
// the checks read); characters a document would turn into paragraph breaks included.
TEST_F(CollectUiTest, ALongSourceIsShownAsAShortOneIs)
{
    const QString filler(60, u'x');
    const QString rows[] = {
        LongSource(QStringLiteral("600000|2019-09-09|12.5\r\n")),
        LongSource(QStringLiteral("a\u00a0b\tc\u2028d") + filler + QStringLiteral("\re") + filler + QStringLiteral("\n")),
        LongSource(filler + QStringLiteral("\r\n\r\n")) + QStringLiteral("end without a break"),
        LongSource(QStringLiteral("a\u2029b\u00a0") + filler + QStringLiteral("\r\n")),
        LongSource(QStringLiteral("a\ufdd0b\ufdd1c") + filler + QStringLiteral("\r\n")),
    };
    start();
    w->show();
    SourceView *text1 = rec().Text1;
    for (const QString &raw : rows) {
        SCOPED_TRACE(raw.left(12).toStdString());
        ui->engine().state().sourceView = raw;
        ui->refresh();
        EXPECT_EQ(text1->text().constData(), raw.constData());
        EXPECT_EQ(text1->lineCount(), ShownForm(raw).count(u'\n') + 1);
        EXPECT_EQ(text1->position(), 0);
        EXPECT_FALSE(text1->isReadOnly());
        ui->openViewer();
        EXPECT_EQ(ui->viewerBoxText(0), raw);
    }
}

// A long source in Text1 answers at once whatever uses it: typing at its end, find, the
// viewer, a newer source over it, and a test import twice (the second on the cut text).
TEST_F(CollectUiTest, ALongSourceBoxTakesTypingFindTheViewerAndTestImports)
{
    start();
    w->show();
    SourceView *text1 = rec().Text1;
    const QString raw = LongSource(QStringLiteral("600000|2019-09-09|12.5\r\n")) + QStringLiteral("needle|end");

    // Typing at the end.
    ui->engine().state().sourceView = raw;
    ui->refresh();
    text1->setFocus();
    QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text1, QStringLiteral("XY"));
    ui->openViewer();
    EXPECT_EQ(ui->viewerBoxText(0), raw + QStringLiteral("XY"));

    // Find, from the start of a newer source shown over an older one.
    const QString older = LongSource(QStringLiteral("older line\r\n"));
    ui->engine().state().sourceView = older;
    ui->refresh();
    ui->engine().state().sourceView = raw;
    ui->refresh();
    inputs.answers = {QStringLiteral("needle")};
    ui->findInSource();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(text1->selectedText(), QStringLiteral("needle"));
    EXPECT_EQ(text1->selectionStart(), raw.indexOf(QStringLiteral("needle")));
    EXPECT_EQ(text1->lineAt(text1->position()), text1->lineCount() - 1);
    EXPECT_FALSE(text1->text().contains(QStringLiteral("older line")));

    // A test import, twice: the box is emptied of the long text shown and takes it again.
    const QString lines = LongSource(QStringLiteral("600000|2019-09-09|12.5\r\n"));
    loadSource(QStringLiteral("代码|日期|数值\r\n") + lines);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ui->testImport();
        EXPECT_EQ(ui->recordModel()->rowCount(), lines.count(QStringLiteral("\r\n")));
        EXPECT_EQ(text1->text(), ui->engine().state().sourceView);
        EXPECT_EQ(rec().Label1_15->text(), QStringLiteral("上框为过滤后数据源源码 长度") + QString::number(text1->text().size()));
    }
    w.reset();
    ui = nullptr;
}

// A long source is cut and filtered on a worker thread: the window answers before the cut
// source is shown, and the import then goes on with it as it would have.
TEST_F(CollectUiTest, ALongSourceIsCutAsideWhileTheWindowAnswers)
{
    start();
    w->show();
    const QString lines = LongSource(QStringLiteral("600000|2019-09-09|12.5\r\n"));
    loadSource(QStringLiteral("<t>代码|日期|数值\r\n") + lines);
    ui->engine().rule().startMarker = QStringLiteral("<t>");
    const QString before = ui->engine().state().currentSource;
    bool answered = false, beforeTheCut = false;
    QTimer::singleShot(0, ui, [&] {
        answered = true;
        beforeTheCut = ui->engine().state().sourceView.startsWith(QStringLiteral("<t>"));
    });
    ui->testImport();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(beforeTheCut);
    EXPECT_EQ(ui->engine().state().currentSource, before.mid(3));
    EXPECT_EQ(rec().Text1->text(), before.mid(3));
    EXPECT_EQ(ui->recordModel()->rowCount(), lines.count(QStringLiteral("\r\n")));
}

TEST_F(CollectUiTest, FindInTheSourceBoxAndTheViewer)
{
    start();
    loadSource(QStringLiteral("abc abc xyz"));
    SourceView *text1 = rec().Text1;
    inputs.answers = {QStringLiteral("abc")};
    ui->findInSource();
    ASSERT_EQ(inputs.asked.size(), 1);
    EXPECT_EQ(inputs.asked.first(), QStringLiteral("查找内容\n请输入要查找的字词(区分大小写)：\r\nF3为查找下一位置\n"));
    EXPECT_EQ(text1->selectionStart(), 0);
    ui->findNextInSource();
    EXPECT_EQ(text1->selectionStart(), 4);
    // Cancel keeps the last search text; F3 goes on from the selection and does not wrap.
    inputs.answers = {std::nullopt};
    ui->findInSource();
    EXPECT_TRUE(inputs.asked.last().endsWith(QStringLiteral("\nabc")));
    ui->findNextInSource();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("未找到所要查找的字符串。")});
    EXPECT_EQ(messages.shown.back().icon, MessageIcon::Information);
    inputs.answers = {QStringLiteral("ABC")};  // letter case counts
    text1->setCursorPosition(0);
    ui->findInSource();
    EXPECT_EQ(messageTexts().size(), 2);

    ui->openViewer();
    Form5Window *v = ui->form5();
    v->ui.Text2->setText(QStringLiteral("xyz"));
    ui->viewerFindNext();
    EXPECT_EQ(v->boxes[0]->textCursor().selectedText(), QStringLiteral("xyz"));
    ui->viewerRepeatFind();
    EXPECT_EQ(messageTexts().size(), 3);
}

TEST_F(CollectUiTest, OpenOutsideOnlyOpensTextFilesAndWebAddresses)
{
    start();
    collect::CollectionState &s = ui->engine().state();
    struct Row {
        const char *what;
        QString source;
        QString opened;  // empty: refused
        bool message;
    };
    WriteGbk(file(QStringLiteral("页.txt")), QStringLiteral("x"));
    WriteGbk(file(QStringLiteral("run.bat")), QStringLiteral("x"));
    s.preValue = QStringLiteral("tok");
    const std::vector<Row> rows = {
        {"local text file", QStringLiteral("页.txt"), QUrl::fromLocalFile(file(QStringLiteral("页.txt"))).toString(), false},
        {"local program", QStringLiteral("run.bat"), {}, true},
        {"missing file", QStringLiteral("无.txt"), {}, true},
        {"web task with a pre-collected value", QStringLiteral("【r】https://h.example/p?t=[预采集]"),
         QStringLiteral("https://h.example/p?t=tok"), false},
        {"ftp task", QStringLiteral("【r】ftp://host/file"), {}, true},
        {"task without its bracket", QStringLiteral("【r http://h.example/"), {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        opener.opened.clear();
        messages.shown.clear();
        s.dataSource = row.source;
        ui->viewerOpenOutside();
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(opener.opened.isEmpty());
        } else {
            ASSERT_EQ(opener.opened.size(), 1);
            EXPECT_EQ(opener.opened.first().toString(), row.opened);
        }
        EXPECT_EQ(!messages.shown.empty(), row.message);
    }
}

TEST_F(CollectUiTest, HelpOpensTheConfiguredAddressOnlyWhenItIsSafe)
{
    start();
    ui->openHelp();  // no setting: nothing
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_TRUE(IniWrite(file(QStringLiteral("Lumenra_setup.ini")), QStringLiteral("界面"), QStringLiteral("帮助网址"),
                         QStringLiteral("https://help.example/rules")).ok());
    QTest::mouseClick(ex().Command20, Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(), QUrl(QStringLiteral("https://help.example/rules")));
    ASSERT_TRUE(IniWrite(file(QStringLiteral("Lumenra_setup.ini")), QStringLiteral("界面"), QStringLiteral("帮助网址"),
                         QStringLiteral("C:\\Windows\\notepad.exe")).ok());
    ui->openHelp();
    EXPECT_EQ(opener.opened.size(), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown.front().text.startsWith(kRefusedOpenMessage));
}

TEST_F(CollectUiTest, ViewerFindPopupOpensCentredAndDrags)
{
    start();
    ui->openViewer();
    Form5Window *v = ui->form5();
    v->resize(800, 640);
    ui->viewerShowFind();
    QWidget *popup = v->ui.Picture1;
    EXPECT_TRUE(popup->isVisibleTo(v));
    EXPECT_EQ(popup->geometry().center(), QRect(0, 0, 800, 640).center());
    const QPoint before = popup->pos();
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), popup->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    EXPECT_EQ(popup->pos(), before + QPoint(30, 20));
    QTest::mouseClick(v->ui.Label1, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisibleTo(v));
}

TEST_F(CollectUiTest, ViewerFindButtonFollowsAdvancedMode)
{
    struct Row {
        const char *what;
        bool advanced;
    };
    for (const Row &row : {Row{"edition", false}, Row{"advanced mode", true}}) {
        SCOPED_TRACE(row.what);
        QFile::remove(file(QStringLiteral("Lumenra_setup.ini")));
        start(row.advanced);
        w->show();
        ui->openViewer();
        Form5Window *v = ui->form5();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
        EXPECT_EQ(v->ui.Command12->isVisible(), row.advanced);
        if (row.advanced) {
            QTest::mouseClick(v->ui.Command12, Qt::LeftButton);
            EXPECT_TRUE(v->ui.Picture1->isVisible());
        }
        w.reset();
    }
}

TEST(SafeOpenTargetTest, AcceptsTextFilesAndHttpAddressesOnly)
{
    QTemporaryDir dir;
    const auto make = [&](const QString &name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return dir.filePath(name);
    };
    struct Row {
        const char *what;
        QString target;
        bool ok;
    };
    std::vector<Row> rows = {
        {"txt", make(QStringLiteral("a.txt")), true},
        {"upper-case HTML", make(QStringLiteral("b.HTML")), true},
        {"csv", make(QStringLiteral("c.csv")), true},
        {"program", make(QStringLiteral("d.exe")), false},
        {"folder named like a text file", dir.filePath(QStringLiteral("e.txt")), false},
        {"missing", dir.filePath(QStringLiteral("none.txt")), false},
        {"http", QStringLiteral("http://h.example/a b"), false},
        {"https", QStringLiteral("https://h.example/x?y=1"), true},
        {"upper-case scheme", QStringLiteral("HTTP://h.example/"), true},
        {"ftp", QStringLiteral("ftp://h.example/f"), false},
        {"file url", QStringLiteral("file:///etc/passwd"), false},
        {"script", QStringLiteral("javascript:alert(1)"), false},
        {"no host", QStringLiteral("http:///x"), false},
    };
    QDir().mkpath(dir.filePath(QStringLiteral("e.txt")));
#ifndef Q_OS_WIN
    QFile::link(dir.filePath(QStringLiteral("d.exe")), dir.filePath(QStringLiteral("link.txt")));
    rows.push_back({"link to a program", dir.filePath(QStringLiteral("link.txt")), false});
#endif
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SafeOpenTarget(row.target).has_value(), row.ok);
    }
}

}  // namespace
}  // namespace lumenra::app

// ---- how the forms look ----

namespace lumenra::app {
namespace {

// Where a widget's caption does not show whole: the name and the shortfall in pixels.
QStringList ClippedCaptions(QWidget *form)
{
    QStringList clipped;
    const auto report = [&](QWidget *w, const QString &text, int need, int have) {
        if (need > have)
            clipped.append(w->objectName() + u' ' + text + QStringLiteral(" (%1 > %2)").arg(need).arg(have));
    };
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QFontMetrics fm = w->fontMetrics();
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty()) {
            const int inner = label->contentsRect().width() - 2 * label->margin();
            if (label->wordWrap())
                report(w, label->text(), label->heightForWidth(label->width()), label->height());
            else
                report(w, label->text(), fm.horizontalAdvance(label->text()), inner);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()) {
            int room = button->width() - 4;
            if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
                room -= w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                        w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
            report(w, button->text(), fm.horizontalAdvance(button->text()), room);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            const int room =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo).width();
            for (int i = 0; i < combo->count(); ++i)
                report(w, combo->itemText(i), fm.horizontalAdvance(combo->itemText(i)), room);
        }
    }
    return clipped;
}

TEST_F(CollectUiTest, CaptionsShowWhole)
{
    start(true);
    if (!ui->extractPanel()->fontMetrics().inFont(QChar(0x4E2D)))
        GTEST_SKIP() << "no font with Chinese characters on this system";
    w->show();
    ui->openWizard();
    ui->openViewer();
    ui->viewerShowFind();
    ui->rulePanels()->ui.高级设置->show();
    struct Row {
        const char *what;
        QWidget *form;
    };
    const Row rows[] = {
        {"extraction panel", ui->extractPanel()}, {"record panel", ui->recordPanel()}, {"rule panels", ui->rulePanels()},
        {"rule wizard", ui->form3()},             {"source viewer", ui->form5()},
    };
    for (int n = 1; n <= 6; ++n) {
        ui->switchPanel(n);
        for (const Row &row : rows) {
            SCOPED_TRACE(row.what);
            EXPECT_EQ(ClippedCaptions(row.form), QStringList());
        }
    }
    // The time labels left of their fields break into two lines of two characters.
    for (QLabel *label : {ui->rulePanels()->ui.lbl时间起点, ui->rulePanels()->ui.lbl时间终点, ui->rulePanels()->ui.lbl固定时间}) {
        SCOPED_TRACE(label->text().toStdString());
        const QFontMetrics fm = label->fontMetrics();
        EXPECT_GE(label->width(), fm.horizontalAdvance(label->text().left(2)));
        EXPECT_LT(label->width(), fm.horizontalAdvance(label->text().left(3)));
    }
}

TEST_F(CollectUiTest, ViewerRowsNeverOverlap)
{
    start();
    loadSource(kSource);
    ui->openViewer();
    Form5Window *v = ui->form5();
    ASSERT_NE(v, nullptr);
    struct Row {
        const char *what;
        QSize size;
    };
    const Row rows[] = {{"large", QSize(1000, 760)}, {"as designed", QSize(800, 640)}, {"small", QSize(500, 300)},
                        {"tiny", QSize(120, 80)}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        v->resize(row.size);
        QTest::qWait(10);
        std::vector<QWidget *> shown;
        for (QWidget *c : v->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(v) && c != v->ui.Picture1)
                shown.push_back(c);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(v->rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
        }
        // The bottom list spans the width, 8 pixels in from the left and 4 from the right.
        EXPECT_EQ(v->ui.List2->geometry().left(), 8);
        EXPECT_EQ(v->width() - v->ui.List2->geometry().right() - 1, 4);
        EXPECT_EQ(v->height() - v->ui.List2->geometry().bottom() - 1, 4);
    }
}

// ---- one rule, the same lines in the window and in lumenra-cli collect ----

QByteArray Resource(const QString &name)
{
    QFile f(QStringLiteral(":/fixtures/rules/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Every rule of the rule set, run by the window (the rule wizard loads the rule file,
// "直接添加" or the data-source box and "保存设置" collect and test-import it) and by
// lumenra-cli collect, against the same pages on a local server.
TEST_F(CollectUiTest, EveryRuleOfTheRuleSetGivesTheSameLinesInTheWindowAndTheCli)
{
    lumenra::testing::TestHttpServer server;
    ASSERT_TRUE(server.start());
    const QString series = QStringLiteral("序列"), text = QStringLiteral("字符串");
    struct Row {
        const char *rule;
        QString kind;
        std::vector<std::pair<QByteArray, const char *>> routes;  // target → page file
        QStringList expected;
    };
    const std::vector<Row> rows = {
        {"local_rows", series, {},
         {"600000|20190909,12.5|", "000001|20190909,3|", "600519|20190909,1688.01|"}},
        {"local_start_twice", series, {}, {"600000|20190909,1|", "600001|20190909,2|"}},
        {"local_end_twice", series, {}, {"600000|20190909,1|"}},
        {"local_regex_filter", series, {}, {"600000|20190909,9.9|", "601398|20190910,5.25|"}},
        {"local_string_replace", text, {}, {"1|600000|9|20190909公告利多|2.000", "0|000002|9|20190910业绩利多|3.500"}},
        {"web_filter_dot", series, {{"/web_filter_dot", "web_filter_dot.page"}},
         {"600000|20190909,1.05|", "600001|20190909,2.05|"}},
        {"web_referer", series, {{"/web_referer", "web_referer.page"}}, {"600000|20190909,7|", "000002|20190909,8|"}},
        {"web_post", series, {{"/web_post", "web_post.page"}}, {"601988|20190911,3.3|"}},
        {"web_paged", series,
         {{"/web_paged?p=1", "web_paged.p1.page"}, {"/web_paged?p=2", "web_paged.p2.page"}, {"/web_paged?p=3", "web_paged.p3.page"}},
         {"600001|20190901,1.5|", "600002|20190902,2.5|", "600003|20190903,3.5|"}},
        {"web_paged_step", series,
         {{"/web_paged_step/2", "web_paged_step.p2.page"}, {"/web_paged_step/3", "web_paged_step.p3.page"},
          {"/web_paged_step/4", "web_paged_step.p4.page"}, {"/web_paged_step/5", "web_paged_step.p5.page"},
          {"/web_paged_step/6", "web_paged_step.p6.page"}},
         {"600102|20190909,2|", "600104|20190909,4|", "600106|20190909,6|"}},
        {"web_precollect", series,
         {{"/web_precollect_token", "web_precollect_token.page"}, {"/web_precollect?t=abc", "web_precollect.page"},
          {"/web_precollect", "web_precollect_wrong.page"}},
         {"600111|20190909,6.5|", "600112|20190909,7.5|"}},
        {"web_string_gbk", text, {{"/web_string_gbk", "web_string_gbk.page"}},
         {"1|600000|9|浦发银行利好消息|1.500", "0|000001|9|平安银行业绩预增|2.000"}},
        {"web_utf8_table", series, {{"/web_utf8_table", "web_utf8_table.page"}},
         {"600000|20190909,4.5|", "600036|20190909,30.1|"}},
        {"web_date_path", series, {{"/web_date_path", "web_date_path.page"}}, {"600050|20190909,5|"}},
    };
    ASSERT_GE(rows.size(), 12u);
    const QString serverRoot = server.url(QString());
    QTemporaryDir cliProg;
    ASSERT_TRUE(cliProg.isValid());
    QDir().mkpath(dzh_.path() + QStringLiteral("/T0002/signals"));
    WriteGbk(dzh_.path() + QStringLiteral("/T0002/signals/datacfg.dat"), QStringLiteral("x"));

    for (const Row &row : rows) {
        const QString name = QString::fromUtf8(row.rule);
        SCOPED_TRACE(row.rule);
        QByteArray ruleBytes = Resource(name + QStringLiteral(".qov"));
        ruleBytes.replace("{{SERVER}}", serverRoot.toLatin1());
        const QString line0 = codec::Decode(ruleBytes.left(ruleBytes.indexOf("\r\n")));
        for (const QString &dir : {prog(), cliProg.path() + u'/'}) {
            lumenra::testing::WriteBytes(dir + QStringLiteral("plug/") + name + QStringLiteral(".qov"), ruleBytes);
            if (!line0.startsWith(u'【'))
                lumenra::testing::WriteBytes(dir + QStringLiteral("data/") + name + QStringLiteral(".page"),
                                             Resource(name + QStringLiteral(".page")));
        }
        for (const auto &[target, page] : row.routes) {
            lumenra::testing::CannedReply reply;
            reply.body = Resource(QString::fromUtf8(page));
            server.route(target, reply);
        }

        // lumenra-cli collect.
        const lumenra::testing::CliOutput cli = lumenra::testing::RunCli(
            {QStringLiteral("collect"), QStringLiteral("--rule"), cliProg.filePath(QStringLiteral("plug/") + name + QStringLiteral(".qov")),
             QStringLiteral("--program-dir"), cliProg.path(), QStringLiteral("--kind"), row.kind,
             QStringLiteral("--data-name"), QStringLiteral("规则数据"), QStringLiteral("--data-number"), QStringLiteral("9")},
            lumenra::testing::Serving());
        const QStringList cliLines = QString::fromUtf8(cli.rawOut).split(u'\n', Qt::SkipEmptyParts);

        // The window: the data name gives the type and number, the wizard loads the rule.
        start();
        ui->setClock(text::SystemClock());
        w->findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->setText(dzh_.path());
        ui->engine().dataItems().items = {{QStringLiteral("规则数据"), 9, row.kind == series ? QStringLiteral("1") : QStringLiteral("0")}};
        ui->refresh();
        ui->chooseDataName(0);
        ui->openWizard();
        ui->wizardFillRuleChooser();
        const int index = ui->form3()->ui.Combo1->findData(name);
        ASSERT_GT(index, 0);
        ui->wizardChooseRule(index);
        EXPECT_EQ(ui->engine().state().dataKind, row.kind) << "the rule keeps the type chosen";
        questions.answers = {true};
        if (line0.startsWith(u'【')) {
            ui->wizardAdd();
        } else {
            rec().Text3->setText(line0);
            ui->saveRule();
            ui->form3()->close();
        }
        EXPECT_EQ(recordRows(), row.expected) << messageTexts().join(u'/').toStdString();
        EXPECT_EQ(cliLines, row.expected) << cli.err.toStdString();
        w.reset();
        ui = nullptr;
        server.clearRequests();
    }
}

}  // namespace
}  // namespace lumenra::app
