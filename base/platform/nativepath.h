#pragma once
// The path form that the system calls of the platform files take; for those files only.
#include <QString>
#ifdef Q_OS_WIN
#include <string>
#else
#include <QByteArray>
#endif

namespace lumenra::platform::detail {

#ifdef Q_OS_WIN
// The path as the wide-character file functions take it (SystemPath of the native form).
std::wstring Wide(const QString &path);
#else
// The path in the file system's encoding.
QByteArray Native(const QString &path);
#endif

}  // namespace lumenra::platform::detail
