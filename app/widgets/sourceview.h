#pragma once
// A text box for a long source text: it holds the text as given (shared, not copied; CR LF,
// lone CR and lone LF each one line break, kept as they are) and lays out only the lines
// in view. Line starts are found once, in one pass, when the text is set; a line longer
// than kSegment characters is laid out in pieces of that length, so a page without line
// breaks costs no more than a short one. Lines wrap at the box's width, as a
// QPlainTextEdit's do.
//
// Selection by mouse and keyboard, copy of the exact characters selected, select all,
// and typing, pasting, cutting and undo unless read-only. Offsets are into the text, in
// UTF-16 units; a position never falls between the CR and the LF of one line break.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextLayout;

namespace lumenra::app {

class SourceView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Lines longer than this are laid out in pieces of this many characters.
    static constexpr qsizetype kSegment = 4096;
    // Laid-out rows kept for the next paint (more than a screenful of a tall box); when
    // that many are kept, the next row laid out starts the store afresh.
    static constexpr size_t kLayoutCache = 512;

    explicit SourceView(QWidget *parent = nullptr);
    ~SourceView() override;

    // Shows text; the selection goes to the start and the undo steps are dropped.
    void setText(const QString &text);
    const QString &text() const { return text_; }
    void clear() { setText(QString()); }

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    // The selection: anchor and cursor position, offsets into text().
    qsizetype anchor() const { return anchor_; }
    qsizetype position() const { return cursor_; }
    qsizetype selectionStart() const { return std::min(anchor_, cursor_); }
    qsizetype selectionEnd() const { return std::max(anchor_, cursor_); }
    QString selectedText() const;
    // Selects from anchor to position (each put off the middle of a CR LF) and scrolls the
    // position into view.
    void setSelection(qsizetype anchor, qsizetype position);
    void setCursorPosition(qsizetype position) { setSelection(position, position); }

    // Replaces the selection by text, as typing or pasting does (ignores read-only).
    void insertText(const QString &text);

    int lineCount() const { return static_cast<int>(lineStarts_.size()); }
    // The line (0-based) that holds offset.
    int lineAt(qsizetype offset) const;
    qsizetype lineStart(int line) const { return lineStarts_[static_cast<size_t>(line)]; }
    // The first line shown at the top of the box.
    int firstVisibleLine() const;
    // Scrolls so that line is the first one shown (or as near as the end allows).
    void scrollToLine(int line);

    // Where the cursor at offset is drawn, in the viewport, for an offset in view.
    QRectF rectAt(qsizetype offset) const;

    // How many pieces of text have been laid out since the text was set: a measure of the
    // work done for what is in view.
    qint64 laidOutPieces() const { return laidOut_; }

public slots:
    void copy() const;
    void cut();
    void paste();
    void selectAll();
    void undo();
    void redo();

signals:
    void doubleClicked();
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void mouseReleased();
    void focusReceived();
    void textEdited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The line starts, as 32-bit offsets while the text is under 2^31 characters (half
    // the memory of a long source's index) and 64-bit ones beyond.
    class LineStarts {
    public:
        // Emptied, holding offsets into a text of size characters from now on.
        void reset(qsizetype size)
        {
            narrow_.clear();
            wide_.clear();
            wideOn_ = size > std::numeric_limits<std::int32_t>::max();
        }
        void push(qsizetype start)
        {
            if (wideOn_)
                wide_.push_back(start);
            else
                narrow_.push_back(static_cast<std::uint32_t>(start));
        }
        size_t size() const { return wideOn_ ? wide_.size() : narrow_.size(); }
        qsizetype operator[](size_t i) const { return wideOn_ ? wide_[i] : qsizetype(narrow_[i]); }
        // The index of the first start above offset.
        size_t upperBound(qsizetype offset) const
        {
            return wideOn_ ? size_t(std::upper_bound(wide_.begin(), wide_.end(), offset) - wide_.begin())
                           : size_t(std::upper_bound(narrow_.begin(), narrow_.end(), offset,
                                                     [](qsizetype a, std::uint32_t b) { return a < qsizetype(b); }) -
                                    narrow_.begin());
        }
        // The index of the first start at or above offset.
        size_t lowerBound(qsizetype offset) const
        {
            return wideOn_ ? size_t(std::lower_bound(wide_.begin(), wide_.end(), offset) - wide_.begin())
                           : size_t(std::lower_bound(narrow_.begin(), narrow_.end(), offset,
                                                     [](std::uint32_t a, qsizetype b) { return qsizetype(a) < b; }) -
                                    narrow_.begin());
        }

    private:
        std::vector<std::uint32_t> narrow_;
        std::vector<qsizetype> wide_;
        bool wideOn_ = false;
    };

    // A row is one piece of a line: the whole line, or kSegment characters of a long one.
    struct Row {
        qsizetype start = 0, end = 0;  // the characters shown, line break excluded
        int line = 0;
    };
    struct Place {
        qint64 row = 0;
        int subLine = 0;  // visual line within the row
    };
    struct Edit {
        qsizetype at = 0;
        QString removed, inserted;
        qsizetype anchorBefore = 0, cursorBefore = 0;
    };

    void indexLines(qsizetype from, qsizetype limit, LineStarts &out) const;
    void rebuildRows();
    qsizetype lineContentEnd(int line) const;
    qint64 rowCount() const;
    qint64 firstRowOf(int line) const;
    Row row(qint64 index) const;
    qint64 rowAt(qsizetype offset) const;
    QTextLayout *layout(qint64 rowIndex) const;
    void dropLayouts();
    qreal textWidth() const;
    qreal lineHeight() const;
    void updateScrollBar();
    void ensureVisible(qsizetype offset);
    Place placeOf(qsizetype offset) const;
    bool shownWhole(Place target) const;
    Place topShowingLast(Place target) const;
    qsizetype offsetAt(QPoint point) const;
    qsizetype snap(qsizetype offset) const;
    qsizetype nextPosition(qsizetype offset) const;
    qsizetype previousPosition(qsizetype offset) const;
    qsizetype verticalMove(qsizetype offset, int lines) const;
    void moveTo(qsizetype offset, bool extend);
    // The phases of a key press, each true when it took the key.
    bool commandKey(QKeyEvent *event);
    bool moveKey(QKeyEvent *event);
    bool editKey(QKeyEvent *event);
    int pageLines() const;
    void moveVertically(int lines, bool extend);
    qsizetype visualLineEdge(bool end) const;
    qsizetype wordStartBefore(qsizetype offset) const;
    qsizetype wordEndAfter(qsizetype offset) const;
    void scrollLines(int lines);
    void noteLines(qint64 rowIndex, int lines) const;
    qint64 extraBefore(qint64 rowIndex) const;
    qint64 valueOf(Place p) const;
    Place placeAt(qint64 value) const;
    void syncBar();
    void replace(qsizetype from, qsizetype to, const QString &with, bool recordUndo);
    void restartBlink();

    QString text_;
    bool readOnly_ = false;
    LineStarts lineStarts_;
    // firstRow_[i]: the first row of line i; empty while every line is a single row.
    std::vector<qint64> firstRow_;
    qsizetype anchor_ = 0, cursor_ = 0;
    qreal preferredX_ = -1;
    Place top_;
    mutable std::unordered_map<qint64, std::unique_ptr<QTextLayout>> layouts_;
    mutable qint64 laidOut_ = 0;
    // The visual lines beyond the first of each laid-out row, as a Fenwick tree over the
    // rows (index row + 1); empty while no row wraps.
    mutable std::vector<qint64> wrapped_;
    mutable bool barDirty_ = false;
    std::vector<Edit> undo_, redo_;
    QBasicTimer blink_;
    bool cursorOn_ = false;
    bool dragging_ = false;
    bool syncingBar_ = false;
};

}  // namespace lumenra::app
