// lumenra: the import window.
#include "app/inputlists.h"
#include "app/mainwindow.h"
#include "base/platform.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // A file-size limit makes a write fail with its error instead of ending the program.
    lumenra::platform::IgnoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumenra/lumenra.png")));
    lumenra::app::Form1 window(lumenra::app::ProgramDirectory(QCoreApplication::applicationDirPath()));
    window.centreOnScreen();
    window.show();
    window.centreOnScreen();
    return app.exec();
}
