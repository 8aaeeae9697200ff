#pragma once
// Text to the terminal: UTF-8 where the system is UTF-8 based, code page 936 on Windows
// (the console code page of the Chinese-language systems DZH runs on).
//
// Every line the program prints ends in kLineEnd: CR LF on Windows, LF elsewhere. On
// Windows standard output and error are switched to binary mode, so the bytes go out
// exactly as written: a lone LF or CR inside a stored text stays one byte instead of
// being turned into CR LF by the C runtime, and redirected output is the same CR LF
// text in code page 936 as the program's other files.
#include "base/result.h"
#include "cli/exitstatus.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdio>

namespace lumenra::cli {

#ifdef Q_OS_WIN
inline constexpr char kLineEnd[] = "\r\n";
#else
inline constexpr char kLineEnd[] = "\n";
#endif

// The text in console encoding, unchanged otherwise.
QByteArray ConsoleBytes(const QString &text);

// The text in console encoding with every "\n" in it written as kLineEnd (for the
// program's own multi-line texts such as the usage).
QByteArray ConsoleLines(const QString &text);

// Writes the text's lines, each ending in kLineEnd, and flushes, so that lines reach
// a log file or a pipe in order even when the program is killed afterwards.
void WriteLine(std::FILE *stream, const QString &text);

// Writes a line of data, ending in kLineEnd, and flushes: a line break inside the text
// (a stored name, a quoted field) is written as its own byte, as dump writes one.
void WriteDataLine(std::FILE *stream, const QString &text);

// Writes bytes already in console encoding, unflushed (for long dumps).
void WriteRaw(std::FILE *stream, const QByteArray &bytes);

// A problem line on standard error: "lumenra-cli COMMAND: text", or "lumenra-cli: text"
// when command is empty (the commands whose usage errors name no command).
QString ProblemLine(QStringView command, const QString &text);
void WriteProblem(QStringView command, const QString &text);
// The status's message ("context: detail").
void WriteProblem(QStringView command, const Status &status);
// As WriteProblem, for a text that carries data (a file name, a skipped line): a line
// break in it is written as its own byte (WriteDataLine).
void WriteDataProblem(QStringView command, const QString &text);

// A usage error: the problem line, then the usage text; returns ExitStatus::Usage.
ExitStatus UsageError(QStringView command, const QString &error, const QString &usage);
// The usage text on standard output (asked for with --help); returns ExitStatus::Ok.
ExitStatus PrintUsage(const QString &usage);

}  // namespace lumenra::cli
