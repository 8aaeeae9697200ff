// The source text box: the text as given, what it shows, selection and copy, scrolling,
// editing, and a long text laid out only where it is in view.
#include "../../common/clipboardlock.h"
#include "app/widgets/sourceview.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using lumenra::app::SourceView;

// What a QPlainTextEdit shows of raw: each CR LF, lone CR or lone LF as one break.
QString Shown(QString raw)
{
    raw.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    raw.replace(u'\r', u'\n');
    return raw;
}

// Line starts found by a plain walk over the text, to check the view's index by.
std::vector<qsizetype> LineStarts(const QString &t)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
            starts.push_back(++i + 1);
        else if (t[i] == u'\r' || t[i] == u'\n')
            starts.push_back(i + 1);
    }
    return starts;
}

void ExpectIndex(const SourceView &v)
{
    const std::vector<qsizetype> want = LineStarts(v.text());
    ASSERT_EQ(v.lineCount(), static_cast<int>(want.size()));
    for (int i = 0; i < v.lineCount(); ++i)
        ASSERT_EQ(v.lineStart(i), want[static_cast<size_t>(i)]) << "line " << i;
}

// What the box shows inside its frame. The frame is the style's and follows the box's
// state (with the Windows style a hovered or focused box gets a frame of another colour),
// which differs between two windows shown at once on one display.
QImage Picture(QFrame &w) { return w.grab(w.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32); }

struct Box {
    SourceView view;
    Box(const QString &text, QSize size = QSize(430, 150))
    {
        view.resize(size);
        view.setText(text);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
};

// The box looks as a QPlainTextEdit of the same size and font showing the same text:
// margins, line height, wrapping at the width, tabs, CJK, the scroll bar when needed.
TEST(SourceView, LooksAsAPlainTextEditOfTheSameText)
{
    struct Row {
        const char *what;
        QString raw;
        // Scrolled, a QPlainTextEdit counts a wrapped line's lines once it has laid it out,
        // which depends on what it laid out before; the two are compared at the top only.
        bool wrapsWhenScrolled = false;
    };
    const QString longLine = QStringLiteral("sh600000|浦发银行|2019-09-09|10.5|0 ").repeated(12);
    const Row rows[] = {
        {"empty", QString()},
        {"CR LF lines", QStringLiteral("\r\n代码|名称|日期\r\nsh600000|浦发银行|2019-09-09|10.5|0\r\n")},
        {"lone CR and LF", QStringLiteral("a\rb\n\nc\r\r\nd")},
        {"wrapped line", longLine},
        {"tab and no-break space", QStringLiteral("a\tb\u00a0c\td")},
        {"more lines than fit", QStringLiteral("600000|20190909,10.5|\r\n").repeated(40)},
        {"wrapped lines among short ones, more than fit",
         (QStringLiteral("600000|20190909,10.5|\r\n").repeated(6) + longLine + QStringLiteral("\r\n")).repeated(4),
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Box box(row.raw);
        QPlainTextEdit reference;
        // Neither takes the focus, so that neither shows a text cursor: whichever window
        // the platform makes active would get one.
        box.view.setFocusPolicy(Qt::NoFocus);
        box.view.clearFocus();
        reference.setFocusPolicy(Qt::NoFocus);
        reference.resize(box.view.size());
        reference.setPlainText(Shown(row.raw));
        reference.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
        const auto compare = [&](const char *when) {
            SCOPED_TRACE(when);
            const QImage got = Picture(box.view), want = Picture(reference);
            ASSERT_EQ(got.size(), want.size());
            int differing = 0;
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x)
                    differing += got.pixel(x, y) != want.pixel(x, y);
            EXPECT_EQ(differing, 0);
            if (differing != 0) {
                got.save(QStringLiteral("sourceview-got-%1.png").arg(QString::fromLatin1(when).replace(u' ', u'-')));
                want.save(QStringLiteral("sourceview-want-%1.png").arg(QString::fromLatin1(when).replace(u' ', u'-')));
            }
        };
        compare("at the top");
        EXPECT_EQ(box.view.verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
        EXPECT_EQ(box.view.verticalScrollBar()->pageStep(), reference.verticalScrollBar()->pageStep());
        if (row.wrapsWhenScrolled) {
            // Every value of the bar shows the text further down, and the last one its end.
            QScrollBar *bar = box.view.verticalScrollBar();
            int lastLine = 0;
            for (int v = 0; v <= bar->maximum(); ++v) {
                bar->setValue(v);
                box.view.repaint();
                EXPECT_GE(box.view.firstVisibleLine(), lastLine);
                lastLine = box.view.firstVisibleLine();
            }
            EXPECT_LE(box.view.rectAt(row.raw.size()).bottom(), box.view.viewport()->height());
            EXPECT_GT(lastLine, 0);
        } else if (reference.verticalScrollBar()->maximum() > 0) {
            box.view.verticalScrollBar()->setValue(box.view.verticalScrollBar()->maximum());
            reference.verticalScrollBar()->setValue(reference.verticalScrollBar()->maximum());
            compare("scrolled to the end");
            box.view.verticalScrollBar()->setValue(3);
            reference.verticalScrollBar()->setValue(3);
            compare("scrolled a little");
        }
    }
}

// The text comes back as given (the same string, not a copy); its lines are those of each
// CR LF, lone CR or lone LF, and stay so through edits that join or split a CR LF.
TEST(SourceView, KeepsTheTextAndItsLinesThroughEdits)
{
    struct Row {
        const char *what;
        QString text;
        qsizetype from, to;
        QString with;
    };
    const Row rows[] = {
        {"LF after a CR makes one break", QStringLiteral("a\rb"), 2, 2, QStringLiteral("\n")},
        {"CR before an LF", QStringLiteral("a\nb"), 1, 1, QStringLiteral("\r")},
        {"a CR LF taken apart", QStringLiteral("a\r\nb"), 1, 1, QStringLiteral("x")},
        {"the text between a CR and an LF removed", QStringLiteral("a\rxy\nb"), 2, 4, QString()},
        {"lines put into a line", QStringLiteral("one\r\ntwo\r\n"), 2, 2, QStringLiteral("\r\n\n\r")},
        {"every line removed", QStringLiteral("a\r\nb\r\nc\nd"), 0, 10, QString()},
        {"at the very end", QStringLiteral("a\r"), 2, 2, QStringLiteral("\nb\r")},
        {"at the very start", QStringLiteral("\nx"), 0, 0, QStringLiteral("\r")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SourceView v;
        v.setText(row.text);
        EXPECT_EQ(v.text().constData(), row.text.constData());
        ExpectIndex(v);
        v.setSelection(row.from, row.to);
        v.insertText(row.with);
        QString want = row.text;
        // A position inside a CR LF is taken as the one before it.
        qsizetype from = row.from, to = row.to;
        if (from > 0 && from < want.size() && want[from - 1] == u'\r' && want[from] == u'\n')
            --from;
        if (to > 0 && to < want.size() && want[to - 1] == u'\r' && want[to] == u'\n')
            --to;
        want.replace(from, to - from, row.with);
        EXPECT_EQ(v.text(), want);
        ExpectIndex(v);
        v.undo();
        EXPECT_EQ(v.text(), row.text);
        ExpectIndex(v);
        v.redo();
        EXPECT_EQ(v.text(), want);
        ExpectIndex(v);
    }
}

// Keys and the mouse select as a text box does; a CR LF is one step; Ctrl+C copies the
// exact characters selected, line breaks as they are in the text.
TEST(SourceView, SelectsAndCopiesTheExactText)
{
    const lumenra::testing::ClipboardLock clipboardLock;
    const QString text = QStringLiteral("代码|名称\r\n600000|浦发\nsz000001|平安\r\nend");
    Box box(text);
    SourceView &v = box.view;
    v.setFocus();
    struct Step {
        const char *what;
        std::function<void()> act;
        QString selected;
    };
    const Step steps[] = {
        {"Shift+End on the first line", [&] { QTest::keyClick(&v, Qt::Key_End, Qt::ShiftModifier); },
         QStringLiteral("代码|名称")},
        {"and over its CR LF in one step", [&] { QTest::keyClick(&v, Qt::Key_Right, Qt::ShiftModifier); },
         QStringLiteral("代码|名称\r\n")},
        {"and down a line", [&] { QTest::keyClick(&v, Qt::Key_Down, Qt::ShiftModifier); },
         QStringLiteral("代码|名称\r\n600000|浦发\n")},
        {"select all", [&] { QTest::keyClick(&v, Qt::Key_A, Qt::ControlModifier); }, text},
        {"Ctrl+End then Shift+Home",
         [&] {
             QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(&v, Qt::Key_Home, Qt::ShiftModifier);
         },
         QStringLiteral("end")},
        {"Shift+Left back over the CR LF", [&] { QTest::keyClick(&v, Qt::Key_Left, Qt::ShiftModifier); },
         QStringLiteral("\r\nend")},
        {"a drag from the top left into the second line",
         [&] {
             const QPoint topLeft(2, 6);
             QTest::mousePress(v.viewport(), Qt::LeftButton, {}, topLeft);
             QMouseEvent move(QEvent::MouseMove,
                              QPointF(v.viewport()->width() - 2, v.rectAt(v.lineStart(1)).center().y()),
                              v.viewport()->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(v.viewport(), &move);
             QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, move.position().toPoint());
         },
         QStringLiteral("代码|名称\r\n600000|浦发")},
        {"a double-click on a word",
         [&] { QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, v.rectAt(v.lineStart(1) + 2).center().toPoint()); },
         QStringLiteral("600000")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(v.selectedText(), step.selected);
        QApplication::clipboard()->clear();
        QTest::keyClick(&v, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), step.selected);
    }
    EXPECT_EQ(v.text(), text);  // nothing of it changed
}

// Typing, Enter (a CR LF, as the source's own breaks), Backspace over a CR LF, paste with
// the pasted breaks made CR LF, undo; a read-only box takes none of it.
TEST(SourceView, TakesTypingAndPasting)
{
    const lumenra::testing::ClipboardLock clipboardLock;
    Box box(QStringLiteral("ab\r\ncd"));
    SourceView &v = box.view;
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_End);
    QTest::keyClicks(&v, QStringLiteral("XY"));
    QTest::keyClick(&v, Qt::Key_Return);
    EXPECT_EQ(v.text(), QStringLiteral("abXY\r\n\r\ncd"));
    QTest::keyClick(&v, Qt::Key_Backspace);
    EXPECT_EQ(v.text(), QStringLiteral("abXY\r\ncd"));
    QTest::keyClick(&v, Qt::Key_Down);
    QTest::keyClick(&v, Qt::Key_Home);
    QTest::keyClick(&v, Qt::Key_Backspace);
    EXPECT_EQ(v.text(), QStringLiteral("abXYcd"));
    QApplication::clipboard()->setText(QStringLiteral("1\n2\r3"));
    QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("abXY1\r\n2\r\n3cd"));
    ExpectIndex(v);
    QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("abXYcd"));
    QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("ab\r\ncd"));

    v.setReadOnly(true);
    QTest::keyClicks(&v, QStringLiteral("no"));
    QTest::keyClick(&v, Qt::Key_Backspace);
    QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("ab\r\ncd"));
}

// Each key on its own, from a given selection: where the selection goes, what the text
// becomes, whether the box takes the key, and that every key is reported.
TEST(SourceView, KeysMoveEditAndAreReported)
{
    const lumenra::testing::ClipboardLock clipboardLock;
    // Lines 0 ... 7 (CR LF), 9 ... 15 (LF), 16 ... 19; the first two start alike, so a
    // move up or down keeps the column.
    const QString text = QStringLiteral("ab cd_1\r\nab, zz\nend");
    const QKeyCombination redo = QKeySequence(QKeySequence::Redo)[0];
    struct Row {
        const char *what;
        qsizetype anchor, cursor;
        QKeyCombination key;
        QString typed;
        const char *wantText;  // nullptr: unchanged
        qsizetype wantAnchor, wantCursor;
        bool taken = true;
        bool readOnly = false;
        const char *clipboard = nullptr;  // what the key put on the clipboard, if anything
        std::function<void(SourceView &)> before = {};
    };
    const Row rows[] = {
        {"Ctrl+Left to the word's start", 6, 6, Qt::ControlModifier | Qt::Key_Left, {}, nullptr, 3, 3},
        {"Ctrl+Left over a blank and a word", 3, 3, Qt::ControlModifier | Qt::Key_Left, {}, nullptr, 0, 0},
        {"Ctrl+Right over a word and a blank", 0, 0, Qt::ControlModifier | Qt::Key_Right, {}, nullptr, 3, 3},
        {"Ctrl+Right over a word and the CR LF", 3, 3, Qt::ControlModifier | Qt::Key_Right, {}, nullptr, 9, 9},
        {"Ctrl+Shift+Right extends", 0, 0, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Right, {}, nullptr, 0,
         3},
        {"Left ends a selection at its start", 5, 1, Qt::Key_Left, {}, nullptr, 1, 1},
        {"Right ends a selection at its end", 5, 1, Qt::Key_Right, {}, nullptr, 5, 5},
        {"Shift+Left shortens a selection", 1, 5, Qt::ShiftModifier | Qt::Key_Left, {}, nullptr, 1, 4},
        {"Left over a CR LF in one step", 9, 9, Qt::Key_Left, {}, nullptr, 7, 7},
        {"Up keeps the column", 11, 11, Qt::Key_Up, {}, nullptr, 2, 2},
        {"Shift+Down keeps the column", 2, 2, Qt::ShiftModifier | Qt::Key_Down, {}, nullptr, 2, 11},
        {"Up on the first line to the start", 5, 5, Qt::Key_Up, {}, nullptr, 0, 0},
        {"Down on the last line to the end", 17, 17, Qt::Key_Down, {}, nullptr, 19, 19},
        {"PageDown past the last line", 0, 0, Qt::Key_PageDown, {}, nullptr, 19, 19},
        {"Shift+PageUp past the first line", 18, 18, Qt::ShiftModifier | Qt::Key_PageUp, {}, nullptr, 18, 0},
        {"Home", 12, 12, Qt::Key_Home, {}, nullptr, 9, 9},
        {"End before the LF", 10, 10, Qt::Key_End, {}, nullptr, 15, 15},
        {"Ctrl+Home", 12, 12, Qt::ControlModifier | Qt::Key_Home, {}, nullptr, 0, 0},
        {"Delete takes a CR LF whole", 7, 7, Qt::Key_Delete, {}, "ab cd_1ab, zz\nend", 7, 7},
        {"Delete takes the selection", 1, 4, Qt::Key_Delete, {}, "ad_1\r\nab, zz\nend", 1, 1},
        {"Backspace takes the selection", 4, 1, Qt::Key_Backspace, {}, "ad_1\r\nab, zz\nend", 1, 1},
        {"keypad Enter types a CR LF", 2, 2, Qt::KeypadModifier | Qt::Key_Enter, QStringLiteral("\r"),
         "ab\r\n cd_1\r\nab, zz\nend", 4, 4},
        {"Tab is typed", 2, 2, Qt::Key_Tab, QStringLiteral("\t"), "ab\t cd_1\r\nab, zz\nend", 3, 3},
        {"typing replaces the selection", 0, 2, Qt::Key_Q, QStringLiteral("q"), "q cd_1\r\nab, zz\nend", 1, 1},
        {"Ctrl+X cuts", 0, 2, Qt::ControlModifier | Qt::Key_X, {}, " cd_1\r\nab, zz\nend", 0, 0, true, false, "ab"},
        {"Redo puts back what Undo took", 0, 0, redo, {}, "Qab cd_1\r\nab, zz\nend", 1, 1, true, false, nullptr,
         [](SourceView &v) {
             v.insertText(QStringLiteral("Q"));
             v.undo();
         }},
        {"a key the box does not use is passed on", 3, 3, Qt::Key_F5, {}, nullptr, 3, 3, false},
        {"Ctrl with a letter is no typing", 3, 3, Qt::ControlModifier | Qt::Key_K, QStringLiteral("\x0b"), nullptr, 3,
         3, false},
        {"read-only: moves still move", 0, 0, Qt::ControlModifier | Qt::Key_Right, {}, nullptr, 3, 3, true, true},
        {"read-only: Delete is taken and does nothing", 1, 4, Qt::Key_Delete, {}, nullptr, 1, 4, true, true},
        {"read-only: Enter is taken and does nothing", 2, 2, Qt::Key_Return, QStringLiteral("\r"), nullptr, 2, 2, true,
         true},
        {"read-only: typing is passed on", 2, 2, Qt::Key_Q, QStringLiteral("q"), nullptr, 2, 2, false, true},
        {"read-only: Ctrl+X copies only", 0, 2, Qt::ControlModifier | Qt::Key_X, {}, nullptr, 0, 2, true, true, nullptr},
    };
    Box box(text);
    SourceView &v = box.view;
    v.setFocus();
    const QSignalSpy pressed(&v, &SourceView::keyPressed);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        v.setReadOnly(false);
        v.setText(text);
        if (row.before)
            row.before(v);
        v.setReadOnly(row.readOnly);
        v.setSelection(row.anchor, row.cursor);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const int reported = static_cast<int>(pressed.count());
        QKeyEvent key(QEvent::KeyPress, row.key.key(), row.key.keyboardModifiers(), row.typed);
        QApplication::sendEvent(&v, &key);
        EXPECT_EQ(key.isAccepted(), row.taken);
        EXPECT_EQ(v.text(), row.wantText ? QString::fromUtf8(row.wantText) : text);
        EXPECT_EQ(v.anchor(), row.wantAnchor);
        EXPECT_EQ(v.position(), row.wantCursor);
        EXPECT_EQ(QApplication::clipboard()->text(),
                  row.clipboard ? QString::fromUtf8(row.clipboard) : QStringLiteral("before"));
        ASSERT_EQ(pressed.count(), reported + 1);
        EXPECT_EQ(pressed.last().at(0).toInt(), row.key.key());
    }
}

// Home and End keep to the visual line of a wrapped line: End stops before the blank the
// line wraps after, so the cursor stays on the line.
TEST(SourceView, HomeAndEndKeepToTheVisualLine)
{
    const QString text = QStringLiteral("sh600000 浦发银行 ").repeated(30);
    Box box(text);
    SourceView &v = box.view;
    v.setFocus();
    const qreal firstTop = v.rectAt(0).top();
    ASSERT_GT(v.rectAt(text.size()).top(), firstTop);  // the line wraps
    QTest::keyClick(&v, Qt::Key_End);
    const qsizetype end = v.position();
    EXPECT_EQ(v.rectAt(end).top(), firstTop);
    EXPECT_EQ(text.at(end), u' ');
    EXPECT_GT(v.rectAt(end + 1).top(), firstTop);
    // On the second visual line Home goes to its start, just past that blank.
    v.setCursorPosition(end + 3);
    QTest::keyClick(&v, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(v.position(), end + 1);
    EXPECT_EQ(v.anchor(), end + 3);
}

// Up and Down keep the column the vertical moves began at, until the cursor moves any other
// way (sideways, to a line's edge, by the mouse): then they start from its new column.
TEST(SourceView, UpAndDownStartFromWhereTheCursorWentSideways)
{
    const QString line = QStringLiteral("abcdefgh");
    Box box(QStringList(4, line).join(QStringLiteral("\r\n")));
    SourceView &v = box.view;
    v.setFocus();
    const qsizetype stride = line.size() + 2;
    struct Row {
        const char *what;
        std::function<void()> sideways;
        qsizetype column;  // on the next line, after Down
    };
    const Row rows[] = {
        {"Right twice", [&] { QTest::keyClick(&v, Qt::Key_Right); QTest::keyClick(&v, Qt::Key_Right); }, 3},
        {"Left", [&] { QTest::keyClick(&v, Qt::Key_Left); }, 0},
        {"End", [&] { QTest::keyClick(&v, Qt::Key_End); }, 8},
        {"Home", [&] { QTest::keyClick(&v, Qt::Key_Home); }, 0},
        {"a click",
         [&] {
             const QRectF at = v.rectAt(v.position() + 5);  // just right of that place
             QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPointF(at.left() + 1, at.center().y()).toPoint());
         },
         6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        v.setCursorPosition(1);
        QTest::keyClick(&v, Qt::Key_Down);
        ASSERT_EQ(v.position(), stride + 1);
        row.sideways();
        QTest::keyClick(&v, Qt::Key_Down);
        EXPECT_EQ(v.position(), 2 * stride + row.column);
    }
}

// The right-click menu of a text box: what can be done is enabled, and Copy copies the
// exact selection.
TEST(SourceView, TheContextMenuActsOnTheSelection)
{
    const lumenra::testing::ClipboardLock clipboardLock;
    Box box(QStringLiteral("ab\r\ncd"));
    SourceView &v = box.view;
    v.setSelection(1, 5);
    QStringList enabled;
    QApplication::clipboard()->clear();
    QTimer::singleShot(0, &v, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction *copy = nullptr;
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator() && a->isEnabled())
                enabled.append(a->text().section(u'\t', 0, 0).remove(u'&'));
            if (a->text().startsWith(QStringLiteral("&Copy")))
                copy = a;
        }
        ASSERT_NE(copy, nullptr);
        copy->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), v.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(v.viewport(), &event);
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Delete"),
                                    QStringLiteral("Select All")}));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b\r\nc"));
}

// Scrolling: to a line, to a selection far below, by page, by the wheel, by the bar; the
// end of the text can be brought up to the bottom of the box and no further.
TEST(SourceView, ScrollsToLinesAndSelections)
{
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("line %1|600000|2019-09-09\r\n").arg(i);
    Box box(text);
    SourceView &v = box.view;
    const int shown = v.viewport()->height() / v.fontMetrics().lineSpacing();
    v.scrollToLine(500);
    EXPECT_EQ(v.firstVisibleLine(), 500);
    EXPECT_EQ(v.verticalScrollBar()->value(), 500);

    const qsizetype far = text.indexOf(QStringLiteral("line 900|"));
    v.setSelection(far, far + 8);
    EXPECT_LE(v.firstVisibleLine(), 900);
    EXPECT_GT(v.firstVisibleLine() + shown, 900);
    v.setCursorPosition(0);
    EXPECT_EQ(v.firstVisibleLine(), 0);

    v.setFocus();
    QTest::keyClick(&v, Qt::Key_PageDown);
    EXPECT_GT(v.lineAt(v.position()), shown / 2);
    EXPECT_GT(v.firstVisibleLine(), 0);

    v.scrollToLine(10);
    QWheelEvent wheel(QPointF(10, 10), v.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &wheel);
    EXPECT_EQ(v.firstVisibleLine(), 10 + QApplication::wheelScrollLines());

    v.verticalScrollBar()->setValue(v.verticalScrollBar()->maximum());
    // The last line (empty, after the last CR LF) is in view at the bottom.
    const QRectF end = v.rectAt(text.size());
    EXPECT_LE(end.bottom(), v.viewport()->height());
    EXPECT_GT(end.bottom(), v.viewport()->height() - 2 * v.fontMetrics().lineSpacing());
    v.scrollToLine(v.lineCount() - 1);
    EXPECT_EQ(v.firstVisibleLine(), v.verticalScrollBar()->maximum());
}

// Bringing a line just below the box into view while the rows in view are laid out anew
// and the store of laid-out rows fills up on the way: the line ends up at the bottom, with
// no use of its own layout after the store was started afresh.
TEST(SourceView, BringsALineIntoViewWhileTheLaidOutRowsAreRenewed)
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("%1|600000\r\n").arg(i);
    Box box{QString()};
    SourceView &v = box.view;
    v.setText(text);  // shown already: what is laid out from here on is counted and kept
    const qint64 full = static_cast<qint64>(SourceView::kLayoutCache);
    const int top = 1000;
    const int fits = static_cast<int>(v.viewport()->height() / QFontMetricsF(v.font()).height());
    const int target = top + fits + 1;  // below the last line that fits
    // The target's row laid out, then fresh rows far from it until the store is full, each
    // laid out once (rectAt lays out the rows from the top down to its offset).
    v.scrollToLine(target);
    v.rectAt(v.lineStart(target));
    int next = 2000;
    while (v.laidOutPieces() < full) {
        v.scrollToLine(next);
        const int more = static_cast<int>(std::min<qint64>(full - v.laidOutPieces(), 200));
        if (more <= 0)
            break;
        v.rectAt(v.lineStart(next + more - 1));
        next += more;
    }
    ASSERT_EQ(v.laidOutPieces(), full);
    v.scrollToLine(top);
    ASSERT_EQ(v.laidOutPieces(), full);  // the rows at the top are not laid out yet
    v.setCursorPosition(v.lineStart(target));
    EXPECT_GT(v.laidOutPieces(), full);
    const QRectF at = v.rectAt(v.position());
    EXPECT_LE(at.bottom(), v.viewport()->height());
    EXPECT_GT(at.bottom(), v.viewport()->height() - 2 * QFontMetricsF(v.font()).height());
    EXPECT_GT(v.firstVisibleLine(), top);
}

// A 20 MB text, in lines or as a single line, is shown without laying out more than what
// is in view: the box paints, scrolls to its end, selects all and copies it exactly.
TEST(SourceView, ALongTextIsLaidOutOnlyWhereItIsInView)
{
    const lumenra::testing::ClipboardLock clipboardLock;
    struct Row {
        const char *what;
        QString text;
    };
    const Row rows[] = {
        {"200,000 lines", QStringLiteral("sh600000|浦发银行|2019-09-09|10.5|0|"
                                         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n")
                              .repeated(200000)},
        {"one line", QStringLiteral("<td>600000</td><td>浦发银行</td>").repeated(400000)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_GE(row.text.size(), 10'000'000);
        Box box(row.text);
        SourceView &v = box.view;
        EXPECT_EQ(v.text().constData(), row.text.constData());
        v.repaint();
        const qint64 afterPaint = v.laidOutPieces();
        EXPECT_GT(afterPaint, 0);
        EXPECT_LT(afterPaint, 64);
        v.setFocus();
        QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
        v.repaint();
        EXPECT_EQ(v.position(), row.text.size());
        EXPECT_EQ(v.lineAt(v.position()), v.lineCount() - 1);
        EXPECT_LT(v.laidOutPieces(), 128);
        QTest::keyClick(&v, Qt::Key_A, Qt::ControlModifier);
        v.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), row.text);
        QApplication::clipboard()->clear();
    }
}

}  // namespace
