// lumenra: the import window.
#include "app/inputlists.h"
#include "app/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    lumenra::app::Form1 window(lumenra::app::ProgramDirectory(QCoreApplication::applicationDirPath()));
    window.centreOnScreen();
    window.show();
    window.centreOnScreen();
    return app.exec();
}
