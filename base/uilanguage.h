#pragma once
// The language of the programs' own texts and of the texts Qt draws (buttons of message
// boxes, context menus): the translations in the folder "translations" beside the
// program, else Qt's installed ones. Log lines and stored texts are never translated.
#include <QLocale>
#include <QString>

class QCoreApplication;

namespace lumenra {

// The locale whose language the texts take: LUMENRA_LANG when set (e.g. "en",
// "zh_CN"), else the system's.
QLocale UiLocale();

// True for a Chinese locale (simplified or traditional), whose users get the program's
// Chinese texts.
bool IsChineseLocale(const QLocale &locale);

struct InstalledTranslations {
    QString qt;       // the file of Qt's own texts that was loaded, or empty
    QString program;  // the file of the program's texts that was loaded, or empty
};

// Loads Qt's translation (qtbase_<locale>.qm) and the program's (lumenra_zh_CN.qm for
// every Chinese locale) for `locale` and installs them into app, which owns them. An
// English or unknown locale loads nothing and the source texts (English) stay.
InstalledTranslations InstallTranslations(QCoreApplication &app, const QLocale &locale);

}  // namespace lumenra
