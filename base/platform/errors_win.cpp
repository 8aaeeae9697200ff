// GetLastError() values: their texts and what they mean for a file.
#include "base/platform/errors.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace lumenra::platform {

int AccessDeniedError() { return ERROR_ACCESS_DENIED; }

QString ErrorText(int systemError)
{
    wchar_t *buf = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(systemError), 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
    QString text;
    if (n && buf)
        text = QString::fromWCharArray(buf, int(n)).trimmed();
    if (buf)
        LocalFree(buf);
    if (text.isEmpty())
        text = QStringLiteral("error %1").arg(systemError);
    return text;
}

bool IsFileNotFoundError(int e) { return e == ERROR_FILE_NOT_FOUND; }
bool IsPathNotFoundError(int e)
{
    return e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME || e == ERROR_BAD_NETPATH || e == ERROR_DIRECTORY;
}
bool IsAccessDeniedError(int e)
{
    return e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION ||
           e == ERROR_WRITE_PROTECT || e == ERROR_BUSY;
}

const int kFileNotFoundError = ERROR_FILE_NOT_FOUND;
const int kOutOfMemoryError = ERROR_NOT_ENOUGH_MEMORY;

}  // namespace lumenra::platform
