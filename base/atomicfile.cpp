#include "atomicfile.h"

#include "platform.h"
#include "textfile.h"

namespace lumenra {

namespace {

using platform::NativeFile;

Status WriteInPlace(const QString &path, QByteArrayView bytes, SyncMode sync)
{
    const QString context = QStringLiteral("RewriteInPlace");
    NativeFile file;
    int err = file.open(path, NativeFile::Mode::ReadWrite);
    if (err != 0)
        return FileError(context, path, err);
    err = file.write(bytes);
    if (err == 0)
        err = file.truncate(bytes.size());
    if (err == 0 && sync == SyncMode::Flush)
        err = file.flush();
    const int closeErr = file.close();
    if (err == 0)
        err = closeErr;
    return err == 0 ? Status::Ok() : FileError(context, path, err);
}

}  // namespace

QString TempPathFor(const QString &path)
{
    return path + QStringLiteral(".lmtmp");
}

Status RewriteInPlace(const QString &path, QByteArrayView bytes)
{
    return WriteInPlace(path, bytes, SyncMode::None);
}

Status ReplaceFile(const QString &path, QByteArrayView bytes, SyncMode sync)
{
    const QString context = QStringLiteral("ReplaceFile");
    const QString temp = TempPathFor(path);

    // 1. The new content goes to a file beside the target.
    {
        NativeFile file;
        int err = file.open(temp, NativeFile::Mode::Truncate);
        if (err != 0) {
            // A failed open may still have left an empty file (e.g. a quota refusal).
            if (FileExists(temp))
                platform::RemoveFile(temp);
            return FileError(context, temp, err);
        }
        err = file.write(bytes);
        if (err == 0 && sync == SyncMode::Flush)
            err = file.flush();
        const int closeErr = file.close();
        if (err == 0)
            err = closeErr;
        if (err != 0) {
            platform::RemoveFile(temp);
            return FileError(context, temp, err);
        }
    }

    // 2. It takes the target's place in one step.
    const bool targetExists = FileExists(path);
    if (targetExists)
        platform::CopyPermissions(path, temp);
    const int err = platform::RenameReplacing(temp, path, sync == SyncMode::Flush);
    if (err == 0)
        return Status::Ok();
    platform::RemoveFile(temp);

    // 3. A target held open by another program cannot be replaced, only rewritten.
    if (targetExists && platform::IsRenameRefusedByOpenFile(err))
        return WriteInPlace(path, bytes, sync);
    return FileError(context, path, err);
}

}  // namespace lumenra
