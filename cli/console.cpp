// Text to the terminal in its encoding and line ends, and the problem lines.
#include "cli/console.h"

#include "base/codec.h"

namespace lumenra::cli {

QByteArray ConsoleBytes(const QString &text)
{
#ifdef Q_OS_WIN
    return codec::Encode(text);
#else
    return text.toUtf8();
#endif
}

QByteArray ConsoleLines(const QString &text)
{
    QByteArray bytes = ConsoleBytes(text);
#ifdef Q_OS_WIN
    bytes.replace("\n", kLineEnd);
#endif
    return bytes;
}

void WriteRaw(std::FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

namespace {

void WriteEndedLine(std::FILE *stream, QByteArray bytes)
{
    bytes.append(kLineEnd);
    WriteRaw(stream, bytes);
    std::fflush(stream);
}

}  // namespace

void WriteLine(std::FILE *stream, const QString &text) { WriteEndedLine(stream, ConsoleLines(text)); }

void WriteDataLine(std::FILE *stream, const QString &text) { WriteEndedLine(stream, ConsoleBytes(text)); }

QString ProblemLine(QStringView command, const QString &text)
{
    QString line = QStringLiteral("lumenra-cli");
    if (!command.isEmpty())
        line += u' ' + command.toString();
    return line + QStringLiteral(": ") + text;
}

void WriteProblem(QStringView command, const QString &text) { WriteLine(stderr, ProblemLine(command, text)); }

void WriteProblem(QStringView command, const Status &status) { WriteProblem(command, status.message()); }

void WriteDataProblem(QStringView command, const QString &text) { WriteDataLine(stderr, ProblemLine(command, text)); }

ExitStatus UsageError(QStringView command, const QString &error, const QString &usage)
{
    WriteProblem(command, error);
    WriteLine(stderr, usage);
    return ExitStatus::Usage;
}

ExitStatus PrintUsage(const QString &usage)
{
    WriteRaw(stdout, ConsoleLines(usage));
    std::fflush(stdout);
    return ExitStatus::Ok;
}

}  // namespace lumenra::cli
