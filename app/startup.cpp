// The main window's start-up values: font, start page, caption and settings.
#include "app/startup.h"

#include "base/ini.h"
#include "base/textrules.h"

#include <QFontDatabase>
#include <QStringList>

#include <cmath>

#ifndef LUMENRA_VERSION_MAJOR
#define LUMENRA_VERSION_MAJOR 1
#endif
#ifndef LUMENRA_VERSION_MINOR
#define LUMENRA_VERSION_MINOR 0
#endif
#ifndef LUMENRA_REVISION
#define LUMENRA_REVISION 0
#endif
#ifndef LUMENRA_START_PAGE
#define LUMENRA_START_PAGE ""
#endif

namespace lumenra::app {

QString WindowFontFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString &name : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
        if (families.contains(name, Qt::CaseInsensitive))
            return name;
    return QStringLiteral("WenQuanYi Zen Hei");
}

QUrl StartPageUrl()
{
    const QString setting = QString::fromUtf8(LUMENRA_START_PAGE).trimmed();
    if (setting.isEmpty())
        return QUrl(QStringLiteral("qrc:/lumenra/startpage.html"));
    if (setting.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + setting);
    const QUrl url(setting);
    // A one-letter scheme is a Windows drive letter, not a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(setting);
}

QString WindowCaption()
{
    return QStringLiteral("Lumenra-%1.%2.0.%3")
        .arg(LUMENRA_VERSION_MAJOR)
        .arg(LUMENRA_VERSION_MINOR)
        .arg(LUMENRA_REVISION);
}

StartSettings ReadStartSettings(const QString &settingsFile, const QString &programDir)
{
    StartSettings s;
    const double number = LeadingNumber(IniRead(settingsFile, QStringLiteral("设置"), QStringLiteral("数据号")));
    s.dataNumber = number == 0 || !std::isfinite(number) ? QStringLiteral("99") : QString::number(number, 'g', 15);
    s.fileName = IniRead(settingsFile, QStringLiteral("设置"), QStringLiteral("文件名"));
    const QString root = IniRead(settingsFile, QStringLiteral("大智慧目录"), QStringLiteral("目录"));
    s.root = root.isEmpty() ? programDir : root;
    return s;
}

}  // namespace lumenra::app
