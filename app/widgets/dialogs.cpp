// The windows' dialogs on QMessageBox, QInputDialog and QFileDialog.
#include "app/widgets/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace lumenra::app {

void QtDialogs::show(MessageIcon icon, const QString &title, const QString &text)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    case MessageIcon::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case MessageIcon::Critical:
        qtIcon = QMessageBox::Critical;
        break;
    }
    QMessageBox box(qtIcon, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtDialogs::askYesNo(const QString &title, const QString &text, DefaultAnswer preset)
{
    // The program ships no translations: the buttons are named here.
    return askChoice(title, text, QStringLiteral("是"), QStringLiteral("否"), preset);
}

bool QtDialogs::askChoice(const QString &title, const QString &text, const QString &accept, const QString &reject,
                          DefaultAnswer preset)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.button(QMessageBox::Yes)->setText(accept);
    box.button(QMessageBox::No)->setText(reject);
    box.setDefaultButton(preset == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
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

std::optional<QString> QtDialogs::chooseSaveFile(const QString &title, const QString &suggested, const QString &filter)
{
    const QString path = QFileDialog::getSaveFileName(parent_, title, suggested, filter);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

}  // namespace lumenra::app
