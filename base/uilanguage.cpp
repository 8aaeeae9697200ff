#include "base/uilanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace lumenra {

QLocale UiLocale()
{
    const QString chosen = qEnvironmentVariable("LUMENRA_LANG").trimmed();
    return chosen.isEmpty() ? QLocale::system() : QLocale(chosen);
}

bool IsChineseLocale(const QLocale &locale) { return locale.language() == QLocale::Chinese; }

namespace {

// Loads base + "_" + the locale's name from the first folder that has it (QTranslator
// also tries the shorter names: zh_Hans_CN, zh_CN, zh) and installs it.
QString Install(QCoreApplication &app, const QLocale &locale, const QString &base, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        auto *translator = new QTranslator(&app);
        if (translator->load(locale, base, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return translator->filePath();
        }
        delete translator;
    }
    return {};
}

}  // namespace

InstalledTranslations InstallTranslations(QCoreApplication &app, const QLocale &locale)
{
    InstalledTranslations installed;
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return installed;
    // Beside the program first: the Windows package brings its own, and Qt's installed
    // folder is the one of the build machine there.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    installed.qt =
        Install(app, locale, QStringLiteral("qtbase"), {beside, QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    // The program's texts exist in simplified Chinese only; traditional-Chinese users
    // read those rather than the English ones.
    if (IsChineseLocale(locale))
        installed.program =
            Install(app, QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("lumenra"), {beside});
    return installed;
}

}  // namespace lumenra
