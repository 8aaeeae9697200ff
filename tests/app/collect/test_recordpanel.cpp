// The record panel: the working source box Text1 (line breaks, long sources laid out
// aside, edits kept), Ctrl+F and F3 in it.
#include "collectuitest.h"

namespace lumenra::app {
namespace {

TEST_F(CollectUiTest, CtrlFWhicheverKeyIsReleasedFirst)
{
    start();
    loadSource(QStringLiteral("abc"));
    SourceView *text1 = rec().Text1;
    dialogs.typed = {std::nullopt, std::nullopt};
    QTest::keyPress(text1, Qt::Key_F, Qt::ControlModifier);
    QTest::keyRelease(text1, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(text1, Qt::Key_F, Qt::NoModifier);
    EXPECT_EQ(dialogs.inputs.size(), 1u);
    QTest::keyPress(text1, Qt::Key_F, Qt::ControlModifier);
    QTest::keyRelease(text1, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs.inputs.size(), 2u);
    QTest::keyClick(text1, Qt::Key_F);
    EXPECT_EQ(dialogs.inputs.size(), 2u);
}

TEST_F(CollectUiTest, AnEditOfTheSourceBoxStaysUntilTheSourceChanges)
{
    start();
    loadSource(kSource);
    rec().Text1->selectAll();
    rec().Text1->insertText(QStringLiteral("typed by hand"));
    ui->extractPanel()->setSequenceNumber(SequenceField::Value, QStringLiteral("2"));  // any refresh
    EXPECT_EQ(rec().Text1->text(), QStringLiteral("typed by hand"));
    // The checks and the import read the source, never the box.
    ui->testImport();
    EXPECT_EQ(recordRows().size(), 2);
    EXPECT_TRUE(rec().Text1->text().startsWith(QStringLiteral("代码|日期|数值\r\n600000|")));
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
        EXPECT_EQ(ui->sourceViewer()->boxText(0), row.raw + QStringLiteral("XY"));
    }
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
        EXPECT_EQ(ui->sourceViewer()->boxText(0), raw);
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
    EXPECT_EQ(ui->sourceViewer()->boxText(0), raw + QStringLiteral("XY"));

    // Find, from the start of a newer source shown over an older one.
    const QString older = LongSource(QStringLiteral("older line\r\n"));
    ui->engine().state().sourceView = older;
    ui->refresh();
    ui->engine().state().sourceView = raw;
    ui->refresh();
    dialogs.typed = {QStringLiteral("needle")};
    ui->recordPanel()->findInSource();
    EXPECT_TRUE(dialogs.shown.empty());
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

TEST_F(CollectUiTest, FindInTheSourceBoxAndTheViewer)
{
    start();
    loadSource(QStringLiteral("abc abc xyz"));
    SourceView *text1 = rec().Text1;
    dialogs.typed = {QStringLiteral("abc")};
    ui->recordPanel()->findInSource();
    ASSERT_EQ(dialogs.inputs.size(), 1u);
    EXPECT_EQ(dialogs.inputTexts().first(), QStringLiteral("查找内容\n请输入要查找的字词(区分大小写)：\r\nF3为查找下一位置\n"));
    EXPECT_EQ(text1->selectionStart(), 0);
    ui->recordPanel()->findNextInSource();
    EXPECT_EQ(text1->selectionStart(), 4);
    // Cancel keeps the last search text; F3 goes on from the selection and does not wrap.
    dialogs.typed = {std::nullopt};
    ui->recordPanel()->findInSource();
    EXPECT_TRUE(dialogs.inputTexts().last().endsWith(QStringLiteral("\nabc")));
    ui->recordPanel()->findNextInSource();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("未找到所要查找的字符串。")});
    EXPECT_EQ(dialogs.shown.back().icon, MessageIcon::Information);
    dialogs.typed = {QStringLiteral("ABC")};  // letter case counts
    text1->setCursorPosition(0);
    ui->recordPanel()->findInSource();
    EXPECT_EQ(messageTexts().size(), 2);

    ui->openViewer();
    SourceViewer *v = ui->sourceViewer();
    ViewerControls(v).Text2->setText(QStringLiteral("xyz"));
    ui->sourceViewer()->findNext();
    EXPECT_EQ(ViewerControls(v).boxes[0]->textCursor().selectedText(), QStringLiteral("xyz"));
    ui->sourceViewer()->repeatFind();
    EXPECT_EQ(messageTexts().size(), 3);
}

}  // namespace
}  // namespace lumenra::app
