// The long-source text box: line starts found once, only the lines in view laid out.
#include "app/widgets/sourceview.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>
#include <limits>

namespace lumenra::app {

namespace {

// The margin around the text, as a QTextDocument's default.
constexpr qreal kMargin = 4;
// Laid-out rows kept for the next paint; more than a screenful of a tall box.
constexpr size_t kLayoutCache = 512;
// The default tab stop distance of a QTextDocument.
constexpr qreal kTabStop = 80;

bool IsBreak(QChar c) { return c == u'\n' || c == u'\r'; }

bool WordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// The text with each CR LF, lone CR and lone LF as CR LF: what typing a line break gives.
QString WithCrLf(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!IsBreak(c)) {
            out += c;
            continue;
        }
        out += QStringLiteral("\r\n");
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    return out;
}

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

SourceView::SourceView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    lineStarts_.push(0);
}

SourceView::~SourceView() = default;

void SourceView::setText(const QString &text)
{
    text_ = text;
    lineStarts_.reset(text_.size());
    lineStarts_.push(0);
    indexLines(0, std::numeric_limits<qsizetype>::max(), lineStarts_);
    rebuildRows();
    anchor_ = cursor_ = 0;
    preferredX_ = -1;
    top_ = {};
    undo_.clear();
    redo_.clear();
    laidOut_ = 0;
    dropLayouts();
    updateScrollBar();
    viewport()->update();
}

void SourceView::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    restartBlink();
}

// Appends the end of every line break found from offset from on that ends before limit
// (each the start of the next line). QStringView::indexOf scans for one character many at
// a time.
void SourceView::indexLines(qsizetype from, qsizetype limit, LineStarts &out) const
{
    const QStringView all(text_);
    const qsizetype size = all.size();
    qsizetype nextCr = all.indexOf(u'\r', from), nextLf = all.indexOf(u'\n', from);
    while (nextCr >= 0 || nextLf >= 0) {
        qsizetype at;
        if (nextCr < 0)
            at = nextLf;
        else if (nextLf < 0)
            at = nextCr;
        else
            at = std::min(nextCr, nextLf);
        const qsizetype end = (all[at] == u'\r' && at + 1 < size && all[at + 1] == u'\n') ? at + 2 : at + 1;
        if (end >= limit)
            break;
        out.push(end);
        if (nextCr >= 0 && nextCr < end)
            nextCr = all.indexOf(u'\r', end);
        if (nextLf >= 0 && nextLf < end)
            nextLf = all.indexOf(u'\n', end);
    }
}

void SourceView::rebuildRows()
{
    firstRow_.clear();
    const size_t lines = lineStarts_.size();
    bool longLine = false;
    for (size_t i = 0; i < lines && !longLine; ++i)
        longLine = lineContentEnd(static_cast<int>(i)) - lineStarts_[i] > kSegment;
    if (!longLine)
        return;
    firstRow_.resize(lines + 1);
    qint64 rows = 0;
    for (size_t i = 0; i < lines; ++i) {
        firstRow_[i] = rows;
        const qsizetype length = lineContentEnd(static_cast<int>(i)) - lineStarts_[i];
        rows += std::max<qint64>(1, (length + kSegment - 1) / kSegment);
    }
    firstRow_[lines] = rows;
}

qsizetype SourceView::lineContentEnd(int line) const
{
    const size_t l = static_cast<size_t>(line);
    const qsizetype start = lineStarts_[l];
    if (l + 1 >= lineStarts_.size())
        return text_.size();
    qsizetype end = lineStarts_[l + 1];
    if (end > start && text_.at(end - 1) == u'\n') {
        --end;
        if (end > start && text_.at(end - 1) == u'\r')
            --end;
    } else if (end > start && text_.at(end - 1) == u'\r') {
        --end;
    }
    return end;
}

int SourceView::lineAt(qsizetype offset) const
{
    const size_t above = lineStarts_.upperBound(offset);
    return above == 0 ? 0 : static_cast<int>(above - 1);
}

qint64 SourceView::rowCount() const
{
    return firstRow_.empty() ? static_cast<qint64>(lineStarts_.size()) : firstRow_.back();
}

qint64 SourceView::firstRowOf(int line) const
{
    return firstRow_.empty() ? line : firstRow_[static_cast<size_t>(line)];
}

SourceView::Row SourceView::row(qint64 index) const
{
    Row r;
    if (firstRow_.empty()) {
        r.line = static_cast<int>(index);
    } else {
        const auto it = std::upper_bound(firstRow_.begin(), firstRow_.end() - 1, index);
        r.line = static_cast<int>(it - firstRow_.begin() - 1);
    }
    const qsizetype lineStart = lineStarts_[static_cast<size_t>(r.line)];
    const qsizetype lineEnd = lineContentEnd(r.line);
    r.start = lineStart + (index - firstRowOf(r.line)) * kSegment;
    r.end = std::min(r.start + kSegment, lineEnd);
    return r;
}

qint64 SourceView::rowAt(qsizetype offset) const
{
    const int line = lineAt(offset);
    if (firstRow_.empty())
        return line;
    const qint64 rows = firstRow_[static_cast<size_t>(line) + 1] - firstRow_[static_cast<size_t>(line)];
    const qint64 piece = std::min<qint64>(rows - 1, (offset - lineStart(line)) / kSegment);
    return firstRowOf(line) + piece;
}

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

void SourceView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const qreal bottom = viewport()->height();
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
            range.start = static_cast<int>(std::max(selFrom, r.start) - r.start);
            // A selection that goes on past the row shows over its end, as a text box does.
            range.length = static_cast<int>(std::min(selTo, r.end + 1) - r.start) - range.start;
            range.format = selected;
            if (range.length > 0)
                ranges.append(range);
        }
        l->draw(&p, at, ranges);
        const bool lastOfLine = r.end == lineContentEnd(r.line);
        if (showCursor && cursor_ >= r.start && (cursor_ < r.end || (cursor_ == r.end && lastOfLine)))
            l->drawCursor(&p, at, static_cast<int>(cursor_ - r.start), 1);
        y = at.y() + l->boundingRect().height();
    }
    // Rows laid out for this paint may have wrapped: the bar follows at once.
    if (barDirty_)
        updateScrollBar();
}

qsizetype SourceView::offsetAt(QPoint point) const
{
    qreal y = top_.row == 0 && top_.subLine == 0 ? kMargin : 0;
    if (point.y() < y)
        return row(top_.row).start;
    for (qint64 index = top_.row; index < rowCount(); ++index) {
        QTextLayout *l = layout(index);
        const Row r = row(index);
        qreal shift =
            index == top_.row && top_.subLine > 0 && top_.subLine < l->lineCount() ? l->lineAt(top_.subLine).y() : 0;
        const qreal top = y - shift;
        const qreal height = l->boundingRect().height();
        if (point.y() < top + height || index + 1 == rowCount()) {
            const qreal local = point.y() - top;
            for (int i = 0; i < l->lineCount(); ++i) {
                const QTextLine line = l->lineAt(i);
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
        y += l->boundingRect().height() - shift;
    }
    return QRectF(kMargin, 0, 1, lineHeight());
}

qsizetype SourceView::snap(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    if (offset > 0 && offset < text_.size()) {
        const QChar before = text_.at(offset - 1), at = text_.at(offset);
        if ((before == u'\r' && at == u'\n') || (before.isHighSurrogate() && at.isLowSurrogate()))
            --offset;
    }
    return offset;
}

qsizetype SourceView::nextPosition(qsizetype offset) const
{
    if (offset >= text_.size())
        return text_.size();
    const QChar c = text_.at(offset);
    if ((c == u'\r' && offset + 1 < text_.size() && text_.at(offset + 1) == u'\n') ||
        (c.isHighSurrogate() && offset + 1 < text_.size() && text_.at(offset + 1).isLowSurrogate()))
        return offset + 2;
    return offset + 1;
}

qsizetype SourceView::previousPosition(qsizetype offset) const
{
    if (offset <= 0)
        return 0;
    return snap(offset - 1);
}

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

void SourceView::ensureVisible(qsizetype offset)
{
    const qint64 target = rowAt(offset);
    QTextLayout *l = layout(target);
    const int pos = static_cast<int>(offset - row(target).start);
    const QTextLine line = l->lineForTextPosition(pos);
    const int visual = line.isValid() ? line.lineNumber() : 0;
    if (target < top_.row || (target == top_.row && visual < top_.subLine)) {
        top_ = {target, visual};
    } else {
        // Below the top: is the line's bottom inside the box? If not, it becomes the last line.
        const qreal height = viewport()->height() - (top_.row == 0 && top_.subLine == 0 ? kMargin : 0);
        const qreal lh = lineHeight();
        bool inside = false;
        if (target - top_.row <= static_cast<qint64>(height / lh) + 2) {
            qreal y = 0;
            Place p = top_;
            while (true) {
                QTextLayout *pl = layout(p.row);
                const int count = std::max(1, pl->lineCount());
                const qreal h = pl->lineCount() > 0 ? pl->lineAt(std::min(p.subLine, count - 1)).height() : lh;
                y += h;
                if (y > height)
                    break;
                if (p.row == target && p.subLine == visual) {
                    inside = true;
                    break;
                }
                if (p.subLine + 1 < count)
                    ++p.subLine;
                else
                    p = {p.row + 1, 0};
                if (p.row >= rowCount())
                    break;
            }
        }
        if (!inside) {
            // Walk up from the line until the box is full.
            Place p{target, visual};
            qreal y = l->lineCount() > 0 ? l->lineAt(visual).height() : lh;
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
            top_ = p;
        }
    }
    syncBar();
    viewport()->update();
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

QString SourceView::selectedText() const { return text_.mid(selectionStart(), selectionEnd() - selectionStart()); }

void SourceView::copy() const
{
    if (selectionStart() < selectionEnd())
        QGuiApplication::clipboard()->setText(selectedText());
}

void SourceView::cut()
{
    if (readOnly_ || selectionStart() == selectionEnd())
        return;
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
    anchor_ = 0;
    cursor_ = text_.size();
    viewport()->update();
}

void SourceView::insertText(const QString &text)
{
    const qsizetype from = selectionStart(), to = selectionEnd();
    if (from == to && text.isEmpty())
        return;
    replace(from, to, text, true);
    anchor_ = cursor_ = snap(from + text.size());
    preferredX_ = -1;
    ensureVisible(cursor_);
    restartBlink();
    emit textEdited();
}

void SourceView::replace(qsizetype from, qsizetype to, const QString &with, bool recordUndo)
{
    if (recordUndo) {
        const bool typing = with.size() == 1 && from == to && !IsBreak(with.at(0));
        Edit *last = undo_.empty() ? nullptr : &undo_.back();
        if (typing && last && last->removed.isEmpty() && !last->inserted.isEmpty() &&
            last->at + last->inserted.size() == from && !IsBreak(last->inserted.back())) {
            last->inserted += with;
        } else {
            undo_.push_back({from, text_.mid(from, to - from), with, anchor_, cursor_});
        }
        redo_.clear();
    }
    // The lines from the one before the change (a CR before it may pair with an LF put in)
    // to the break just after it are found again; the later line starts move by the change.
    int first = lineAt(from);
    if (first > 0 && lineStart(first) == from)
        --first;
    const qsizetype delta = with.size() - (to - from);
    const qsizetype keepFrom = to + 2;  // old starts from here on stay, moved by delta
    text_.replace(from, to - from, with);
    LineStarts next;
    next.reset(text_.size());
    for (size_t i = 0; i <= static_cast<size_t>(first); ++i)
        next.push(lineStarts_[i]);
    indexLines(lineStart(first), keepFrom + delta, next);
    for (size_t i = lineStarts_.lowerBound(keepFrom); i < lineStarts_.size(); ++i)
        next.push(lineStarts_[i] + delta);
    lineStarts_ = std::move(next);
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
    replace(e.at, e.at + e.inserted.size(), e.removed, false);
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
    anchor_ = cursor_ = snap(e.at + e.inserted.size());
    undo_.push_back(std::move(e));
    ensureVisible(cursor_);
    emit textEdited();
}

void SourceView::restartBlink()
{
    const int flash = QApplication::cursorFlashTime();
    cursorOn_ = hasFocus() && !readOnly_;
    if (cursorOn_ && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    viewport()->update();
}

void SourceView::timerEvent(QTimerEvent *event)
{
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
    restartBlink();
    emit focusReceived();
}

void SourceView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    cursorOn_ = false;
    viewport()->update();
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

void SourceView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu of a text box, in the texts (and translations) of Qt's own.
    const auto text = [](const char *source, QKeySequence::StandardKey key) {
        QString t = QCoreApplication::translate("QWidgetTextControl", source);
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
    a = menu.addAction(text("Delete", QKeySequence::UnknownKey), this, [this] { insertText(QString()); });
    a->setEnabled(!readOnly_ && selected);
    menu.addSeparator();
    a = menu.addAction(text("Select All", QKeySequence::SelectAll), this, &SourceView::selectAll);
    a->setEnabled(!text_.isEmpty());
    menu.exec(event->globalPos());
}

void SourceView::inputMethodEvent(QInputMethodEvent *event)
{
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
        return rectAt(cursor_).translated(viewport()->pos()).toRect();
    case Qt::ImCursorPosition:
        return static_cast<int>(std::min<qsizetype>(cursor_ - start, 1000));
    case Qt::ImAnchorPosition:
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
