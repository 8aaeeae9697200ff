#include "base/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace lumenra {

Status WaitMs(int milliseconds)
{
    if (!QCoreApplication::instance())
        return Status::IoError(QStringLiteral("WaitMs"),
                               QStringLiteral("[clsWaitableTimer.Wait] no application event loop to wait in"));

    bool elapsed = false;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        elapsed = true;
        loop.quit();
    });
    timer.start(milliseconds < 0 ? 0 : milliseconds);
    loop.exec();
    // exec() returns at once while the application is shutting down; keep dispatching
    // until the time is up all the same.
    while (!elapsed)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    return Status::Ok();
}

}  // namespace lumenra
