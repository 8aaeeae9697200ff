// The source viewer (Form5): the separator wizard's steps, the find pop-up, the safe
// "外部打开", and how its rows are laid out.
#include "collectuitest.h"

namespace lumenra::app {
namespace {

// Selecting the marker that is already in use normally does nothing, as the next test shows. After
// a reload the same marker has to cut again, or box 1 would keep "one" from the old source.
TEST_F(CollectUiTest, ViewerTakesTheSameSelectionOverANewText)
{
    start();
    loadSource(QStringLiteral("x<s>one"));
    ui->openViewer();
    SourceViewer *v = ui->sourceViewer();
    // Does what a user does with the mouse: marks the text in the box, then reports the end of the
    // selection through selectionDone(), which starts the step for that box.
    const auto selectFirst = [&](int box, const QString &what) {
        SourceBox *b = ViewerControls(v).boxes[static_cast<size_t>(box)];
        const qsizetype at = b->toPlainText().indexOf(what);
        ASSERT_GE(at, 0);
        QTextCursor c = b->textCursor();
        c.setPosition(static_cast<int>(at));
        c.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
        b->setTextCursor(c);
        ui->sourceViewer()->selectionDone(box);
    };
    selectFirst(0, QStringLiteral("<s>"));
    EXPECT_EQ(ui->sourceViewer()->boxText(1), QStringLiteral("one"));
    // The source is reloaded with another text; the same marker selected again cuts it.
    ui->engine().state().sourceView = QStringLiteral("y<s>two");
    // Both calls are needed, in this order: refresh() brings the changed state to the main window,
    // and reload() takes the text from there into the viewer.
    ui->refresh();
    ui->sourceViewer()->reload();
    selectFirst(0, QStringLiteral("<s>"));
    EXPECT_EQ(ui->sourceViewer()->boxText(1), QStringLiteral("two"));
}

// Follows one source through the whole chain: box 0 is cut behind the start marker into box 1, box
// 1 before the end marker into box 2, box 2 is split into List1, a picked item goes to box 3, and
// that is split into List2. Each step works on the result of the one before, so the order of the
// calls matters.
TEST_F(CollectUiTest, ViewerWizardSteps)
{
    start();
    // The end marker is there twice, so that cutting at the first and at the last occurrence give
    // different results.
    loadSource(QStringLiteral("<t>a|b\r\nc|d\r\ne|f</t>tail</t>"));
    ui->openViewer();
    SourceViewer *v = ui->sourceViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("源码查看"));
    EXPECT_EQ(ui->sourceViewer()->boxText(0), ui->engine().state().sourceView);
    // occurrence counts from 0, so the default marks the first match; each further round searches
    // on from one character behind the last match.
    const auto select = [&](int box, const QString &what, int occurrence = 0) {
        SourceBox *b = ViewerControls(v).boxes[static_cast<size_t>(box)];
        const QString shown = b->toPlainText();
        qsizetype at = -1;
        for (int i = 0; i <= occurrence; ++i)
            at = shown.indexOf(what, at + 1);
        ASSERT_GE(at, 0) << what.toStdString();
        QTextCursor c = b->textCursor();
        c.setPosition(static_cast<int>(at));
        c.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
        b->setTextCursor(c);
        ui->sourceViewer()->selectionDone(box);
    };
    select(0, QStringLiteral("<t>"));
    EXPECT_EQ(ui->sourceViewer()->boxText(1), QStringLiteral("a|b\r\nc|d\r\ne|f</t>tail</t>"));
    EXPECT_EQ(ViewerControls(v).markers[0]->toPlainText(), QStringLiteral("<t>"));
    select(1, QStringLiteral("</t>"));  // cuts at the last occurrence
    // Although the first "</t>" was the one marked, the text up to the second is kept, with the
    // first still in it.
    EXPECT_EQ(ui->sourceViewer()->boxText(2), QStringLiteral("a|b\r\nc|d\r\ne|f</t>tail"));
    // A line break selected in box 2 is the raw CR LF.
    select(2, QStringLiteral("\n"));
    // Two line breaks give three items: "a|b", "c|d" and "e|f</t>tail".
    ASSERT_EQ(ViewerControls(v).List1->count(), 3);
    EXPECT_EQ(ViewerControls(v).markers[2]->toPlainText(), QStringLiteral("\n"));
    // Items count from 0, so this is the second line.
    ui->sourceViewer()->pickItem(1);
    EXPECT_EQ(ui->sourceViewer()->boxText(3), QStringLiteral("c|d"));
    select(3, QStringLiteral("|"));
    ASSERT_EQ(ViewerControls(v).List2->count(), 2);
    EXPECT_EQ(ViewerControls(v).List2->item(1)->text(), QStringLiteral("d"));

    // The same selection again changes nothing; no selection empties the marker.
    ViewerControls(v).List2->clear();
    select(3, QStringLiteral("|"));
    EXPECT_EQ(ViewerControls(v).List2->count(), 0);
    QTextCursor c = ViewerControls(v).boxes[3]->textCursor();
    c.clearSelection();
    ViewerControls(v).boxes[3]->setTextCursor(c);
    ui->sourceViewer()->selectionDone(3);
    EXPECT_TRUE(ViewerControls(v).markers[3]->toPlainText().isEmpty());
    // Without a separator the item is not divided, so List2 has one entry instead of two.
    EXPECT_EQ(ViewerControls(v).List2->count(), 1);

    // Text2 is the find box too: a selection is compared with what it holds now.
    select(3, QStringLiteral("|"));
    // Typing makes Text2 differ from the marker, so the selection of "|" that follows counts as
    // new and fills the emptied list again.
    QTest::keyClicks(ViewerControls(v).Text2, QStringLiteral("d"));  // Text2 reads "|d"
    ViewerControls(v).List2->clear();
    select(3, QStringLiteral("|"));
    EXPECT_EQ(ViewerControls(v).Text2->text(), QStringLiteral("|"));
    EXPECT_EQ(ViewerControls(v).List2->count(), 2);
    ViewerControls(v).Text2->setText(QStringLiteral("c"));
    select(3, QStringLiteral("c"));  // what Text2 holds: nothing happens
    EXPECT_EQ(ViewerControls(v).markers[3]->toPlainText(), QStringLiteral("|"));

    // Passes over the start marker: box 1 then gets the whole of box 0, not the part behind "<t>".
    ui->sourceViewer()->skip(0);
    EXPECT_EQ(ui->sourceViewer()->boxText(1), ui->sourceViewer()->boxText(0));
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
    // The rows mix characters that toPlainText() changes with lone LF and lone CR breaks; the last
    // one has nothing special and serves as the comparison.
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
        ASSERT_NE(ui->sourceViewer(), nullptr);
        EXPECT_EQ(ui->sourceViewer()->boxText(0), row.source);
        // Opening and reloading are checked separately, since both fill box 0 and either could
        // lose the raw characters.
        ui->sourceViewer()->reload();
        EXPECT_EQ(ui->sourceViewer()->boxText(0), row.source);
        SourceBox *b = ViewerControls(ui->sourceViewer()).boxes[0];
        b->setFocus();
        b->moveCursor(QTextCursor::End);
        QTest::keyClicks(b, QStringLiteral("x"));
        // One typed character must not turn the rest into what the box displays: the raw source
        // stays and just the "x" is added.
        EXPECT_EQ(ui->sourceViewer()->boxText(0), row.source + u'x');
        b->undo();
        EXPECT_EQ(ui->sourceViewer()->boxText(0), row.source);
    }
}

// The viewer's boxes and the main window's Text1 can be typed into: the viewer works on
// what they hold, with the raw line breaks of what was not typed.
TEST_F(CollectUiTest, ViewerWorksOnWhatTheBoxesHold)
{
    // Types first into the main window and then into the viewer, to tell apart what each of the
    // two holds: opening and reloading take the main window's text, while a selection uses the
    // viewer's own box.
    start();
    w->show();
    loadSource(QStringLiteral("<t>a|b\r\nc|d</t>"));
    SourceView *text1 = rec().Text1;
    text1->setFocus();
    text1->setCursorPosition(text1->text().size());
    QTest::keyClicks(text1, QStringLiteral("XY"));
    ui->openViewer();
    SourceViewer *v = ui->sourceViewer();
    ASSERT_NE(v, nullptr);
    // boxText() gives the raw text with CR LF, toPlainText() the displayed one with LF. The typed
    // "XY" is in both.
    EXPECT_EQ(ui->sourceViewer()->boxText(0), QStringLiteral("<t>a|b\r\nc|d</t>XY"));
    EXPECT_EQ(ViewerControls(v).boxes[0]->toPlainText(), QStringLiteral("<t>a|b\nc|d</t>XY"));

    // Typed into box 0 in front: a selection is taken from the box as it stands.
    SourceBox *b = ViewerControls(v).boxes[0];
    b->setFocus();
    b->moveCursor(QTextCursor::Start);
    QTest::keyClicks(b, QStringLiteral("Q"));
    QTextCursor c = b->textCursor();
    // The "Q" typed in front moves everything by one, so "<t>" now covers positions 1 to 4.
    // Positions taken from the old text would mark "Q<t".
    c.setPosition(1);
    c.setPosition(4, QTextCursor::KeepAnchor);
    b->setTextCursor(c);
    ui->sourceViewer()->selectionDone(0);
    EXPECT_EQ(ViewerControls(v).Text2->text(), QStringLiteral("<t>"));
    EXPECT_EQ(ui->sourceViewer()->boxText(1), QStringLiteral("a|b\r\nc|d</t>XY"));
    ui->sourceViewer()->reload();
    // The reload drops the "Q", which was typed into the viewer, and keeps "XY", which is in the
    // main window.
    EXPECT_EQ(ui->sourceViewer()->boxText(0), QStringLiteral("<t>a|b\r\nc|d</t>XY"));

    // A selected line break is found by "下一位置" as the box shows it.
    c = b->textCursor();
    // Positions count displayed characters: "<t>a|b" fills 0 to 5, so the line break is the single
    // position 6, even though it is two characters in the raw text. The cursor is fetched anew
    // because the reload replaced the text.
    c.setPosition(6);
    c.setPosition(7, QTextCursor::KeepAnchor);
    b->setTextCursor(c);
    ui->sourceViewer()->selectionDone(0);
    EXPECT_EQ(ViewerControls(v).Text2->text(), CRLF);
    // Puts the caret back to the start without a selection, so that findNext() has to find the
    // break itself and cannot just leave the old selection standing.
    c.setPosition(0);
    b->setTextCursor(c);
    dialogs.shown.clear();
    ui->sourceViewer()->findNext();
    EXPECT_TRUE(dialogs.shown.empty());
    // Text2 holds two characters, CR LF, but the match marked in the box is one position wide.
    EXPECT_EQ(b->textCursor().selectionStart(), 6);
    EXPECT_EQ(b->textCursor().selectionEnd(), 7);
}

// Each row sets a data source and checks two results on their own: which address was handed to the
// opener, and whether a message was shown. A refusal usually brings a message, but a task without
// its closing bracket does nothing at all.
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
    // This file exists, so its refusal comes from its type and cannot be mistaken for that of a
    // missing file.
    WriteGbk(file(QStringLiteral("run.bat")), QStringLiteral("x"));
    // Takes the place of [预采集] in the address of the web task, giving "t=tok".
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
    ui->openViewer();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Both records are emptied for every row, otherwise an address or a message from an
        // earlier row would count for this one.
        opener.opened.clear();
        dialogs.shown.clear();
        s.dataSource = row.source;
        ui->sourceViewer()->openOutside();
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(opener.opened.isEmpty());
        } else {
            ASSERT_EQ(opener.opened.size(), 1);
            EXPECT_EQ(opener.opened.first().toString(), row.opened);
        }
        EXPECT_EQ(!dialogs.shown.empty(), row.message);
    }
}

// Opens the find pop-up, drags it by its surface and closes it with Label1. isVisibleTo(v) asks
// whether it shows within the viewer, whatever the state of the windows above.
TEST_F(CollectUiTest, ViewerFindPopupOpensCentredAndDrags)
{
    start();
    ui->openViewer();
    SourceViewer *v = ui->sourceViewer();
    v->resize(800, 640);
    ui->sourceViewer()->showFind();
    QWidget *popup = ViewerControls(v).Picture1;
    EXPECT_TRUE(popup->isVisibleTo(v));
    EXPECT_EQ(popup->geometry().center(), QRect(0, 0, 800, 640).center());
    const QPoint before = popup->pos();
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(10, 10));
    // In a move event button() is empty and the held button is in buttons(), so both are given
    // here to make it a drag with the left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), popup->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    // The pop-up moves as far as the mouse did inside it: from (10, 10) to (40, 30) is 30 to the
    // right and 20 down.
    EXPECT_EQ(popup->pos(), before + QPoint(30, 20));
    QTest::mouseClick(ViewerControls(v).Label1, Qt::LeftButton);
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
        // Settings from the previous round would carry over into this one, so each mode starts
        // without the file.
        QFile::remove(file(QStringLiteral("Lumenra_setup.ini")));
        start(row.advanced);
        w->show();
        ui->openViewer();
        SourceViewer *v = ui->sourceViewer();
        ASSERT_NE(v, nullptr);
        // isVisible() is true only once the windows above are shown too, so the check on the
        // button waits for the viewer.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
        EXPECT_EQ(ViewerControls(v).Command12->isVisible(), row.advanced);
        if (row.advanced) {
            QTest::mouseClick(ViewerControls(v).Command12, Qt::LeftButton);
            EXPECT_TRUE(ViewerControls(v).Picture1->isVisible());
        }
        // Closes this round's main window before the next start() sets up another.
        w.reset();
    }
}

// Resizes the viewer from large to far below its design size and compares all its visible rows
// pairwise. They must stay inside the window and apart from each other even at 120 x 80.
TEST_F(CollectUiTest, ViewerRowsNeverOverlap)
{
    start();
    loadSource(kSource);
    ui->openViewer();
    SourceViewer *v = ui->sourceViewer();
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
        // Lets pending events run, so the positions are read after the resize has been dealt with.
        QTest::qWait(10);
        std::vector<QWidget *> shown;
        // Direct children only, because a nested widget lies on its parent by nature and would be
        // reported as an overlap. The find pop-up is left out for the same reason: it floats above
        // the rows.
        for (QWidget *c : v->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(v) && c != ViewerControls(v).Picture1)
                shown.push_back(c);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(v->rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
        }
        // The bottom list spans the width, 8 pixels in from the left and 4 from the right.
        EXPECT_EQ(ViewerControls(v).List2->geometry().left(), 8);
        // QRect::right() is the last pixel inside, hence the - 1: in a window 800 wide it is 795,
        // and 800 - 795 - 1 leaves 4.
        EXPECT_EQ(v->width() - ViewerControls(v).List2->geometry().right() - 1, 4);
        EXPECT_EQ(v->height() - ViewerControls(v).List2->geometry().bottom() - 1, 4);
    }
}

}  // namespace
}  // namespace lumenra::app
