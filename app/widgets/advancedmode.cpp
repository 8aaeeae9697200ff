// The advanced-mode switch read from the settings file.
#include "app/widgets/advancedmode.h"

#include "base/ini.h"

namespace lumenra::app {

bool AdvancedModeOn(const QString &settingsFile)
{
    return IniRead(settingsFile, QStringLiteral("界面"), QStringLiteral("高级")).trimmed() == QLatin1String("1");
}

}  // namespace lumenra::app
