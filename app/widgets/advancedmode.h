#pragma once
// The opt-in advanced mode: with [界面] 高级=1 in the settings file the window shows the
// collection and TDX panels and the hidden buttons that open them. Absent, empty or any
// other value keeps everything hidden, as the edition ships.
#include <QString>

namespace lumenra::app {

// settingsFile: the full path of Lumenra_setup.ini in the program directory.
bool AdvancedModeOn(const QString &settingsFile);

}  // namespace lumenra::app
