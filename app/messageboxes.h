#pragma once
// Message boxes of the window: a modal QMessageBox with an OK button.
#include "base/messages.h"

class QWidget;

namespace lumenra::app {

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr) : parent_(parent) {}
    void show(MessageIcon icon, const QString &title, const QString &text) override;

private:
    QWidget *parent_;
};

}  // namespace lumenra::app
