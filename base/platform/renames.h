#pragma once
// Renaming a file over another, and making such renames durable.
#include <QString>

namespace lumenra::platform {

// Renames from over to, replacing an existing to. writeThrough: return only when the
// rename is on the disk (Windows), or sync the folder afterwards (elsewhere).
int RenameReplacing(const QString &from, const QString &to, bool writeThrough);

// True when a rename over this existing file was refused because another program
// holds it open (Windows sharing violation or access denied on an open file).
bool IsRenameRefusedByOpenFile(int systemError);

// Makes the renames into a folder durable: POSIX syncs the folder. Windows makes each
// rename durable by itself (writeThrough) and does nothing here.
void SyncFolder(const QString &folder);
// True where RenameReplacing's writeThrough is a SyncFolder afterwards, so that several
// renames into one folder can share a single one.
bool RenameDurableBySyncFolder();

// True where a file may be renamed over while this program holds it open (POSIX). The
// old file's storage is then given back when the last handle closes, so a writer can
// leave that work to another thread instead of paying for it inside the rename.
bool RenameOverOpenFileIsAtomic();

}  // namespace lumenra::platform
