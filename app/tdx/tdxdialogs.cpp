// The TDX tools' questions, input boxes and error messages as Qt dialogs.
#include "app/tdx/tdxdialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace lumenra::app {

bool QtTdxDialogs::askYesNo(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent_);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtTdxDialogs::input(const QString &prompt, const QString &title, const QString &defaultText,
                                           QPoint topLeft)
{
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.move(topLeft);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void QtTdxDialogs::error(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace lumenra::app
