// The long-source text box: the text, its line starts found once, the rows a long line is
// laid out in, and the positions a cursor can take in the text. Laying out and scrolling
// are in sourceviewlayout.cpp, painting in sourceviewpaint.cpp, editing in
// sourceviewedit.cpp, keys and the mouse in sourceviewinput.cpp.
#include "app/widgets/sourceview.h"

#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace lumenra::app {

// Keeps the text and converts between offsets, lines and rows. setText stores the text, indexLines
// finds the line starts in it, and rebuildRows counts rows from those starts; the lookups rely on
// all three agreeing, so a change of text has to renew them in that order. While no line exceeds
// kSegment, firstRow_ stays empty and a row number equals its line number. The start 0 is pushed
// even for an empty text, so there is at least one line.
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
    // reset picks 32-bit or 64-bit offsets from the new size, so it runs after text_ is assigned
    // and before the first push.
    lineStarts_.reset(text_.size());
    lineStarts_.push(0);
    indexLines(0, std::numeric_limits<qsizetype>::max(), lineStarts_);
    rebuildRows();
    anchor_ = cursor_ = 0;
    preferredX_ = -1;
    top_ = {};
    // Undo steps hold offsets into the old text and would be meaningless in the new one.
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
    // Both next positions are remembered and searched again only once passed. A text without CR is
    // thus scanned for CR once, not once per line.
    qsizetype nextCr = all.indexOf(u'\r', from), nextLf = all.indexOf(u'\n', from);
    while (nextCr >= 0 || nextLf >= 0) {
        qsizetype at;
        if (nextCr < 0)
            at = nextLf;
        else if (nextLf < 0)
            at = nextCr;
        else
            at = std::min(nextCr, nextLf);
        // In "a\r\nb" the CR at 1 gives end 3; the LF at 2 then lies before end and is skipped, so
        // the pair counts as one break.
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
    // The extra last entry holds the total, which gives rowCount its result and rowAt the end of
    // the last line's rows.
    firstRow_.resize(lines + 1);
    qint64 rows = 0;
    for (size_t i = 0; i < lines; ++i) {
        firstRow_[i] = rows;
        const qsizetype length = lineContentEnd(static_cast<int>(i)) - lineStarts_[i];
        // Rounds up, with one row at least: an empty line takes 1 row, 4096 characters 1, 4097
        // take 2 and 10000 take 3.
        rows += std::max<qint64>(1, (length + kSegment - 1) / kSegment);
    }
    firstRow_[lines] = rows;
}

qsizetype SourceView::lineContentEnd(int line) const
{
    const size_t l = static_cast<size_t>(line);
    const qsizetype start = lineStarts_[l];
    // The last line has no break to strip; after a final line break it is empty.
    if (l + 1 >= lineStarts_.size())
        return text_.size();
    qsizetype end = lineStarts_[l + 1];
    if (end > start && text_.at(end - 1) == u'\n') {
        --end;
        // On an empty line end has already reached start, and the check keeps the read from going
        // before the line.
        if (end > start && text_.at(end - 1) == u'\r')
            --end;
    } else if (end > start && text_.at(end - 1) == u'\r') {
        --end;
    }
    return end;
}

int SourceView::lineAt(qsizetype offset) const
{
    // An offset equal to a line's start belongs to that line, since upperBound counts that start
    // too.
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
    // The end of a line of exactly 4096 characters divides to piece 1, though the line has only
    // row 0; the minimum puts it back there.
    const qint64 piece = std::min<qint64>(rows - 1, (offset - lineStart(line)) / kSegment);
    return firstRowOf(line) + piece;
}

qsizetype SourceView::snap(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    if (offset > 0 && offset < text_.size()) {
        const QChar before = text_.at(offset - 1), at = text_.at(offset);
        // Moves back to the front of a CR LF or a surrogate pair, never forward; previousPosition
        // depends on this.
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
    // From 3 in "a\r\nb" this tries 2, between CR and LF, and snap returns 1.
    return snap(offset - 1);
}

}  // namespace lumenra::app
