#pragma once
// A plain-text box that reports the events the collection windows act on: double-click,
// keys and mouse buttons released, focus received.
#include <QPlainTextEdit>

namespace lumenra::app {

class SourceBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit SourceBox(QWidget *parent = nullptr) : QPlainTextEdit(parent) {}

signals:
    void doubleClicked();
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void mouseReleased();
    void focusReceived();

protected:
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
};

}  // namespace lumenra::app
