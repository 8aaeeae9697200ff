// The extraction panel: the separator and sequence-number boxes with their checks, the
// picker under a box, and the data names.
#include "collectuitest.h"

namespace lumenra::app {
namespace {

// Drives the extraction panel through key presses, mouse clicks and setters, then compares the
// engine's rule, the labels, the hint and the imported rows with expected text. Each test begins
// with start, and all but the one that writes separators straight into the rule get a source
// before they look at check results. An input goes from a box into the rule; the checks then hold
// the rule against the source, counting separators and columns. Sequence numbers count columns
// from 0, so a row of three columns takes 0 to 2.
TEST_F(CollectUiTest, TypingSequenceNumbersRunsTheChecksAndTheTest)
{
    start(true);
    w->show();
    loadSource(QStringLiteral("a|b\r\nc|d|e\r\nf"));
    // Key clicks add to the text already in the box, so it is emptied first; otherwise the rule
    // would not end up as exactly "3".
    ex().代码序号->clear();
    QTest::keyClicks(ex().代码序号, QStringLiteral("3"));
    EXPECT_EQ(ui->engine().rule().codeIndex, QStringLiteral("3"));
    EXPECT_TRUE(ex().Picture1->isVisibleTo(ui->extractPanel()));
    // The widest row, c|d|e, has columns 0, 1 and 2, so 3 is one too high and the hint names 2 as
    // the limit.
    EXPECT_EQ(ex().Label6->text(), QStringLiteral("代码序号当前最多设置2"));
    QTest::keyClick(ex().代码序号, Qt::Key_Backspace);
    QTest::keyClicks(ex().代码序号, QStringLiteral("2"));
    EXPECT_FALSE(ex().Picture1->isVisibleTo(ui->extractPanel()));
    EXPECT_EQ(ex().测试结果->toPlainText(), QStringLiteral("[0]c [1]d [2]e "));
    EXPECT_EQ(ex().Label1_10->text(), QStringLiteral("e"));
    auto *status = w->findChild<QLabel *>(QStringLiteral("Label1(12)"));
    // A null label stops the test here, before the lines below dereference it.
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
    // The number is how often the list separator occurs: the source has one CR LF between its two
    // rows.
    EXPECT_EQ(ex().Label7->text(), QStringLiteral("(1)"));

    // Typing a separator that the source lacks.
    ex().Text4->moveCursor(QTextCursor::End);
    // With the cursor at the end, the semicolon lands after the restored CR LF. The separator
    // becomes CR LF plus ";", which the source does not contain, so the count drops to 0 and the
    // status reports an error.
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
    // Pairs a box with the rule field it edits; the member pointer lets one loop run the same
    // steps on both separators.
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
        // The value mixes a lone LF with a CR LF. A plain text edit hands both back as "\n", so
        // the box's text alone cannot tell which was which, and a plain conversion of it would
        // change one of them.
        r.*row.member = QStringLiteral("</tr>\n<tr>\r\n");
        ui->refresh();
        row.box->setFocus();
        row.box->moveCursor(QTextCursor::End);
        QTest::keyClicks(row.box, QStringLiteral("x"));
        EXPECT_EQ(r.*row.member, QStringLiteral("</tr>\n<tr>\r\nx"));
        // A line break typed in is CR LF.
        row.box->moveCursor(QTextCursor::Start);
        // Return at the start must put CR LF in front while the lone LF after </tr> stays as it
        // was.
        QTest::keyClick(row.box, Qt::Key_Return);
        EXPECT_EQ(r.*row.member, QStringLiteral("\r\n</tr>\n<tr>\r\nx"));
    }
}

TEST_F(CollectUiTest, ReloadingATaskRunsTheChecksOnItsSource)
{
    start();
    // The file has to exist before Command8 is clicked, and its name matches the part after the
    // bar in the task item added below.
    WriteGbk(file(QStringLiteral("行情.txt")), QStringLiteral("h\r\nsh600000|2019-09-09|4.5\r\n600001|2019-09-10|5"));
    QListWidget *tasks = w->findChild<QListWidget *>(QStringLiteral("文件列表"));
    tasks->addItem(QStringLiteral("序列|行情.txt"));
    tasks->setCurrentRow(0);
    QTest::mouseClick(ex().Command8, Qt::LeftButton);
    EXPECT_EQ(ex().Label7->text(), QStringLiteral("(2)"));
    // Counts the bars within one row, which are 2; the whole source has 4.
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
    ui->extractPanel()->setListSeparator(QString());
    ui->extractPanel()->setDataSeparator(QStringLiteral("|"));
    // The check fails although "|" occurs in both rows, and it is the sole message: emptying the
    // list separator through the setter shows none of its own.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("数据分隔符设置错误")});
}

TEST_F(CollectUiTest, PickerOpensUnderTheBoxAndWritesTheColumn)
{
    start(true);
    w->show();
    loadSource(QStringLiteral("h\r\n600000|2019-09-09|3.5"));
    // The row has to split on the bar for the picker to offer 2019-09-09 as column 1.
    ui->extractPanel()->setDataSeparator(QStringLiteral("|"));
    QTest::mouseClick(ex().时间序号, Qt::LeftButton);
    QListWidget *picker = ex().List3;
    EXPECT_TRUE(picker->isVisible());
    // Both positions are relative to a parent, so the picker's top left corner must equal the
    // box's bottom left one.
    EXPECT_EQ(picker->pos(), QPoint(ex().时间序号->x(), ex().时间序号->y() + ex().时间序号->height()));
    EXPECT_EQ(picker->property("tag").toString(), QStringLiteral("时间序号"));
    const auto found = picker->findItems(QStringLiteral("1|2019-09-09"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    // Item views take mouse events on their viewport, and the item's rectangle is in viewport
    // coordinates, so the click is sent there and not to the list itself.
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, picker->visualItemRect(found.first()).center());
    EXPECT_EQ(ex().时间序号->text(), QStringLiteral("1"));
    EXPECT_FALSE(picker->isVisible());
    // The box receives the column number alone, while this label shows that column's date with the
    // dashes taken out: 2019-09-09 gives 20190909.
    EXPECT_EQ(ex().Label1_9->text(), QStringLiteral("20190909"));

    QTest::mouseClick(ex().时间序号, Qt::LeftButton);
    const auto empty = picker->findItems(QStringLiteral("为空"), Qt::MatchExactly);
    ASSERT_FALSE(empty.isEmpty());
    // Choosing this entry empties the box instead of writing its text into it.
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, picker->visualItemRect(empty.first()).center());
    EXPECT_TRUE(ex().时间序号->text().isEmpty());
}

TEST_F(CollectUiTest, APickerOpenedByAClickLeavesTheBoxToTypeIn)
{
    start(true);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui->toolWindow()));
    loadSource(QStringLiteral("h\r\n600000|2019-09-09|3.5"));
    ui->extractPanel()->setDataSeparator(QStringLiteral("|"));
    QLineEdit *time = ex().时间序号;
    time->clear();
    // The TDX tool window opens after the main window has shown; it is put away here so
    // that the collection tool window can be the active one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->tdxPanel()->isVisible(); }, 2000));
    w->tdxPanel()->hide();
    QApplication::setActiveWindow(ui->toolWindow());
    // Activation arrives through the event loop, and a widget reports focus only while its window
    // is active, so the focus check below depends on this wait.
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
    ui->extractPanel()->setSequenceNumber(SequenceField::Time, QStringLiteral("9"));
    // A hidden hint would make the overlap checks below meaningless, so the test stops here if it
    // is not shown.
    ASSERT_TRUE(ex().Picture1->isVisible());
    for (QWidget *box : std::initializer_list<QWidget *>{ex().代码序号, ex().时间序号, ex().字符串序号, ex().数值序号})
        EXPECT_FALSE(ex().Picture1->geometry().intersects(box->geometry())) << box->objectName().toStdString();
}

TEST_F(CollectUiTest, ChoosingADataNameSetsKindAndNumberAndImports)
{
    start();
    loadSource(QStringLiteral("h\r\n600000|20190909|利好|2.5\r\n"));
    // The last field decides the kind: "1" gives 序列 and "0" gives 字符串, as the label checks below
    // show. The middle one is the data number.
    ui->engine().dataItems().items = {{QStringLiteral("收盘"), 5, QStringLiteral("1")},
                                      {QStringLiteral("消息"), 9, QStringLiteral("0")}};
    ui->refresh();
    ui->extractPanel()->setSequenceNumber(SequenceField::String, QStringLiteral("2"));
    ui->extractPanel()->setSequenceNumber(SequenceField::Value, QStringLiteral("3"));
    ui->extractPanel()->setSequenceNumber(SequenceField::Time, QStringLiteral("1"));
    ui->extractPanel()->chooseDataName(1);
    EXPECT_EQ(ex().Label5->text(), QStringLiteral("字符串"));
    EXPECT_EQ(ex().数据号->text(), QStringLiteral("9"));
    // No import is called here; choosing the name runs it. Time and string are joined as
    // 20190909利好, and the value 2.5 is written with three decimals.
    EXPECT_EQ(recordRows(), QStringList{QStringLiteral("1|600000|9|20190909利好|2.500")});
    ui->extractPanel()->chooseDataName(0);
    EXPECT_EQ(ex().Label5->text(), QStringLiteral("序列"));
    // The same source now gives a series row of time and value, without the string and with 2.5
    // unpadded. The whole list is compared, so the string record from the earlier choice must be
    // gone.
    EXPECT_EQ(recordRows(), QStringList{QStringLiteral("600000|20190909,2.5|")});
}

}  // namespace
}  // namespace lumenra::app
