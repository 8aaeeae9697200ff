#pragma once
// One-key reads and writes of Windows private-profile (INI) files in code page 936.
// Section and key names are compared without regard to ASCII letter case, blanks
// around names and values are ignored, a value in matching quotes is read without
// them, values come back cut to 1439 bytes, file and section are created as needed,
// and every other line of the file is kept as it was.
#include "base/result.h"

#include <QString>

namespace lumenra {

inline constexpr int kIniValueBytes = 1439;

// The key's value, or empty text when file, section or key is missing.
QString IniRead(const QString &iniPath, const QString &section, const QString &key);

// The same without the 1439-byte cut, for values known to be long (stored cookies).
QString IniReadFull(const QString &iniPath, const QString &section, const QString &key);

// Writes one key, creating file and section as needed. A section, key or value holding
// CR, LF or NUL is refused (BadFormat, the file untouched): it would end the line and put
// keys of its own into the file. An existing file that cannot be read is left alone and
// its read error returned.
Status IniWrite(const QString &iniPath, const QString &section, const QString &key, const QString &value);

}  // namespace lumenra
