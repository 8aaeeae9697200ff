// The message boxes, questions and file choices on QMessageBox and QFileDialog.
#include "app/widgets/messageboxes.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace lumenra::app {

void QtMessageBoxes::show(MessageIcon icon, const QString &title, const QString &text)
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
    }
    QMessageBox box(qtIcon, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtMessageBoxes::askYesNo(const QString &title, const QString &text, DefaultAnswer preset)
{
    // The program ships no translations: the buttons are named here.
    return askChoice(title, text, QStringLiteral("是"), QStringLiteral("否"), preset);
}

bool QtMessageBoxes::askChoice(const QString &title, const QString &text, const QString &accept, const QString &reject,
                               DefaultAnswer preset)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.button(QMessageBox::Yes)->setText(accept);
    box.button(QMessageBox::No)->setText(reject);
    box.setDefaultButton(preset == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtMessageBoxes::chooseSaveFile(const QString &title, const QString &suggested,
                                                      const QString &filter)
{
    const QString path = QFileDialog::getSaveFileName(parent_, title, suggested, filter);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

}  // namespace lumenra::app
