#pragma once
// Plain text and byte file routines. Every text goes through the code-page-936 codec;
// line breaks are CR LF. A text file starting with the UTF-8 byte-order mark is read as
// UTF-8 without the mark.
#include "base/crlflines.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace lumenra {

// True only for an existing file that is not a directory; every error means false.
bool FileExists(const QString &path);

// Creates or empties the file, writes the text and then CR LF.
Status WriteTextFile(const QString &path, const QString &text);

// Appends the text and CR LF; a missing file is first created holding one CR LF.
Status AppendLine(const QString &path, const QString &text);

// The file's lines, each followed by CR LF: line breaks normalised (a line ends at CR LF
// or a lone CR; a lone LF stays inside its line). The old program's ReadTextFileCrLf.
// Empty text for a missing file; an error for a file that exists but cannot be read.
Result<QString> ReadTextFileCrLf(const QString &path);

// The file's bytes converted to text, line breaks unchanged. The old program's
// ReadTextFileAsIs. Empty text for a missing file; an error for a file that exists but
// cannot be read.
Result<QString> ReadTextFileAsIs(const QString &path);

// The raw bytes of a file. A missing file reads as empty bytes with status NotFound
// only when reportMissing is set; otherwise as empty bytes and ok.
Result<QByteArray> ReadFileBytes(const QString &path, bool reportMissing = false);

// The same as ReadFileBytes (a missing file reads as empty bytes), a large file read in
// pieces on up to `workers` threads at once. When counts is given and the file was read
// in pieces, each worker counts the line ends of its piece while it is still in the
// cache, and *counts holds CountLineEnds of the whole file; otherwise it stays empty.
Result<QByteArray> ReadFileBytesOnWorkers(const QString &path, int workers,
                                          std::optional<LineEndCounts> *counts = nullptr);

// The raw bytes of a file as ReadFileBytes reads them, handed to take a piece of at
// most pieceBytes at a time, in order, so that a large file is never held whole; take
// returns false to stop early. A missing file gives no piece and ok.
Status ReadFilePieces(const QString &path, qsizetype pieceBytes, const std::function<bool(QByteArrayView)> &take);

// Ok when the path names a regular file of at most maxBytes, or nothing at all (the
// caller's rule for a missing file applies). A device, a pipe, a socket or a directory
// is refused (BadFormat), and so is a larger file (OutOfRange), before anything is read
// from it. On Windows the device names (CON, NUL, COM1, ... with any extension) and the
// \\.\ and \\?\ device paths count as devices.
[[nodiscard]] Status CheckSourceFile(const QString &path, qint64 maxBytes);
// True on Windows for the device names and device paths above; false elsewhere.
bool IsDevicePath(const QString &path);

// Maps an I/O failure of a file to an error code and the system's reason.
Status FileError(const QString &context, const QString &path, int systemError);

}  // namespace lumenra
