// The source view's keys and mouse: the selection they make, moves by character, word,
// visual line and page, and the keys that edit.
#include "app/widgets/sourceview.h"

#include "app/widgets/sourceviewcommon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>

namespace lumenra::app {

using sourceviewcommon::IsBreak;

namespace {

bool WordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// The edit commands of the box by their standard keys, in the order they are matched.
struct KeyCommand {
    QKeySequence::StandardKey key;
    void (*run)(SourceView &view);
};

constexpr KeyCommand kKeyCommands[] = {
    {QKeySequence::Copy, [](SourceView &v) { v.copy(); }},
    {QKeySequence::SelectAll, [](SourceView &v) { v.selectAll(); }},
    {QKeySequence::Cut, [](SourceView &v) { v.cut(); }},
    {QKeySequence::Paste, [](SourceView &v) { v.paste(); }},
    {QKeySequence::Undo, [](SourceView &v) { v.undo(); }},
    {QKeySequence::Redo, [](SourceView &v) { v.redo(); }},
};

const KeyCommand *CommandFor(const QKeyEvent *key)
{
    for (const KeyCommand &command : kKeyCommands)
        if (key->matches(command.key))
            return &command;
    return nullptr;
}

}  // namespace

// The position lines visual lines above (negative) or below, at the preferred x.
qsizetype SourceView::verticalMove(qsizetype offset, int lines) const
{
    qint64 index = rowAt(offset);
    QTextLayout *l = layout(index);
    Row r = row(index);
    int pos = static_cast<int>(offset - r.start);
    QTextLine line = l->lineForTextPosition(pos);
    int visual = line.isValid() ? line.lineNumber() : 0;
    const qreal x = preferredX_ >= 0 ? preferredX_ : (line.isValid() ? line.cursorToX(pos) : 0);
    while (lines != 0) {
        if (lines < 0) {
            if (visual > 0) {
                --visual;
            } else if (index > 0) {
                --index;
                l = layout(index);
                visual = l->lineCount() - 1;
            } else {
                return 0;
            }
            ++lines;
        } else {
            if (visual + 1 < l->lineCount()) {
                ++visual;
            } else if (index + 1 < rowCount()) {
                ++index;
                l = layout(index);
                visual = 0;
            } else {
                return text_.size();
            }
            --lines;
        }
    }
    r = row(index);
    if (l->lineCount() == 0)
        return r.start;
    return snap(r.start + l->lineAt(visual).xToCursor(x));
}

void SourceView::setSelection(qsizetype anchor, qsizetype position)
{
    anchor_ = snap(anchor);
    cursor_ = snap(position);
    preferredX_ = -1;
    ensureVisible(cursor_);
    restartBlink();
}

void SourceView::moveTo(qsizetype offset, bool extend)
{
    cursor_ = snap(offset);
    if (!extend)
        anchor_ = cursor_;
    ensureVisible(cursor_);
    restartBlink();
}

bool SourceView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The keys the box acts on are its own, not the window's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (CommandFor(key) || (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                                !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && !readOnly_) {
        // Tab is typed, as into a text box; it does not move the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void SourceView::keyPressEvent(QKeyEvent *event)
{
    if (commandKey(event) || moveKey(event) || editKey(event))
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
    emit keyPressed(event->key(), event->modifiers());
}

// The edit commands by their standard keys (which come before the keys taken alone:
// Shift+Delete cuts, Ctrl+Insert copies).
bool SourceView::commandKey(QKeyEvent *event)
{
    const KeyCommand *command = CommandFor(event);
    if (!command)
        return false;
    command->run(*this);
    return true;
}

bool SourceView::moveKey(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        moveTo(ctrl                           ? wordStartBefore(cursor_)
               : !shift && anchor_ != cursor_ ? selectionStart()
                                              : previousPosition(cursor_),
               shift);
        return true;
    case Qt::Key_Right:
        moveTo(ctrl                           ? wordEndAfter(cursor_)
               : !shift && anchor_ != cursor_ ? selectionEnd()
                                              : nextPosition(cursor_),
               shift);
        return true;
    case Qt::Key_Up:
        moveVertically(-1, shift);
        return true;
    case Qt::Key_Down:
        moveVertically(1, shift);
        return true;
    // A page: the view and the cursor move together.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int lines = event->key() == Qt::Key_PageUp ? -pageLines() : pageLines();
        scrollLines(lines);
        moveVertically(lines, shift);
        return true;
    }
    case Qt::Key_Home:
        moveTo(ctrl ? 0 : visualLineEdge(false), shift);
        return true;
    case Qt::Key_End:
        moveTo(ctrl ? text_.size() : visualLineEdge(true), shift);
        return true;
    default:
        return false;
    }
}

// Backspace, Delete, Enter and typing; a read-only box takes the keys and does nothing.
bool SourceView::editKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (readOnly_)
            return true;
        if (anchor_ == cursor_)
            anchor_ = event->key() == Qt::Key_Backspace ? previousPosition(cursor_) : nextPosition(cursor_);
        insertText(QString());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!readOnly_)
            insertText(QStringLiteral("\r\n"));
        return true;
    default: {
        const QString typed = event->text();
        if (readOnly_ || typed.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) ||
            !(typed.at(0).isPrint() || typed.at(0) == u'\t'))
            return false;
        insertText(typed);
        return true;
    }
    }
}

// The visual lines a page key moves: those the box shows, less one.
int SourceView::pageLines() const { return std::max(1, static_cast<int>(viewport()->height() / lineHeight()) - 1); }

// Up or down by visual lines, at the x the cursor had when the vertical moves began.
void SourceView::moveVertically(int lines, bool extend)
{
    if (preferredX_ < 0) {
        const qint64 index = rowAt(cursor_);
        const int pos = static_cast<int>(cursor_ - row(index).start);
        const QTextLine line = layout(index)->lineForTextPosition(pos);
        preferredX_ = line.isValid() ? line.cursorToX(pos) : 0;
    }
    const qreal keep = preferredX_;
    moveTo(verticalMove(cursor_, lines), extend);
    preferredX_ = keep;
}

// The start or end of the visual line that holds the cursor.
qsizetype SourceView::visualLineEdge(bool end) const
{
    const qint64 index = rowAt(cursor_);
    const Row r = row(index);
    const QTextLine line = layout(index)->lineForTextPosition(static_cast<int>(cursor_ - r.start));
    if (!line.isValid())
        return cursor_;
    qsizetype at = r.start + line.textStart() + (end ? line.textLength() : 0);
    // Past a wrapped line's trailing blank is the next line's start: stay before it.
    if (end && line.lineNumber() + 1 < layout(index)->lineCount() && at > r.start + line.textStart())
        --at;
    return at;
}

// Back over the non-word characters before offset and the word before them.
qsizetype SourceView::wordStartBefore(qsizetype offset) const
{
    while (offset > 0 && !WordChar(text_.at(offset - 1)))
        --offset;
    while (offset > 0 && WordChar(text_.at(offset - 1)))
        --offset;
    return offset;
}

// On over the word at offset and the non-word characters after it.
qsizetype SourceView::wordEndAfter(qsizetype offset) const
{
    while (offset < text_.size() && WordChar(text_.at(offset)))
        ++offset;
    while (offset < text_.size() && !WordChar(text_.at(offset)))
        ++offset;
    return offset;
}

void SourceView::keyReleaseEvent(QKeyEvent *event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    emit keyReleased(event->key(), event->modifiers());
}

void SourceView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    moveTo(offsetAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void SourceView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return;
    const QPoint at = event->position().toPoint();
    // Dragging past the top or bottom scrolls a line at a time.
    if (at.y() < 0)
        moveTo(verticalMove(cursor_, -1), true);
    else if (at.y() >= viewport()->height())
        moveTo(verticalMove(cursor_, 1), true);
    else
        moveTo(offsetAt(at), true);
}

void SourceView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        if (anchor_ != cursor_)
            if (QClipboard *clip = QGuiApplication::clipboard(); clip->supportsSelection())
                clip->setText(selectedText(), QClipboard::Selection);
    }
    event->accept();
    emit mouseReleased();
}

void SourceView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The word under the mouse, or the one character there.
        const qsizetype at = offsetAt(event->position().toPoint());
        qsizetype from = at, to = at;
        if (at < text_.size() && WordChar(text_.at(at))) {
            while (from > 0 && WordChar(text_.at(from - 1)))
                --from;
            while (to < text_.size() && WordChar(text_.at(to)))
                ++to;
        } else if (at < text_.size() && !IsBreak(text_.at(at))) {
            to = nextPosition(at);
        }
        anchor_ = from;
        cursor_ = to;
        dragging_ = false;
        viewport()->update();
    }
    emit doubleClicked();
}

}  // namespace lumenra::app
