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

}  // namespace lumenra::cli
