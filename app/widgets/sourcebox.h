#pragma once
// A plain-text box that reports the events the collection windows act on: double-click,
// keys and mouse buttons released, focus received.
//
// A long text can be shown through showLater: its document is built on a worker thread
// and put into the box when it is ready, so the window keeps answering meanwhile. Until
// then the box shows what it showed before; anything that reads or edits the box (the
// user's input, settle()) first waits for the document, so nobody sees the box without it.
#include <QPlainTextEdit>
#include <QString>

#include <future>
#include <vector>

namespace lumenra::app {

class SourceBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit SourceBox(QWidget *parent = nullptr) : QPlainTextEdit(parent) {}
    ~SourceBox() override;

    // Texts from this length on are built on a worker thread by showLater.
    static constexpr qsizetype kBuildAside = qsizetype(1) << 20;

    // Shows toDisplay(raw) as setPlainText would, working it out and building its document
    // on a worker thread.
    void showLater(const QString &raw, QString (*toDisplay)(const QString &));
    // Puts a document still being built into the box now, waiting for it.
    void settle();
    // Drops a document still being built; the box keeps what it shows.
    void dropPending();
    // Empties the box, as clear(), freeing a long text on a worker thread.
    void clearAside();
    // The text the box showed when it took the document showLater built, character for
    // character, as the box gives it back (each paragraph break as LF).
    QString shownWhenSet();
    bool pending() const { return pending_.valid(); }

signals:
    void doubleClicked();
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void mouseReleased();
    void focusReceived();

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        emit doubleClicked();
    }
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QPlainTextEdit::mouseReleaseEvent(event);
        emit mouseReleased();
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QPlainTextEdit::focusInEvent(event);
        emit focusReceived();
    }

private:
    struct Built {
        class QTextDocument *doc = nullptr;
        QString shown;
    };
    void settleForInput(const QEvent *event);
    void replaceDocument(QTextDocument *doc);

    std::future<Built> pending_;
    std::vector<std::future<void>> disposals_;
    QString shownWhenSet_;
    quint64 generation_ = 0;
};

}  // namespace lumenra::app
