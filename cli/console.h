#pragma once
// Text to the terminal: UTF-8 where the system is UTF-8 based, code page 936 on Windows
// (the console code page of the Chinese-language systems DZH runs on).
#include <QByteArray>
#include <QString>

#include <cstdio>

namespace lumenra::cli {

QByteArray ConsoleBytes(const QString &text);

// Writes the text and a line break and flushes, so that lines reach a log file or a
// pipe in order even when the program is killed afterwards.
void WriteLine(std::FILE *stream, const QString &text);

// Writes bytes already in console encoding, unflushed (for long dumps).
void WriteRaw(std::FILE *stream, const QByteArray &bytes);

}  // namespace lumenra::cli
