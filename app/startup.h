#pragma once
// What the main window reads as it starts: its font, caption and start page, and the
// values the settings file gives the boxes.
#include <QString>
#include <QUrl>

namespace lumenra::app {

// 宋体 where the system has it, otherwise a Chinese font that is commonly installed.
QString WindowFontFamily();

// The page the web pane shows after start-up: the built-in one unless the build names
// another (a resource, an address or a local file).
QUrl StartPageUrl();

// The window caption from the build: Lumenra-major.minor.0.revision.
QString WindowCaption();

// The boxes' values at start-up from the settings file.
struct StartSettings {
    QString dataNumber;  // [设置] 数据号, 99 when it is not a number other than 0
    QString fileName;    // [设置] 文件名
    QString root;        // [大智慧目录] 目录, the program directory when it is not set
};
StartSettings ReadStartSettings(const QString &settingsFile, const QString &programDir);

}  // namespace lumenra::app
