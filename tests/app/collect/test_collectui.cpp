// The collection side of the main window as a whole: advanced mode, the test import with
// its record list, the rule save, web tasks in the import run, the help button, the
// captions of every window, and the rule set collected alike by the window and the CLI.
#include "collectuitest.h"

namespace lumenra::app {
namespace {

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
        {"collection tools", ui->toolWindow()}, {"TDX tools", w->tdxPanel()}, {"Form3", ui->ruleWizard()},
        {"Form5", ui->sourceViewer()},                 {"Form4", w->tdxPanel()->userBlocksWindow()}, {"Form6", w->tdxPanel()->formulaTextWindow()},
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
    QTest::mouseClick(RuleControls(ui->rulePanels()).Command15, Qt::LeftButton);
    EXPECT_TRUE(RuleControls(ui->rulePanels()).Frame2_3->isVisible());
    QTest::mouseClick(ex().Command7, Qt::LeftButton);
    ASSERT_NE(ui->ruleWizard(), nullptr);
    EXPECT_TRUE(ui->ruleWizard()->isVisible());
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
    ui->extractPanel()->setSequenceNumber(SequenceField::Code, QString());
    ui->testImport();
    EXPECT_EQ(messageTexts().last(), QStringLiteral("请设置代码序号"));
    ASSERT_EQ(log()->count(), 2);
    EXPECT_TRUE(log()->item(0)->text().endsWith(QStringLiteral(" 导入失败 行情.txt")));
    EXPECT_EQ(recordRows().size(), 2);  // unchanged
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
    ui->extractPanel()->chooseDataName(1);
    EXPECT_EQ(ui->engine().dataItems().selected, 1);
    EXPECT_EQ(ex().Label5->text(), QStringLiteral("字符串"));
    known.items.push_back({QStringLiteral("新"), 5, QStringLiteral("1")});
    ui->refresh();
    EXPECT_EQ(ex().数据名->count(), 3);
    ui->setKnownDataItems(nullptr);
}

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
        dialogs.shown.clear();
        row.spoil();
        ui->saveRule();
        EXPECT_EQ(messageTexts(), QStringList{row.message});
        EXPECT_TRUE(dialogs.asked.empty());
        EXPECT_EQ(settingsBytes(), before);
        ui->engine().rule() = saved;
        root()->setText(savedRoot);
    }
}

TEST_F(SaveTest, ConfirmationTextAndNoLeavesEverythingUnchanged)
{
    prepare();
    ui->extractPanel()->setSequenceNumber(SequenceField::Code, QStringLiteral("00"));
    const QByteArray before = settingsBytes();
    const QString source = ui->engine().state().currentSource;
    dialogs.answers = {false};
    ui->saveRule();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.askedTexts().first(),
              QStringLiteral("提示\n是否将下列文件导入入通达信自定义数据\r\n\r\n行情.txt\r\n\r\n数据名：“市盈率”\r\n"
                             "数据号：“7” \r\n类  型：“序列” \r\n\r\n规则保存"));
    EXPECT_EQ(dialogs.asked[0].preset, DefaultAnswer::Yes);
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
    dialogs.answers = {true};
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
    ui->extractPanel()->setListSeparator(QStringLiteral(";"));
    ASSERT_EQ(ex().Label1_11->text(), QStringLiteral("列表分隔符设置错误"));
    ui->engine().rule().listSeparator = CRLF;
    dialogs.answers = {true};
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
    dialogs.answers = {true};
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
    dialogs.answers = {true};
    ui->saveRule();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_TRUE(messageTexts().first().contains(QStringLiteral("Lumenra_setup.ini"))) << messageTexts().first().toStdString();
    EXPECT_EQ(dialogs.shown.front().icon, MessageIcon::Warning);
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

TEST_F(CollectUiTest, HelpOpensTheConfiguredAddressOnlyWhenItIsSafe)
{
    start();
    ui->openHelp();  // no setting: nothing
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_TRUE(IniWrite(file(QStringLiteral("Lumenra_setup.ini")), QStringLiteral("界面"), QStringLiteral("帮助网址"),
                         QStringLiteral("https://help.example/rules")).ok());
    QTest::mouseClick(ex().Command20, Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(), QUrl(QStringLiteral("https://help.example/rules")));
    ASSERT_TRUE(IniWrite(file(QStringLiteral("Lumenra_setup.ini")), QStringLiteral("界面"), QStringLiteral("帮助网址"),
                         QStringLiteral("C:\\Windows\\notepad.exe")).ok());
    ui->openHelp();
    EXPECT_EQ(opener.opened.size(), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown.front().text.startsWith(kRefusedOpenMessage));
}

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
    ui->sourceViewer()->showFind();
    RuleControls(ui->rulePanels()).高级设置->show();
    struct Row {
        const char *what;
        QWidget *form;
    };
    const Row rows[] = {
        {"extraction panel", ui->extractPanel()}, {"record panel", ui->recordPanel()}, {"rule panels", ui->rulePanels()},
        {"rule wizard", ui->ruleWizard()},             {"source viewer", ui->sourceViewer()},
    };
    for (int n = 1; n <= 6; ++n) {
        ui->rulePanels()->switchPanel(n);
        for (const Row &row : rows) {
            SCOPED_TRACE(row.what);
            EXPECT_EQ(ClippedCaptions(row.form), QStringList());
        }
    }
    // The time labels left of their fields break into two lines of two characters.
    for (QLabel *label : {RuleControls(ui->rulePanels()).lbl时间起点, RuleControls(ui->rulePanels()).lbl时间终点, RuleControls(ui->rulePanels()).lbl固定时间}) {
        SCOPED_TRACE(label->text().toStdString());
        const QFontMetrics fm = label->fontMetrics();
        EXPECT_GE(label->width(), fm.horizontalAdvance(label->text().left(2)));
        EXPECT_LT(label->width(), fm.horizontalAdvance(label->text().left(3)));
    }
}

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
        ui->extractPanel()->chooseDataName(0);
        ui->openWizard();
        ui->ruleWizard()->fillRuleChooser();
        const int index = WizardControls(ui->ruleWizard()).Combo1->findData(name);
        ASSERT_GT(index, 0);
        ui->ruleWizard()->chooseRule(index);
        EXPECT_EQ(ui->engine().state().dataKind, row.kind) << "the rule keeps the type chosen";
        dialogs.answers = {true};
        if (line0.startsWith(u'【')) {
            ui->ruleWizard()->add();
        } else {
            rec().Text3->setText(line0);
            ui->saveRule();
            ui->ruleWizard()->close();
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
