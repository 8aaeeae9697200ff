// The source view's editing: replacing text with the line starts kept up to date, undo
// and redo, the clipboard, the right-click menu and the input method.
#include "app/widgets/sourceview.h"

#include "app/widgets/sourceviewcommon.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>

#include <algorithm>

namespace lumenra::app {

using sourceviewcommon::IsBreak;

namespace {

// The text with each CR LF, lone CR and lone LF as CR LF: what typing a line break gives.
QString WithCrLf(const QString &text)
{
    // Text without any break is returned as it is, so most short pastes skip the copying below.
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString out;
    // The spare sixteenth only guesses at the growth, one character for each lone break. Text with
    // more of them still fits, since the string grows as needed.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!IsBreak(c)) {
            out += c;
            continue;
        }
        out += QStringLiteral("\r\n");
        // A CR LF pair is one break, so its LF is skipped here. "a\r\nb\n" gives "a\r\nb\r\n";
        // without the skip the first break would come out twice.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    return out;
}

}  // namespace

QString SourceView::selectedText() const { return text_.mid(selectionStart(), selectionEnd() - selectionStart()); }

void SourceView::copy() const
{
    // With nothing selected the clipboard keeps what it holds.
    if (selectionStart() < selectionEnd())
        QGuiApplication::clipboard()->setText(selectedText());
}

void SourceView::cut()
{
    if (readOnly_ || selectionStart() == selectionEnd())
        return;
    // The copy has to come first, as insertText removes the selection it reads.
    copy();
    insertText(QString());
}

void SourceView::paste()
{
    if (readOnly_)
        return;
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!pasted.isEmpty())
        insertText(WithCrLf(pasted));
}

void SourceView::selectAll()
{
    // The cursor goes to the end of the text, but the view stays where it is scrolled.
    anchor_ = 0;
    cursor_ = text_.size();
    viewport()->update();
}

void SourceView::insertText(const QString &text)
{
    // Replaces the selection, or inserts at the cursor when there is none; an empty text deletes.
    // readOnly_ is not tested here, so callers must do it.
    const qsizetype from = selectionStart(), to = selectionEnd();
    // Going on would record an undo step that changes nothing and throw away the redo steps.
    if (from == to && text.isEmpty())
        return;
    // anchor_ and cursor_ must still be the old ones here, because replace saves them for undo.
    replace(from, to, text, true);
    // Replacing 5 to 8 with "xy" leaves the cursor at 7, with no selection.
    anchor_ = cursor_ = snap(from + text.size());
    // The next move up or down takes its x from the new cursor place.
    preferredX_ = -1;
    ensureVisible(cursor_);
    restartBlink();
    emit textEdited();
}

void SourceView::replace(qsizetype from, qsizetype to, const QString &with, bool recordUndo)
{
    if (recordUndo) {
        // Single characters typed one after another share an undo step. Typing "abc" at 10 records
        // "a" at 10; "b" arrives at 11, which is 10 + 1, and joins it, as "c" does at 12. A break,
        // a replaced selection or a move of the cursor elsewhere starts a new step.
        const bool typing = with.size() == 1 && from == to && !IsBreak(with.at(0));
        Edit *last = undo_.empty() ? nullptr : &undo_.back();
        if (typing && last && last->removed.isEmpty() && !last->inserted.isEmpty() &&
            last->at + last->inserted.size() == from && !IsBreak(last->inserted.back())) {
            last->inserted += with;
        } else {
            // The removed text is read here, before text_ changes below.
            undo_.push_back({from, text_.mid(from, to - from), with, anchor_, cursor_});
        }
        // Redo steps hold offsets into the text as it was before this edit, so they no longer
        // apply.
        redo_.clear();
    }
    // The lines from the one before the change (a CR before it may pair with an LF put in)
    // to the break just after it are found again; the later line starts move by the change.
    int first = lineAt(from);
    if (first > 0 && lineStart(first) == from)
        --first;
    // Negative when the text shrinks: three characters replaced by one give -2.
    const qsizetype delta = with.size() - (to - from);
    // A CR LF right after the change puts the next line start at to + 2. Starts from there on
    // follow breaks that lie wholly past the change.
    const qsizetype keepFrom = to + 2;  // old starts from here on stay, moved by delta
    text_.replace(from, to - from, with);
    LineStarts next;
    next.reset(text_.size());
    for (size_t i = 0; i <= static_cast<size_t>(first); ++i)
        next.push(lineStarts_[i]);
    // lineStarts_ is still the old table here, but the start of line first is at or before from,
    // so it is the same in both texts.
    indexLines(lineStart(first), keepFrom + delta, next);
    for (size_t i = lineStarts_.lowerBound(keepFrom); i < lineStarts_.size(); ++i)
        next.push(lineStarts_[i] + delta);
    lineStarts_ = std::move(next);
    // The order matters from here: the rows are made from the new line starts, and the cached
    // layouts, kept by row number, must go before updateScrollBar lays out rows again. Otherwise
    // it would measure the old text.
    rebuildRows();
    dropLayouts();
    updateScrollBar();
    viewport()->update();
}

void SourceView::undo()
{
    if (undo_.empty() || readOnly_)
        return;
    Edit e = std::move(undo_.back());
    undo_.pop_back();
    // The inserted text now stands at e.at and is swapped for the removed one. Recording is off,
    // since it would add a new undo step and empty redo_.
    replace(e.at, e.at + e.inserted.size(), e.removed, false);
    // The selection from before the edit comes back too, not just the text.
    anchor_ = e.anchorBefore;
    cursor_ = e.cursorBefore;
    redo_.push_back(std::move(e));
    ensureVisible(cursor_);
    emit textEdited();
}

void SourceView::redo()
{
    if (redo_.empty() || readOnly_)
        return;
    Edit e = std::move(redo_.back());
    redo_.pop_back();
    replace(e.at, e.at + e.removed.size(), e.inserted, false);
    // Unlike undo, this leaves no selection: the cursor goes after the text put back in.
    anchor_ = cursor_ = snap(e.at + e.inserted.size());
    undo_.push_back(std::move(e));
    ensureVisible(cursor_);
    emit textEdited();
}

void SourceView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu of a text box, in the texts (and translations) of Qt's own.
    const auto text = [](const char *source, QKeySequence::StandardKey key) {
        QString t = QCoreApplication::translate("QWidgetTextControl", source);
        // QMenu shows what follows a tab as the shortcut. It is only text here; the keys
        // themselves are handled in keyPressEvent.
        if (key != QKeySequence::UnknownKey)
            t += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        return t;
    };
    const bool selected = selectionStart() < selectionEnd();
    QMenu menu(this);
    QAction *a = menu.addAction(text("&Undo", QKeySequence::Undo), this, &SourceView::undo);
    a->setEnabled(!readOnly_ && !undo_.empty());
    a = menu.addAction(text("&Redo", QKeySequence::Redo), this, &SourceView::redo);
    a->setEnabled(!readOnly_ && !redo_.empty());
    menu.addSeparator();
    a = menu.addAction(text("Cu&t", QKeySequence::Cut), this, &SourceView::cut);
    a->setEnabled(!readOnly_ && selected);
    a = menu.addAction(text("&Copy", QKeySequence::Copy), this, &SourceView::copy);
    a->setEnabled(selected);
    a = menu.addAction(text("&Paste", QKeySequence::Paste), this, &SourceView::paste);
    a->setEnabled(!readOnly_ && !QGuiApplication::clipboard()->text().isEmpty());
    // insertText does not check for a read-only box, so the enabled state set next is what guards
    // this action.
    a = menu.addAction(text("Delete", QKeySequence::UnknownKey), this, [this] { insertText(QString()); });
    a->setEnabled(!readOnly_ && selected);
    menu.addSeparator();
    a = menu.addAction(text("Select All", QKeySequence::SelectAll), this, &SourceView::selectAll);
    a->setEnabled(!text_.isEmpty());
    // exec returns only once the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

void SourceView::inputMethodEvent(QInputMethodEvent *event)
{
    // An empty commit string must not reach insertText, which would delete the selection.
    if (!readOnly_ && !event->commitString().isEmpty())
        insertText(event->commitString());
    event->accept();
}

QVariant SourceView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const int line = lineAt(cursor_);
    const qsizetype start = lineStart(line);
    switch (query) {
    case Qt::ImEnabled:
        return !readOnly_;
    case Qt::ImCursorRectangle:
        // rectAt counts from the viewport's corner, while the input method expects the widget's
        // coordinates.
        return rectAt(cursor_).translated(viewport()->pos()).toRect();
    case Qt::ImCursorPosition:
        // Positions count from the start of the cursor's line, as the surrounding text does, and
        // share its limit of 1000 characters.
        return static_cast<int>(std::min<qsizetype>(cursor_ - start, 1000));
    case Qt::ImAnchorPosition:
        // An anchor on an earlier line would be negative and is given as 0.
        return static_cast<int>(std::clamp<qsizetype>(anchor_ - start, 0, 1000));
    case Qt::ImSurroundingText:
        return text_.mid(start, std::min<qsizetype>(lineContentEnd(line) - start, 1000));
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace lumenra::app
