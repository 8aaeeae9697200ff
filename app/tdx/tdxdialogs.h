#pragma once
// The questions, input boxes and error messages of the TDX tools go through this
// interface, so that the window shows them and tests answer them without blocking.
#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

namespace lumenra::app {

class TdxDialogs {
public:
    virtual ~TdxDialogs() = default;
    // Yes and No buttons; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
    // An input box with OK and Cancel, its window at topLeft on the screen; nullopt
    // when cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText,
                                         QPoint topLeft) = 0;
    // A message with the error icon and an OK button.
    virtual void error(const QString &title, const QString &text) = 0;
};

class QtTdxDialogs : public TdxDialogs {
public:
    explicit QtTdxDialogs(QWidget *parent = nullptr) : parent_(parent) {}
    bool askYesNo(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText,
                                 QPoint topLeft) override;
    void error(const QString &title, const QString &text) override;

private:
    QWidget *parent_;
};

}  // namespace lumenra::app
