#pragma once
// The dialogs of a window whose owner gave only message boxes with an OK button: a
// question or an input box is shown there as a message and answered 否 or cancelled, a
// file choice is cancelled, so nothing is written that nobody could answer for.
#include "app/widgets/dialogs.h"

namespace lumenra::app {

class UnansweredQuestions : public Dialogs {
public:
    explicit UnansweredQuestions(MessageBoxes &messages) : messages_(messages) {}
    void show(MessageIcon icon, const QString &title, const QString &text) override
    {
        messages_.show(icon, title, text);
    }
    bool askYesNo(const QString &title, const QString &text, DefaultAnswer) override
    {
        messages_.show(MessageIcon::None, title, text);
        return false;
    }
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &,
                                 std::optional<QPoint>) override
    {
        messages_.show(MessageIcon::None, title, prompt);
        return std::nullopt;
    }
    std::optional<QString> chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }

private:
    MessageBoxes &messages_;
};

}  // namespace lumenra::app
