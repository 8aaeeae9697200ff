// The source view's layout and scrolling: only the rows in view are laid out (and kept for
// the next paint), the scroll bar counts visual lines as a QPlainTextEdit's does, and the
// view scrolls by lines, by the wheel and to keep the cursor in view.
#include "app/widgets/sourceview.h"

#include "app/widgets/sourceviewcommon.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextLine>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace lumenra::app {

using sourceviewcommon::kMargin;

namespace {

// The default tab stop distance of a QTextDocument.
constexpr qreal kTabStop = 80;

}  // namespace

qreal SourceView::textWidth() const { return std::max<qreal>(1, viewport()->width() - 2 * kMargin); }

qreal SourceView::lineHeight() const { return std::max<qreal>(1, QFontMetricsF(font()).height()); }

QTextLayout *SourceView::layout(qint64 rowIndex) const
{
    if (const auto it = layouts_.find(rowIndex); it != layouts_.end())
        return it->second.get();
    if (layouts_.size() >= kLayoutCache)
        layouts_.clear();
    const Row r = row(rowIndex);
    auto l = std::make_unique<QTextLayout>(text_.mid(r.start, r.end - r.start), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(kTabStop);
    l->setTextOption(option);
    l->setCacheEnabled(true);
    const qreal width = textWidth();
    qreal y = 0;
    l->beginLayout();
    for (QTextLine line = l->createLine(); line.isValid(); line = l->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    l->endLayout();
    ++laidOut_;
    noteLines(rowIndex, l->lineCount());
    QTextLayout *raw = l.get();
    layouts_.emplace(rowIndex, std::move(l));
    return raw;
}

void SourceView::dropLayouts()
{
    layouts_.clear();
    wrapped_.clear();
}

// The scroll bar counts visual lines: one for each row not yet laid out, as a
// QPlainTextEdit counts its blocks, and the lines of each laid-out row. The lines beyond
// the first of each row are kept in a Fenwick tree over the rows, made when a row first
// wraps.
void SourceView::noteLines(qint64 rowIndex, int lines) const
{
    const qint64 extra = std::max(0, lines - 1);
    if (wrapped_.empty()) {
        if (extra == 0)
            return;
        wrapped_.assign(static_cast<size_t>(rowCount()) + 1, 0);
    }
    const qint64 now = extraBefore(rowIndex + 1) - extraBefore(rowIndex);
    if (now == extra)
        return;
    for (size_t i = static_cast<size_t>(rowIndex) + 1; i < wrapped_.size(); i += i & (~i + 1))
        wrapped_[i] += extra - now;
    barDirty_ = true;
}

qint64 SourceView::extraBefore(qint64 rowIndex) const
{
    qint64 sum = 0;
    if (wrapped_.empty())
        return 0;
    for (size_t i = static_cast<size_t>(std::min<qint64>(rowIndex, rowCount())); i > 0; i -= i & (~i + 1))
        sum += wrapped_[i];
    return sum;
}

qint64 SourceView::valueOf(Place p) const { return p.row + extraBefore(p.row) + p.subLine; }

SourceView::Place SourceView::placeAt(qint64 value) const
{
    const qint64 rows = rowCount();
    if (wrapped_.empty())
        return {std::clamp<qint64>(value, 0, rows - 1), 0};
    // The last row whose lines before it are at most value.
    size_t pos = 0;
    qint64 before = 0;
    size_t step = 1;
    while (step * 2 < wrapped_.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = pos + step;
        if (next < wrapped_.size() && before + wrapped_[next] + static_cast<qint64>(step) <= value) {
            pos = next;
            before += wrapped_[next] + static_cast<qint64>(step);
        }
    }
    const qint64 r = std::min<qint64>(static_cast<qint64>(pos), rows - 1);
    return {r, static_cast<int>(std::max<qint64>(0, value - valueOf({r, 0})))};
}

void SourceView::syncBar()
{
    if (barDirty_) {
        updateScrollBar();
        return;
    }
    syncingBar_ = true;
    verticalScrollBar()->setValue(static_cast<int>(std::min<qint64>(valueOf(top_), std::numeric_limits<int>::max())));
    syncingBar_ = false;
}

int SourceView::firstVisibleLine() const { return row(top_.row).line; }

void SourceView::scrollToLine(int line)
{
    line = std::clamp(line, 0, lineCount() - 1);
    top_ = {firstRowOf(line), 0};
    updateScrollBar();
    viewport()->update();
}

void SourceView::updateScrollBar()
{
    // The last rows that fit in the box set how far it scrolls, and their lines the
    // length of the slider, as in a QPlainTextEdit.
    const qreal height = viewport()->height() - 2 * kMargin - 1;
    const qint64 rows = rowCount();
    qreal used = 0;
    qint64 first = rows;
    int fromBottom = 0;
    while (first > 0) {
        QTextLayout *l = layout(first - 1);
        const qreal h = l->boundingRect().height();
        if (used + h > height) {
            for (int i = 0; i < l->lineCount(); ++i)
                if (l->lineAt(i).naturalTextRect().top() >= used + h - height) {
                    fromBottom += l->lineCount() - i;
                    break;
                }
            break;
        }
        used += h;
        fromBottom += l->lineCount();
        --first;
    }
    const qint64 most = std::clamp<qint64>(rows + extraBefore(rows) - fromBottom, 0, std::numeric_limits<int>::max());
    if (valueOf(top_) > most)
        top_ = placeAt(most);
    barDirty_ = false;
    syncingBar_ = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(most));
    bar->setPageStep(std::max(1, fromBottom));
    bar->setValue(static_cast<int>(valueOf(top_)));
    syncingBar_ = false;
}

void SourceView::scrollContentsBy(int, int)
{
    if (syncingBar_)
        return;
    top_ = placeAt(verticalScrollBar()->value());
    top_.subLine = std::min(top_.subLine, std::max(0, layout(top_.row)->lineCount() - 1));
    viewport()->update();
}

void SourceView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    dropLayouts();
    updateScrollBar();
}

void SourceView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        dropLayouts();
        updateScrollBar();
    }
}

void SourceView::ensureVisible(qsizetype offset)
{
    const Place target = placeOf(offset);
    if (target.row < top_.row || (target.row == top_.row && target.subLine < top_.subLine))
        top_ = target;
    else if (!shownWhole(target))
        top_ = topShowingLast(target);  // it becomes the last line
    syncBar();
    viewport()->update();
}

// The row and the visual line within it that hold offset.
SourceView::Place SourceView::placeOf(qsizetype offset) const
{
    const qint64 index = rowAt(offset);
    const int pos = static_cast<int>(offset - row(index).start);
    const QTextLine line = layout(index)->lineForTextPosition(pos);
    return {index, line.isValid() ? line.lineNumber() : 0};
}

// Whether the visual line at target, at or below the top, is in the box down to its bottom.
bool SourceView::shownWhole(Place target) const
{
    const qreal height = viewport()->height() - (top_.row == 0 && top_.subLine == 0 ? kMargin : 0);
    const qreal lh = lineHeight();
    if (target.row - top_.row > static_cast<qint64>(height / lh) + 2)
        return false;
    qreal y = 0;
    Place p = top_;
    while (true) {
        QTextLayout *pl = layout(p.row);
        const int count = std::max(1, pl->lineCount());
        const qreal h = pl->lineCount() > 0 ? pl->lineAt(std::min(p.subLine, count - 1)).height() : lh;
        y += h;
        if (y > height)
            return false;
        if (p.row == target.row && p.subLine == target.subLine)
            return true;
        if (p.subLine + 1 < count)
            ++p.subLine;
        else
            p = {p.row + 1, 0};
        if (p.row >= rowCount())
            return false;
    }
}

// The top that shows the visual line at target as the last one: up from it until the box
// is full.
SourceView::Place SourceView::topShowingLast(Place target) const
{
    const qreal lh = lineHeight();
    // Looked up here, not kept from before: the rows laid out since may have emptied the
    // cache.
    QTextLayout *l = layout(target.row);
    Place p = target;
    qreal y = l->lineCount() > 0 ? l->lineAt(target.subLine).height() : lh;
    const qreal full = viewport()->height();
    while (true) {
        Place up = p;
        if (up.subLine > 0) {
            --up.subLine;
        } else if (up.row > 0) {
            --up.row;
            up.subLine = std::max(0, layout(up.row)->lineCount() - 1);
        } else {
            break;
        }
        QTextLayout *ul = layout(up.row);
        const qreal h = ul->lineCount() > 0 ? ul->lineAt(up.subLine).height() : lh;
        if (y + h > full)
            break;
        y += h;
        p = up;
    }
    return p;
}

void SourceView::wheelEvent(QWheelEvent *event)
{
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    // Whole visual lines, as many as the system asks for each notch.
    scrollLines(-notches * QApplication::wheelScrollLines());
    event->accept();
}

void SourceView::scrollLines(int lines)
{
    while (lines != 0) {
        if (lines > 0) {
            if (valueOf(top_) >= verticalScrollBar()->maximum())
                break;
            if (top_.subLine + 1 < layout(top_.row)->lineCount())
                ++top_.subLine;
            else
                top_ = {top_.row + 1, 0};
            --lines;
        } else {
            if (top_.subLine > 0)
                --top_.subLine;
            else if (top_.row > 0)
                top_ = {top_.row - 1, std::max(0, layout(top_.row - 1)->lineCount() - 1)};
            else
                break;
            ++lines;
        }
    }
    syncBar();
    viewport()->update();
}

}  // namespace lumenra::app
