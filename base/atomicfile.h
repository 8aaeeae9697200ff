#pragma once
// Replacing a whole file so that a crash, a kill or a full disk never leaves it
// half-written: the bytes go to a file beside the target, which is then renamed over
// it. When the rename is refused because another program holds the target open (as
// DZH may on Windows), the target is rewritten in place instead and cut to the new
// length.
#include "result.h"

#include <QByteArrayView>
#include <QString>

namespace lumenra {

enum class SyncMode { None, Flush };  // Flush: force the data to disk before the rename

// Replaces the file at path with bytes. On failure the old file is unchanged (unless
// the in-place fallback itself failed part-way) and no temporary file is left behind.
Status ReplaceFile(const QString &path, QByteArrayView bytes, SyncMode sync = SyncMode::None);

// Rewrites an existing or new file in place from its first byte and ends it right after
// the bytes written. Used as the fallback of ReplaceFile.
Status RewriteInPlace(const QString &path, QByteArrayView bytes);

// Name of the temporary file written beside path.
QString TempPathFor(const QString &path);

}  // namespace lumenra
