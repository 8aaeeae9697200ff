// lumenra: the import window.
#include "app/inputlists.h"
#include "app/mainwindow.h"
#include "base/platform/process.h"
#include "base/uilanguage.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // A file-size limit makes a write fail with its error instead of ending the program.
    lumenra::platform::IgnoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    // Qt's own texts (message-box buttons, context menus) in the user's language.
    (void)lumenra::InstallTranslations(app, lumenra::UiLocale());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumenra/lumenra.png")));
    lumenra::app::MainWindow window(lumenra::app::ProgramDirectory(QCoreApplication::applicationDirPath()));
    window.centreOnScreen();
    window.show();
    window.centreOnScreen();
    return app.exec();
}
