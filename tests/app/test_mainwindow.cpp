// The main window under the offscreen platform: its layout, one control per name, and
// the hidden buttons it wires to the runs, the lists and the collection side.
#include "windowtest.h"

// ---- layout ----

namespace {

struct Placement {
    const char *name;
    const char *parent;
    QRect geometry;
};

}  // namespace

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
