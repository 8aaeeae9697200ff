#pragma once
// Where TDX (通达信) keeps the files the TDX tools use, and the small file operations
// they share. Paths are joined with the platform's separator; the root is the text the
// user typed, used unchanged.
#include "base/result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace lumenra::store::tdx {

// root + separator + each part, joined with the platform's separator.
QString JoinPath(const QString &root, const QStringList &parts);

// Every doubled separator made one, scanning left to right; a leading pair (a network
// root such as \\server\share) is kept.
QString CollapseSeparators(const QString &path);

// {root}\T0002\signals\datacfg.dat and its backup copy datacfg_tmp.dat.
QString DataConfigPath(const QString &root);
QString DataConfigBackupPath(const QString &root);
// {root}\T0002\signals\signals_user_{number}\ (without the final separator).
QString SignalFolder(const QString &root, const QString &numberText);
// 1 when the code's number is above 500000, else 0.
int SignalMarket(const QString &code);
// {root}\T0002\signals\signals_user_{number}\{market}_{code}.dat; the number text is
// read as a number and written in decimal (099 gives 99), the code used unchanged.
// forWriting: doubled separators collapsed.
QString SignalFilePath(const QString &root, const QString &numberText, const QString &code, bool forWriting);
// {programDir}\T0002\blocknew\ (without the final separator).
QString BlockFolder(const QString &programDir);

// The file set aside by MoveAside: qov.tmp in the program directory.
QString SetAsidePath(const QString &programDir);

// Moves the file to qov.tmp in the program directory, replacing it. NotFound at once for
// a missing file; a move that fails is reported and leaves the file where it was.
[[nodiscard]] Status MoveAside(const QString &path, const QString &programDir);

// Writes the bytes at the 1-based byte position of the file, creating the file when it
// is missing (its folder must exist).
[[nodiscard]] Status PutBytesAt(const QString &path, QByteArrayView bytes, qint64 position);

// True when the folder exists.
bool FolderExists(const QString &path);

}  // namespace lumenra::store::tdx
