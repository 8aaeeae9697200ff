#pragma once
// System error codes: their texts and what they mean for a file.
#include <QString>

namespace lumenra::platform {

// System error codes below are errno values, or GetLastError() values on Windows.
// 0 means success.

// The system's code for "no such file" (ENOENT, ERROR_FILE_NOT_FOUND).
extern const int kFileNotFoundError;
// The system's code for "not enough memory" (ENOMEM, ERROR_NOT_ENOUGH_MEMORY).
extern const int kOutOfMemoryError;

// The system's own description of an error code.
QString ErrorText(int systemError);

// True when the error says that the file itself does not exist (as opposed to a
// folder on the way to it).
bool IsFileNotFoundError(int systemError);
// True when the error says that a folder on the way does not exist or is no folder.
bool IsPathNotFoundError(int systemError);
// True when the error says that the file is locked or the right to use it is missing.
bool IsAccessDeniedError(int systemError);

// The system error that stands for "may not be written" (EACCES, ERROR_ACCESS_DENIED).
int AccessDeniedError();

}  // namespace lumenra::platform
