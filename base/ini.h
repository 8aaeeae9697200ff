#pragma once
// One-key reads and writes of Windows private-profile (INI) files in code page 936.
// Section and key names are compared without regard to ASCII letter case, blanks
// around names and values are ignored, a value in matching quotes is read without
// them, values come back cut to 1439 bytes, file and section are created as needed,
// and every other line of the file is kept as it was.
#include <QString>

namespace lumenra {

inline constexpr int kIniValueBytes = 1439;

// The key's value, or empty text when file, section or key is missing.
QString IniRead(const QString &iniPath, const QString &section, const QString &key);

// Writes one key, creating file and section as needed; true on success.
bool IniWrite(const QString &iniPath, const QString &section, const QString &key, const QString &value);

}  // namespace lumenra
