// The source view's painting: the rows in view with the selection and the cursor, the
// places of offsets in the viewport and back, and the cursor's blink while the box has
// the focus.
#include "app/widgets/sourceview.h"

#include "app/widgets/sourceviewcommon.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>

namespace lumenra::app {

using sourceviewcommon::kMargin;

void SourceView::paintEvent(QPaintEvent *)
{
    // The text belongs to the viewport, the scroll area's inner widget, so the painter opens on
    // that and not on the box itself.
    QPainter p(viewport());
    const qreal bottom = viewport()->height();
    // The top margin scrolls away with the text: only a view at the very start has it. offsetAt
    // and rectAt begin the same way and must stay in step with this.
    qreal y = top_.row == 0 && top_.subLine == 0 ? kMargin : 0;
    const qsizetype selFrom = selectionStart(), selTo = selectionEnd();
    const QPalette &pal = palette();
    QTextCharFormat selected;
    selected.setBackground(pal.brush(QPalette::Highlight));
    selected.setForeground(pal.brush(QPalette::HighlightedText));
    const bool showCursor = cursorOn_ && hasFocus();
    p.setPen(pal.color(QPalette::Text));
    for (qint64 index = top_.row; index < rowCount() && y < bottom; ++index) {
        QTextLayout *l = layout(index);
        const Row r = row(index);
        qreal shift = 0;
        if (index == top_.row && top_.subLine > 0 && top_.subLine < l->lineCount())
            shift = l->lineAt(top_.subLine).y();
        const QPointF at(kMargin, y - shift);
        QList<QTextLayout::FormatRange> ranges;
        if (selFrom < selTo && selFrom <= r.end && selTo > r.start) {
            QTextLayout::FormatRange range;
            // Layout ranges count from the row's start. For a row from 10 to 20 and a selection
            // from 15 to 30, start is 5 and length is 21 - 10 - 5 = 6, one more than the row has
            // left.
            range.start = static_cast<int>(std::max(selFrom, r.start) - r.start);
            // A selection that goes on past the row shows over its end, as a text box does.
            range.length = static_cast<int>(std::min(selTo, r.end + 1) - r.start) - range.start;
            range.format = selected;
            if (range.length > 0)
                ranges.append(range);
        }
        l->draw(&p, at, ranges);
        // A long line may be split into several rows. The cursor at the end of a row that is not
        // the line's last is left to the next row, so that it is not drawn twice.
        const bool lastOfLine = r.end == lineContentEnd(r.line);
        if (showCursor && cursor_ >= r.start && (cursor_ < r.end || (cursor_ == r.end && lastOfLine)))
            l->drawCursor(&p, at, static_cast<int>(cursor_ - r.start), 1);
        // at.y() already has the shift taken off, so this is the row's bottom edge as seen: -32 +
        // 80 puts the next row at 48.
        y = at.y() + l->boundingRect().height();
    }
    // Rows laid out for this paint may have wrapped: the bar follows at once.
    if (barDirty_)
        updateScrollBar();
}

qsizetype SourceView::offsetAt(QPoint point) const
{
    qreal y = top_.row == 0 && top_.subLine == 0 ? kMargin : 0;
    // A point in the top margin or above the box gives the first row's start.
    if (point.y() < y)
        return row(top_.row).start;
    for (qint64 index = top_.row; index < rowCount(); ++index) {
        QTextLayout *l = layout(index);
        const Row r = row(index);
        qreal shift =
            index == top_.row && top_.subLine > 0 && top_.subLine < l->lineCount() ? l->lineAt(top_.subLine).y() : 0;
        const qreal top = y - shift;
        const qreal height = l->boundingRect().height();
        // The last row also takes points below the text, so a click there lands on its last line.
        if (point.y() < top + height || index + 1 == rowCount()) {
            const qreal local = point.y() - top;
            for (int i = 0; i < l->lineCount(); ++i) {
                const QTextLine line = l->lineAt(i);
                // The last line takes what is left over, so a row with lines always gives a place.
                if (local < line.y() + line.height() || i + 1 == l->lineCount())
                    return snap(r.start + line.xToCursor(point.x() - kMargin));
            }
            return r.start;
        }
        y = top + height;
    }
    return text_.size();
}

QRectF SourceView::rectAt(qsizetype offset) const
{
    // Only for an offset in view: the rows from the top down to it.
    qreal y = top_.row == 0 && top_.subLine == 0 ? kMargin : 0;
    const qint64 target = rowAt(offset);
    // The input method may ask about a cursor far out of view. The limit keeps that from laying
    // out every row on the way to it.
    const qint64 stop = top_.row + 256;
    for (qint64 index = top_.row; index < rowCount() && index <= target && index < stop; ++index) {
        QTextLayout *l = layout(index);
        const qreal shift =
            index == top_.row && top_.subLine > 0 && top_.subLine < l->lineCount() ? l->lineAt(top_.subLine).y() : 0;
        if (index == target) {
            const int pos = static_cast<int>(offset - row(index).start);
            const QTextLine line = l->lineForTextPosition(pos);
            if (!line.isValid())
                break;
            return QRectF(kMargin + line.cursorToX(pos), y - shift + line.y(), 1, line.height());
        }
        // Only the top row can have a shift; its hidden lines take up no room in the viewport.
        y += l->boundingRect().height() - shift;
    }
    return QRectF(kMargin, 0, 1, lineHeight());
}

void SourceView::restartBlink()
{
    // The flash time covers a full cycle, on and off, so the timer runs at half: 1000 ms gives a
    // change every 500. At zero or less the cursor stays on without blinking.
    const int flash = QApplication::cursorFlashTime();
    // Starting again in the on state keeps the cursor visible while it is being moved or typed
    // with.
    cursorOn_ = hasFocus() && !readOnly_;
    if (cursorOn_ && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    viewport()->update();
}

void SourceView::timerEvent(QTimerEvent *event)
{
    // Timers other than the blink belong to the base class.
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    cursorOn_ = !cursorOn_;
    viewport()->update();
}

void SourceView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Qt has set the focus by now, so hasFocus() is true in restartBlink.
    restartBlink();
    emit focusReceived();
}

void SourceView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A timer left running would keep switching cursorOn_ and repainting a box without the focus.
    blink_.stop();
    cursorOn_ = false;
    viewport()->update();
}

}  // namespace lumenra::app
