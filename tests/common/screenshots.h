#pragma once
// Helpers of the programs that save pictures of the windows (not tests).
#include "base/codec.h"
#include "base/messages.h"

#include <QByteArray>
#include <QtGlobal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Saves a picture of the widget as PNG and says so on standard error.
inline bool SavePicture(QWidget &w, const QString &path)
{
    const bool ok = w.grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace lumenra::testing
