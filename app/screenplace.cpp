#include "app/screenplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace lumenra::app {

void CentreOnScreen(QWidget &window)
{
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace lumenra::app
