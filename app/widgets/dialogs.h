#pragma once
// The dialogs of every window (the main window, the collection windows and the TDX
// tools): messages with an OK button, questions with 是 and 否 or buttons of their own,
// input boxes and the choice of a file to save to. They go through this one interface,
// so that the windows run in tests without blocking; QtDialogs shows them.
#include "base/messages.h"

#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

namespace lumenra::app {

enum class DefaultAnswer { Yes, No };

class Dialogs : public MessageBoxes {
public:
    // show(): a message with an OK button (MessageIcon::Critical for an error).

    // A question with the buttons 是 and 否, the preset one taking Enter; Escape answers
    // 否. True for 是.
    virtual bool askYesNo(const QString &title, const QString &text, DefaultAnswer preset) = 0;
    // The same question with buttons of its own (such as 导入 and 取消); true for the
    // first. Answered as askYesNo unless the dialogs show buttons themselves.
    virtual bool askChoice(const QString &title, const QString &text, const QString &accept, const QString &reject,
                           DefaultAnswer preset)
    {
        (void)accept;
        (void)reject;
        return askYesNo(title, text, preset);
    }
    // An input box with OK and Cancel, preset with preset; its window at topLeft on the
    // screen, else centred on its parent. Nothing when cancelled.
    virtual std::optional<QString> input(const QString &title, const QString &prompt, const QString &preset,
                                         std::optional<QPoint> topLeft = std::nullopt) = 0;
    // The file to save to, starting from suggested; nothing when cancelled.
    virtual std::optional<QString> chooseSaveFile(const QString &title, const QString &suggested,
                                                  const QString &filter) = 0;
};

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : parent_(parent) {}
    void show(MessageIcon icon, const QString &title, const QString &text) override;
    bool askYesNo(const QString &title, const QString &text, DefaultAnswer preset) override;
    bool askChoice(const QString &title, const QString &text, const QString &accept, const QString &reject,
                   DefaultAnswer preset) override;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &preset,
                                 std::optional<QPoint> topLeft = std::nullopt) override;
    std::optional<QString> chooseSaveFile(const QString &title, const QString &suggested,
                                          const QString &filter) override;

private:
    QWidget *parent_;
};

}  // namespace lumenra::app
