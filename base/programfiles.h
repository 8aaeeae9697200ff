#pragma once
// The names of the files the program keeps in its own folder, beside the programs.
#include <QString>

namespace lumenra {

// The settings of the window and the command-line program (an INI file).
inline QString SettingsFileName() { return QStringLiteral("Lumenra_setup.ini"); }

// The trace log: one line per event, each starting with its date and time.
inline QString TraceLogFileName() { return QStringLiteral("run.log"); }

}  // namespace lumenra
