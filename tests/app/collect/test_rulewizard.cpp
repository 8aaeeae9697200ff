// The rule wizard (Form3): the choosers, date variables, fetching the source, adding a task.
#include "collectuitest.h"

namespace lumenra::app {
namespace {

// Covers three things: opening the wizard empties markers left in the rule, the date list shows
// sample values, and a chosen variable goes in at the caret of the address field, but not when the
// caret is at position 0.
TEST_F(CollectUiTest, WizardChoosersAndDateVariableInsertion)
{
    start();
    // Values put in beforehand; without them the two isEmpty() checks after openWizard() would
    // pass even if nothing were cleared.
    ui->engine().rule().startMarker = QStringLiteral("x");
    ui->engine().rule().filter = QStringLiteral("y");
    ui->openWizard();
    EXPECT_TRUE(ui->engine().rule().startMarker.isEmpty());
    EXPECT_TRUE(ui->engine().rule().filter.isEmpty());
    RuleWizard *f = ui->ruleWizard();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("添加网址采集导入"));
    QComboBox *dates = WizardControls(f).Combo2;
    ASSERT_EQ(dates->count(), 19);
    EXPECT_EQ(dates->itemText(1), QStringLiteral("格式 【时间1】 代替 2019-09-10"));
    // The expected value comes from the same replacement function with a fixed clock, 2019-09-10
    // 09:30 UTC, so the result does not depend on the day the test runs.
    EXPECT_EQ(dates->itemText(5), QStringLiteral("格式 【时间5】 代替年 ") +
                                      text::ReplaceDateVariables(QStringLiteral("【时间5】"), [] {
                                          return QDateTime(QDate(2019, 9, 10), QTime(9, 30), QTimeZone::utc());
                                      }));
    // Counted from the same sample day: the day before 2019-09-10 is written 20190909.
    EXPECT_TRUE(dates->itemText(11).startsWith(QStringLiteral("格式 【昨日时间2】 代替 20190909")));

    WizardControls(f).网址->setText(QStringLiteral("http://h/a?d=&x"));
    WizardControls(f).网址->setCursorPosition(13);
    ui->ruleWizard()->chooseDateVariable(2);
    EXPECT_EQ(WizardControls(f).网址->text(), QStringLiteral("http://h/a?d=【时间2】&x"));
    // With the caret at 0 the choice is ignored, so the address keeps the single variable from the
    // step before.
    WizardControls(f).网址->setCursorPosition(0);
    ui->ruleWizard()->chooseDateVariable(3);
    EXPECT_EQ(WizardControls(f).网址->text(), QStringLiteral("http://h/a?d=【时间2】&x"));
    // A selection from the first character: the caret is where it starts, so nothing.
    WizardControls(f).网址->setSelection(0, 7);
    ui->ruleWizard()->chooseDateVariable(3);
    EXPECT_EQ(WizardControls(f).网址->text(), QStringLiteral("http://h/a?d=【时间2】&x"));
}

// Builds a folder tree with rules that must be listed and files that must not, waits for the
// delayed search to fill Combo1, then loads entries by their relative path. Two rules share the
// name 规则.qov, so a list holding bare file names could not tell them apart.
TEST_F(CollectUiTest, RuleChooserKeepsRelativePathsAndSkipsLinks)
{
    const QString plug = file(QStringLiteral("plug"));
    QDir().mkpath(plug + QStringLiteral("/东财/深"));
    // A folder whose name starts with a dot; the rule written into it below must not turn up in
    // the list.
    QDir().mkpath(plug + QStringLiteral("/.hidden"));
    QDir().mkpath(dzh_.path() + QStringLiteral("/outside"));
    // Starts with 29 empty strings, so the test sets just the lines it cares about and the file
    // still has its full number of lines.
    QStringList lines(29);
    lines[0] = QStringLiteral("【顶层】http://top.example/a");
    WriteGbk(plug + QStringLiteral("/规则.qov"), lines.join(CRLF));
    lines[0] = QStringLiteral("【子目录】http://sub.example/b");
    lines[1] = QStringLiteral("{n}");
    lines[12] = QStringLiteral("<a{ぁ}");
    WriteGbk(plug + QStringLiteral("/东财/规则.qov"), lines.join(CRLF));
    // The suffix is in capitals on purpose: this file must be found too, and its entry loses the
    // suffix like the others.
    WriteGbk(plug + QStringLiteral("/东财/深/大写.QOV"), lines.join(CRLF));
    WriteGbk(plug + QStringLiteral("/.hidden/藏.qov"), lines.join(CRLF));
    // The name contains ".qov" but ends in ".txt", so a search that looks for the suffix anywhere
    // in the name would list it wrongly.
    WriteGbk(plug + QStringLiteral("/非规则.qov.txt"), lines.join(CRLF));
    WriteGbk(plug + QStringLiteral("/短.qov"), QStringLiteral("abc\r\nx\r\n"));
    WriteGbk(dzh_.path() + QStringLiteral("/outside/外.qov"), lines.join(CRLF));
#ifndef Q_OS_WIN
    // One link leads to a folder outside plug, the other to a rule already listed. Following them
    // would add 外 or show 规则 a second time. On Windows QFile::link() makes a shortcut file
    // instead, so the step is left out there.
    ASSERT_TRUE(QFile::link(dzh_.path() + QStringLiteral("/outside"), plug + QStringLiteral("/链接")));
    ASSERT_TRUE(QFile::link(plug + QStringLiteral("/规则.qov"), plug + QStringLiteral("/链接规则.qov")));
#endif
    start();
    ui->openWizard();
    RuleWizard *f = ui->ruleWizard();
    ASSERT_NE(f, nullptr);
    // Right after opening there is just the placeholder entry; the rules come in when the
    // one-second timer fires.
    EXPECT_EQ(WizardControls(f).Combo1->count(), 1);
    auto *timer = f->findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);
    // Waiting this way keeps the event loop running, which the timer needs. The limit of 3000 ms
    // leaves room over its interval of 1000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return WizardControls(f).Combo1->count() > 1; }, 3000));
    QStringList entries;
    for (int i = 0; i < WizardControls(f).Combo1->count(); ++i)
        entries.append(WizardControls(f).Combo1->itemData(i).toString());
    // The item data holds the path below plug without the suffix, and is empty for the
    // placeholder. The files of a folder come before those of its subfolders.
    EXPECT_EQ(entries, (QStringList{QString(), QStringLiteral("短"), QStringLiteral("规则"), QStringLiteral("东财/规则"),
                                    QStringLiteral("东财/深/大写")}));
    EXPECT_EQ(WizardControls(f).Combo1->itemText(0), QStringLiteral("添加已有采集规则"));

    // The subfolder's rule is the one that loads.
    ui->ruleWizard()->chooseRule(static_cast<int>(entries.indexOf(QStringLiteral("东财/规则"))));
    EXPECT_EQ(WizardControls(f).备注->text(), QStringLiteral("子目录"));
    EXPECT_EQ(WizardControls(f).网址->text(), QStringLiteral("http://sub.example/b"));
    EXPECT_EQ(ui->engine().rule().listSeparator, CRLF);
    EXPECT_EQ(ui->engine().rule().filter, QStringLiteral("<a["));

    // A rule file whose first line has three characters is ignored.
    ui->ruleWizard()->chooseRule(static_cast<int>(entries.indexOf(QStringLiteral("短"))));
    // The short file is listed but choosing it changes nothing, so the fields still show the rule
    // loaded before.
    EXPECT_EQ(WizardControls(f).备注->text(), QStringLiteral("子目录"));

    // A first line that starts with "】" has an empty remark, not the address.
    lines[0] = QStringLiteral("】http://top.example/a");
    // The file is rewritten after the list was filled. The new address appearing below shows that
    // a rule is read when it is chosen and not kept from the search.
    WriteGbk(plug + QStringLiteral("/规则.qov"), lines.join(CRLF));
    ui->ruleWizard()->chooseRule(static_cast<int>(entries.indexOf(QStringLiteral("规则"))));
    EXPECT_EQ(WizardControls(f).备注->text(), QString());
    EXPECT_EQ(WizardControls(f).网址->text(), QStringLiteral("http://top.example/a"));
}

// Starts a second fetch while the first is still receiving. The second call must return without a
// request of its own, and the first must still deliver the whole page.
TEST_F(CollectUiTest, WizardFetchesTheSourceOnceAtATime)
{
    lumenra::testing::TestHttpServer server;
    ASSERT_TRUE(server.start());
    lumenra::testing::CannedReply slow;
    slow.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    slow.body = QStringLiteral("<p>行情</p>\r\n").toUtf8();
    slow.mode = lumenra::testing::CannedReply::Mode::Trickle;
    // The body is 15 bytes in UTF-8, so at 2 bytes every 30 ms it takes 8 pieces and roughly 200
    // ms. The timer at 100 ms therefore falls in the middle of the transfer.
    slow.trickleIntervalMs = 30;
    slow.trickleBytes = 2;
    server.route("/page", slow);
    start();
    ui->openWizard();
    WizardControls(ui->ruleWizard()).网址->setText(server.url(QStringLiteral("/page")));
    bool secondRefused = false;
    // Has to be set up before fetchSource(), which returns only when the page is there but lets
    // events run meanwhile; that is how this timer gets its turn.
    QTimer::singleShot(100, ui, [&] {
        ui->ruleWizard()->fetchSource();  // the first fetch is still trickling in
        // Text1 still being empty shows that the nested call came back before any source was
        // shown.
        secondRefused = WizardControls(ui->ruleWizard()).Text1->toPlainText().isEmpty();
    });
    ui->ruleWizard()->fetchSource();
    EXPECT_TRUE(secondRefused);
    EXPECT_EQ(server.requests().size(), 1);
    // The page was sent with CR LF; a text box hands its line breaks back as LF.
    EXPECT_EQ(WizardControls(ui->ruleWizard()).Text1->toPlainText(), QStringLiteral("<p>行情</p>\n"));
}

// Goes through add() three times on the same window: an address that is too short, duplicates of
// which one is kept, and finally an accepted replacement that writes the list file and closes the
// wizard.
TEST_F(CollectUiTest, WizardAddRefusesAsksAndInsertsAtTheTop)
{
    WriteGbk(file(QStringLiteral("行情.txt")), kSource);
    start();
    QListWidget *tasks = w->findChild<QListWidget *>(QStringLiteral("文件列表"));
    const QString task = QStringLiteral("【行情】http://h.example/q");
    // The same task stands first and last with another between them, so the order of the
    // questions, last one first, can be seen in what remains.
    tasks->addItems({task, QStringLiteral("其他|x.txt"), task});
    ui->openWizard();
    RuleWizard *f = ui->ruleWizard();
    const WizardControls u(f);

    u.网址->setText(QStringLiteral("http://h.ex"));  // 11 characters
    ui->ruleWizard()->add();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("请输入一个完整网页地址")});

    u.网址->setText(QStringLiteral("http://h.example/q"));
    u.备注->setText(QStringLiteral("【行情】"));
    dialogs.answers = {true, false};  // replace the last, then keep the first
    ui->ruleWizard()->add();
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.askedTexts().first(),
              QStringLiteral("提示\n该规则已存在是否需要替换\r\n\r\nhttp://h.example/q \r\n\r\n导入规则"));
    // The brackets typed around the remark are removed, otherwise the task text would have them
    // twice.
    EXPECT_EQ(u.备注->text(), QStringLiteral("行情"));
    // No on the second question: nothing inserted, the list file untouched.
    QStringList entries;
    for (int i = 0; i < tasks->count(); ++i)
        entries.append(tasks->item(i)->text());
    // The Yes removed the last copy at once, and the No afterwards does not bring it back: three
    // entries have become two.
    EXPECT_EQ(entries, (QStringList{task, QStringLiteral("其他|x.txt")}));
    EXPECT_TRUE(f->isVisible());

    dialogs.asked.clear();
    dialogs.answers = {true, false};  // replace the duplicate; then No to the save question
    ui->ruleWizard()->add();
    entries.clear();
    for (int i = 0; i < tasks->count(); ++i)
        entries.append(tasks->item(i)->text());
    // The list reads as before because the old entry was removed and the new one put at the top.
    // The file and the engine state checked next tell this apart from a refusal.
    EXPECT_EQ(entries, (QStringList{task, QStringLiteral("其他|x.txt")}));
    // Each entry ends with CR LF and one more follows the last, so the file closes with an empty
    // line.
    EXPECT_EQ(lumenra::testing::ReadBytes(file(QStringLiteral("文件列表.txt"))),
              codec::Encode(task + CRLF + QStringLiteral("其他|x.txt") + CRLF + CRLF));
    EXPECT_EQ(ui->engine().state().dataSource, task);
    EXPECT_EQ(ui->engine().rule().codeIndex, QStringLiteral("0"));
    // The save ran after the task was added (and stopped at its first check).
    EXPECT_EQ(messageTexts().last(), QStringLiteral("请设置列表分隔符"));
    // The wizard goes away through the event loop and not inside add(), so its pointer has to be
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui->ruleWizard() == nullptr; }, 2000));
}

// Unlike a short address, a missing remark does not stop add(): the warning is shown and the task
// still goes in at the top, with empty brackets.
TEST_F(CollectUiTest, WizardAddWithAnEmptyRemarkWarnsAndGoesOn)
{
    start();
    ui->openWizard();
    // Emptied first so that the "0" checked at the end must have been set by add().
    ui->engine().rule().codeIndex.clear();
    WizardControls(ui->ruleWizard()).网址->setText(QStringLiteral("http://h.example/page"));
    ui->ruleWizard()->add();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(messageTexts().first(), QStringLiteral("请输入一个备注,以便管理"));
    QListWidget *tasks = w->findChild<QListWidget *>(QStringLiteral("文件列表"));
    ASSERT_GE(tasks->count(), 1);
    EXPECT_EQ(tasks->item(0)->text(), QStringLiteral("【】http://h.example/page"));
    EXPECT_EQ(ui->engine().rule().codeIndex, QStringLiteral("0"));
}

}  // namespace
}  // namespace lumenra::app
