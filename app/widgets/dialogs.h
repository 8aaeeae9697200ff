#pragma once
// The dialogs of the tool windows (the collection windows and the TDX tools): questions
// with Yes and No, input boxes and error messages. They go through this one interface,
// so that the windows run in tests without blocking; QtDialogs shows them.
#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

namespace lumenra::app {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A question with Yes and No buttons, Yes preset; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
    // An input box with OK and Cancel, preset with preset; its window at topLeft on the
    // screen, else centred on its parent. Nothing when cancelled.
    virtual std::optional<QString> input(const QString &title, const QString &prompt, const QString &preset,
                                         std::optional<QPoint> topLeft = std::nullopt) = 0;
    // A message with the error icon and an OK button.
    virtual void error(const QString &title, const QString &text) = 0;
};

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : parent_(parent) {}
    bool askYesNo(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &preset,
                                 std::optional<QPoint> topLeft = std::nullopt) override;
    void error(const QString &title, const QString &text) override;

private:
    QWidget *parent_;
};

}  // namespace lumenra::app
