
#include "store/tdx/blocks.h"

#include "base/codec.h"
#include "base/textfile.h"
#include "store/tdx/files.h"
#include "store/recordcoding.h"

#include <QDir>

#include <cstring>

namespace lumenra::store::tdx {

namespace {

QByteArray CutAtBoundary(const QString &text, int size)
{
    return codec::WholeCharsWithin(codec::Encode(text), size).toByteArray();
}

QString Field(const char *in, int size)
{
    const auto *end = static_cast<const char *>(std::memchr(in, 0, size_t(size)));
    return codec::Decode(QByteArrayView(in, end ? end - in : size));
}

}  // namespace

void EncodeBlock(const BlockRecord &r, char *out)
{
    std::memset(out, 0, kBlockRecordSize);
    const QByteArray name = CutAtBoundary(r.name, kBlockNameSize);
    const QByteArray file = CutAtBoundary(r.fileName, kBlockFileSize);
    std::memcpy(out, name.constData(), size_t(name.size()));
    std::memcpy(out + kBlockNameSize, file.constData(), size_t(file.size()));
}

BlockRecord DecodeBlock(const char *in)
{
    return {Field(in, kBlockNameSize), Field(in + kBlockNameSize, kBlockFileSize)};
}

QByteArray EncodeBlockConfig(const std::vector<BlockRecord> &blocks)
{
    return EncodeRecordArray<kBlockRecordSize>(blocks, EncodeBlock);
}

std::vector<BlockRecord> DecodeBlockConfig(QByteArrayView bytes)
{
    return DecodeRecordArray<kBlockRecordSize>(bytes, DecodeBlock);
}

QString EncodeBlockFile(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

QStringList CodesOfBlockText(const QString &text)
{
    QStringList codes;
    // Lines end at CR LF, a lone CR or a lone LF: a file edited outside TDX may use
    // bare LFs, and a code must never carry a line break.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : t.split(QLatin1Char('\n'), Qt::KeepEmptyParts))
        if (line.size() > 6)
            codes.append(line.right(6));
    return codes;
}

namespace {

// Windows opens a device, not a file, for these names in any folder and with any
// extension ("CON.blk" is the console).
bool IsDeviceName(const QString &fileName)
{
    QString stem = fileName.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                   QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(QStringLiteral("COM")) || stem.startsWith(QStringLiteral("LPT"))) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

}  // namespace

bool IsSafeBlockFileName(const QString &fileName)
{
    return !fileName.contains(QLatin1Char('\\')) && !fileName.contains(QLatin1Char('/')) &&
           !fileName.contains(QLatin1Char(':')) && !fileName.contains(QStringLiteral("..")) && !IsDeviceName(fileName);
}

QString BlockConfigPath(const QString &programDir)
{
    return BlockFolder(programDir) + QDir::separator() + QStringLiteral("blocknew.cfg");
}

Result<std::vector<BlockRecord>> ReadBlockConfig(const QString &programDir)
{
    auto bytes = ReadFileBytes(BlockConfigPath(programDir), true);
    if (!bytes.ok())
        return bytes.status;
    return DecodeBlockConfig(bytes.value);
}

Result<QStringList> ReadBlockCodes(const QString &programDir, const QString &fileName)
{
    const QString file = fileName.isEmpty() ? kOwnBlockFile : fileName;
    if (!IsSafeBlockFileName(file))
        return Status::BadFormat(QStringLiteral("ReadBlockCodes"),
                                 QStringLiteral("block file name leaves the block folder: ") + file);
    auto text = ReadTextFileCrLf(BlockFolder(programDir) + QDir::separator() + file + QStringLiteral(".blk"));
    if (!text.ok())
        return text.status;
    return CodesOfBlockText(text.value);
}

}  // namespace lumenra::store::tdx
