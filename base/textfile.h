#pragma once
// Plain text and byte file routines. Every text goes through the code-page-936 codec;
// line breaks are CR LF. A text file starting with the UTF-8 byte-order mark is read as
// UTF-8 without the mark.
#include "result.h"

#include <QByteArray>
#include <QString>

namespace lumenra {

// True only for an existing file that is not a directory; every error means false.
bool FileExists(const QString &path);

// Creates or empties the file, writes the text and then CR LF.
bool WriteTextFile(const QString &path, const QString &text);

// Appends the text and CR LF; a missing file is first created holding one CR LF.
bool AppendLine(const QString &path, const QString &text);

// The file's lines, each followed by CR LF (a line ends at CR LF or a lone CR; a lone
// LF stays inside its line). Empty text for a missing file; an error for a file that
// exists but cannot be read.
Result<QString> ReadTextFile(const QString &path);

// The file's bytes converted to text, line breaks unchanged. Empty text for a missing
// file; an error for a file that exists but cannot be read.
Result<QString> ReadWholeFile(const QString &path);

// The raw bytes of a file. A missing file reads as empty bytes with status NotFound
// only when reportMissing is set; otherwise as empty bytes and ok.
Result<QByteArray> ReadFileBytes(const QString &path, bool reportMissing = false);

// Maps an I/O failure of a file to an error code and the system's reason.
Status FileError(const QString &context, const QString &path, int systemError);

}  // namespace lumenra
