#pragma once
// Message boxes of the window: messages with an OK button, questions with 是 and 否, and
// the choice of a file to save to. They go through WindowMessages so that tests answer
// them without blocking.
#include "base/messages.h"

#include <QString>

#include <optional>

class QWidget;

namespace lumenra::app {

enum class DefaultAnswer { Yes, No };

class WindowMessages : public MessageBoxes {
public:
    // A question with the buttons 是 and 否; true for 是.
    virtual bool askYesNo(const QString &title, const QString &text, DefaultAnswer preset) = 0;
    // The same question with buttons of its own (such as 导入 and 取消); true for the
    // first. Answered as askYesNo unless the messages show buttons themselves.
    virtual bool askChoice(const QString &title, const QString &text, const QString &accept, const QString &reject,
                           DefaultAnswer preset)
    {
        (void)accept;
        (void)reject;
        return askYesNo(title, text, preset);
    }
    // The file to save to, starting from suggested; nothing when cancelled.
    virtual std::optional<QString> chooseSaveFile(const QString &title, const QString &suggested,
                                                  const QString &filter) = 0;
};

class QtMessageBoxes : public WindowMessages {
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr) : parent_(parent) {}
    void show(MessageIcon icon, const QString &title, const QString &text) override;
    bool askYesNo(const QString &title, const QString &text, DefaultAnswer preset) override;
    bool askChoice(const QString &title, const QString &text, const QString &accept, const QString &reject,
                   DefaultAnswer preset) override;
    std::optional<QString> chooseSaveFile(const QString &title, const QString &suggested,
                                          const QString &filter) override;

private:
    QWidget *parent_;
};

}  // namespace lumenra::app
