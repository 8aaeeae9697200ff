#pragma once
// Helpers of the programs that save pictures of the windows (not tests).
#include "base/codec.h"
#include "base/messages.h"

#include <QByteArray>
#include <QtGlobal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace lumenra::testing {

// The offscreen platform unless QT_QPA_PLATFORM names one; call before the application.
inline void UseOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The output folder: the first argument, else the current folder.
inline QString OutputFolder(int argc, char **argv)
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
}

// Prints every message box to standard error instead of showing it.
class PrintedMessages : public MessageBoxes {
public:
    void show(MessageIcon, const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
    }
};

// Writes the bytes as the file's whole content, making its folder first.
inline void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Writes the text in code page 936.
inline void WriteFileGbk(const QString &path, const QString &text) { WriteFileBytes(path, codec::Encode(text)); }

// The offscreen platform with one screen of the given size in logical pixels at the
// given device pixel ratio (a 1920x1080 screen at 150 % is 1280x720 at 1.5), unless
// QT_QPA_PLATFORM names a platform; call before the application. The configuration
// file is written into folder, which must outlive the application.
inline void UseOffscreenScreen(const QString &folder, int width, int height, double dpr)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString config = QDir(folder).filePath(QStringLiteral("screen.json"));
    WriteFileBytes(config, QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                                          "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                          "\"logicalBaseDpi\": 96, \"dpr\": %3}]}")
                               .arg(width)
                               .arg(height)
                               .arg(dpr)
                               .toUtf8());
    qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + config).toLocal8Bit());
}

// Saves a picture of a whole screen of the given size: the windows where they are on it,
// each with a thin border, over a plain desktop.
inline bool SaveScreenPicture(const QList<QWidget *> &windows, const QSize &screen, const QString &path)
{
    QImage canvas(screen, QImage::Format_RGB32);
    canvas.fill(QColor(58, 110, 165));
    QPainter painter(&canvas);
    for (QWidget *w : windows) {
        if (w == nullptr || !w->isVisible())
            continue;
        const QRect at = w->frameGeometry();
        painter.drawPixmap(at.topLeft(), w->grab());
        painter.setPen(QColor(40, 40, 40));
        painter.drawRect(at.adjusted(0, 0, -1, -1));
    }
    painter.end();
    const bool ok = canvas.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

// Saves a picture of the widget as PNG and says so on standard error.
inline bool SavePicture(QWidget &w, const QString &path)
{
    const bool ok = w.grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace lumenra::testing
