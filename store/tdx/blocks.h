#pragma once
// TDX's user blocks (自定义板块): the list T0002\blocknew\blocknew.cfg and one .blk text
// file per block, both under the TDX directory.
//
// Block record of blocknew.cfg, 120 bytes, no header:
//   offset 0   50 bytes  name       the name shown to the user, code-page-936 text, NUL-padded
//   offset 50  70 bytes  file name  the block file's name without ".blk", NUL-padded
// Each field is read up to its first NUL byte; a shorter last record is ignored.
//
// Block file T0002\blocknew\{file name}.blk: code-page-936 text, one stock per line, a
// market digit followed by the six-digit code (1 Shanghai, 0 Shenzhen). The built-in
// block 自选股 uses the file name "ZXG".
//
// Where these facts come from: the record layout, "ZXG" and the reading of the lines
// (last six characters of lines longer than six) are this program's own rules. The
// 120-byte record of 50 bytes of name and 70 of file name matches the public
// descriptions of blocknew.cfg by independent readers of TDX's files.
#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace lumenra::store::tdx {

inline constexpr int kBlockNameSize = 50;
inline constexpr int kBlockFileSize = 70;
inline constexpr int kBlockRecordSize = kBlockNameSize + kBlockFileSize;
static_assert(kBlockRecordSize == 120);

struct BlockRecord {
    QString name;
    QString fileName;  // without ".blk"
    friend bool operator==(const BlockRecord &, const BlockRecord &) = default;
};

// Writes one 120-byte record (each field cut to its size at a character boundary).
void EncodeBlock(const BlockRecord &r, char *out);
BlockRecord DecodeBlock(const char *in);
QByteArray EncodeBlockConfig(const std::vector<BlockRecord> &blocks);
std::vector<BlockRecord> DecodeBlockConfig(QByteArrayView bytes);

// A block file text, one "market digit + code" per line, each line ended by CR LF.
QString EncodeBlockFile(const QStringList &lines);
// The codes of a block file's text: the last six characters of every line longer
// than six characters; lines end at CR LF, CR or LF.
QStringList CodesOfBlockText(const QString &text);

// A file name from blocknew.cfg is read only when it names a file of the block folder:
// no path separator, ":" or "..", and no Windows device name (CON, NUL, COM1, ...).
bool IsSafeBlockFileName(const QString &fileName);

// {programDir}\T0002\blocknew\blocknew.cfg; NotFound for a missing file.
QString BlockConfigPath(const QString &programDir);
[[nodiscard]] Result<std::vector<BlockRecord>> ReadBlockConfig(const QString &programDir);
// The codes of a block; "ZXG" for an empty file name. A missing block file has no
// codes; an unsafe file name is refused with BadFormat.
[[nodiscard]] Result<QStringList> ReadBlockCodes(const QString &programDir, const QString &fileName);

inline const QString kOwnBlockName = QStringLiteral("自选股");
inline const QString kOwnBlockFile = QStringLiteral("ZXG");

}  // namespace lumenra::store::tdx
