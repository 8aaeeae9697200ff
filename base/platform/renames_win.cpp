// Renames over existing files on Windows, durable by write-through.
#include "base/platform/renames.h"

#include "base/fspath.h"
#include "base/platform/nativepath.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace lumenra::platform {

namespace {

using detail::Wide;

}  // namespace

// Replaces files with MoveFileExW. Durability belongs to each single move, so SyncFolder is empty
// and callers are told not to rely on it.
bool IsRenameRefusedByOpenFile(int systemError)
{
    // Access denied is ambiguous: missing rights or a read-only target give it too.
    return systemError == ERROR_SHARING_VIOLATION || systemError == ERROR_ACCESS_DENIED ||
           systemError == ERROR_LOCK_VIOLATION;
}

int RenameReplacing(const QString &from, const QString &to, bool writeThrough)
{
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of becoming a copy.
    DWORD flags = MOVEFILE_REPLACE_EXISTING;
    if (writeThrough)
        flags |= MOVEFILE_WRITE_THROUGH;
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags) ? 0 : int(GetLastError());
}

void SyncFolder(const QString &) {}

bool RenameDurableBySyncFolder() { return false; }

bool RenameOverOpenFileIsAtomic() { return false; }

}  // namespace lumenra::platform
