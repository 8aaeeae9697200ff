#include "app/messageboxes.h"

#include <QMessageBox>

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

}  // namespace lumenra::app
