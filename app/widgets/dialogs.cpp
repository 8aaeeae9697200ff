// The tool windows' questions, input boxes and error messages as Qt dialogs.
#include "app/widgets/dialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace lumenra::app {

bool QtDialogs::askYesNo(const QString &title, const QString &text)
{
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

std::optional<QString> QtDialogs::input(const QString &title, const QString &prompt, const QString &preset,
                                        std::optional<QPoint> topLeft)
{
    if (!topLeft) {
        bool ok = false;
        const QString answer = QInputDialog::getText(parent_, title, prompt, QLineEdit::Normal, preset, &ok);
        if (!ok)
            return std::nullopt;
        return answer;
    }
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(preset);
    dialog.move(*topLeft);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void QtDialogs::error(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace lumenra::app
