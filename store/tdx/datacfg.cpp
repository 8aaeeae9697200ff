
#include "store/tdx/datacfg.h"

#include "base/atomicfile.h"
#include "base/codec.h"
#include "base/fspath.h"
#include "base/platform/files.h"
#include "base/textfile.h"
#include "store/tdx/files.h"
#include "store/recordcoding.h"

#include <QDir>

#include <cstring>
#include <optional>
#include <set>

namespace lumenra::store::tdx {

QByteArray ConfigNameBytes(const QString &name)
{
    QByteArray out = codec::WholeCharsWithin(codec::Encode(name), kCfgNameSize).toByteArray();
    // A zero byte would end the name early for every reader.
    if (const qsizetype nul = out.indexOf('\0'); nul >= 0)
        out.truncate(nul);
    return out;
}

QByteArray StampBytes(const QTime &time)
{
    return QStringLiteral("%1%2")
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .toLatin1();
}

void EncodeDataConfig(const DataConfigRecord &r, char *out)
{
    std::memset(out, 0, kDataConfigRecordSize);
    PutLE16(out, r.number);
    out[kCfgTypeOffset] = char(r.type);
    std::memcpy(out + kCfgNameOffset, r.name.constData(), size_t(std::min<qsizetype>(r.name.size(), kCfgNameSize)));
    std::memcpy(out + kCfgStampOffset, r.stamp.constData(), size_t(std::min<qsizetype>(r.stamp.size(), kCfgStampSize)));
}

DataConfigRecord DecodeDataConfig(const char *in)
{
    DataConfigRecord r;
    r.number = GetLE16(in);
    r.type = static_cast<uint8_t>(in[kCfgTypeOffset]);
    const char *name = in + kCfgNameOffset;
    const auto *end = static_cast<const char *>(std::memchr(name, 0, kCfgNameSize));
    r.name = QByteArray(name, end ? end - name : kCfgNameSize);
    r.stamp = QByteArray(in + kCfgStampOffset, kCfgStampSize);
    return r;
}

QByteArray EncodeDataConfigFile(const std::vector<DataConfigRecord> &records)
{
    return EncodeRecordArray<kDataConfigRecordSize>(records, EncodeDataConfig);
}

std::vector<DataConfigRecord> DecodeDataConfigFile(QByteArrayView bytes)
{
    return DecodeRecordArray<kDataConfigRecordSize>(bytes, DecodeDataConfig);
}

Result<std::vector<DataConfigRecord>> ReadDataConfig(const QString &root)
{
    const QString path = DataConfigPath(root);
    auto bytes = ReadFileBytes(path, true);
    if (!bytes.ok())
        return bytes.status;
    if (bytes.value.size() % kDataConfigRecordSize != 0)
        return Status::BadFormat(QStringLiteral("datacfg.dat"),
                                 path + QStringLiteral(": length %1 is not a whole number of 60-byte records; "
                                                       "the file is damaged and is not read")
                                            .arg(bytes.value.size()));
    return DecodeDataConfigFile(bytes.value);
}

std::vector<DataItem> DataItemsOf(const std::vector<DataConfigRecord> &records)
{
    std::vector<DataItem> items;
    items.reserve(records.size());
    for (const DataConfigRecord &r : records)
        items.push_back(
            {codec::Decode(r.name), int(r.number), r.type == 0 ? QStringLiteral("0") : QStringLiteral("1")});
    return items;
}

namespace {

CreateOutcome Damaged(const Status &status) { return {-1, status, CreateRefusal::None, {}}; }
CreateOutcome Refused(CreateRefusal why) { return {0, {}, why, {}}; }

// Cuts the file back to its old length: an append is undone without needing any free
// space. True when the file then holds exactly the old bytes.
bool CutBack(const QString &path, const QByteArray &old)
{
    {
        platform::NativeFile file;
        if (file.open(path, platform::NativeFile::Mode::ReadWrite) != 0 || file.truncate(old.size()) != 0 ||
            file.close() != 0)
            return false;
    }
    const auto now = ReadFileBytes(path, true);
    return now.ok() && now.value == old;
}

const QString kCreateContext = QStringLiteral("CreateDataNumber");

// A wanted number or a type that no record can hold.
std::optional<Status> BadRequest(const CreateRequest &request)
{
    if (request.wanted != -1 && (request.wanted < 1 || request.wanted > kLastNumber))
        return Status::OutOfRange(kCreateContext, QStringLiteral("data number outside 1 to 65535"));
    if (request.type != kTypeString && request.type != kTypeSeries)
        return Status::BadFormat(kCreateContext, QStringLiteral("type is neither 0 nor 1"));
    return std::nullopt;
}

// The old content (empty for a missing file): the record goes after it. A record appended
// after a partial one would start off the 60-byte grid, and TDX would misread it and
// everything after it.
Result<QByteArray> ReadOldContent(const QString &cfg, bool existed)
{
    QByteArray old;
    if (existed) {
        auto bytes = ReadFileBytes(cfg, true);
        if (!bytes.ok())
            return bytes.status;
        old = std::move(bytes.value);
    }
    if (old.size() % kDataConfigRecordSize != 0)
        return Status::BadFormat(kCreateContext, cfg + QStringLiteral(": length %1 is not a whole number of "
                                                                      "60-byte records")
                                                           .arg(old.size()));
    return old;
}

struct NumberChoice {
    int number = 0;
    CreateRefusal refusal = CreateRefusal::None;
};

// The number for the request, or why it is refused. The file's own items count as known
// even when the caller's list has not been refreshed. A name counts as taken when it would
// be stored as a known one (cut to 48 bytes, code page 936), so TDX never lists two items
// of one name.
NumberChoice ChooseNumber(const CreateRequest &request, const std::vector<DataItem> &known, const QByteArray &old)
{
    // A character code page 936 lacks would be stored as "?", another name than asked for.
    if (codec::Decode(codec::Encode(request.name)) != request.name)
        return {0, CreateRefusal::NameNotStorable};
    std::set<int> used;
    bool nameTaken = false;
    const QString storedName = codec::Decode(ConfigNameBytes(request.name));
    std::vector<DataItem> all = known;
    for (const DataItem &item : DataItemsOf(DecodeDataConfigFile(old)))
        all.push_back(item);
    for (const DataItem &item : all) {
        used.insert(item.number);
        nameTaken = nameTaken || item.name == request.name || item.name == storedName;
    }
    if (request.wanted != -1)
        return used.count(request.wanted) ? NumberChoice{0, CreateRefusal::NumberTaken} : NumberChoice{request.wanted};
    if (nameTaken)
        return {0, CreateRefusal::NameTaken};
    for (int n = kFirstAutoNumber; n <= kLastAutoNumber; ++n)
        if (!used.count(n))
            return {n};
    return {0, CreateRefusal::NoFreeNumber};
}

// A copy of the old content beside the file, verified before the file is touched.
Status KeepBackupCopy(const QString &backup, const QByteArray &old, const QString &programDir)
{
    if (FileExists(backup))
        (void)MoveAside(backup, programDir);  // replaced below in any case
    if (Status st = ReplaceFileAtomically(backup, old); !st.ok())
        return st;
    auto copy = ReadFileBytes(backup, true);
    if (!copy.ok() || copy.value != old)
        return copy.ok() ? Status::IoError(kCreateContext, backup) : copy.status;
    return {};
}

// The 60 bytes of the new record.
QByteArray NewRecordBytes(const CreateRequest &request, int number)
{
    DataConfigRecord record;
    record.number = uint16_t(number);
    record.type = uint8_t(request.type);
    record.name = ConfigNameBytes(request.name);
    record.stamp = StampBytes(request.now);
    QByteArray bytes(kDataConfigRecordSize, '\0');
    EncodeDataConfig(record, bytes.data());
    return bytes;
}

// After an append that did not check out (why): the append undone, and the report of
// what the file is now. The file is cut back to its old length, which needs no free space
// (a full disk is the usual cause); only when the old bytes themselves changed is the copy
// written back whole. The backup copy stays where it is. Without an old file, the
// unverified new one is set aside so that TDX never reads it.
CreateOutcome UndoAppend(const CreateRequest &request, const Status &why, const QByteArray &old, bool existed)
{
    const QString cfg = DataConfigPath(request.root);
    const QString backup = DataConfigBackupPath(request.root);
    const QString goodCopy =
        existed ? QStringLiteral("; the file as it was is kept in ") + QDir::toNativeSeparators(backup) : QString();
    const auto report = [&](const QString &extra) {
        return Damaged(Status::Error(why.code(), why.context(), why.detail() + extra + goodCopy));
    };
    if (existed) {
        if (!CutBack(cfg, old)) {
            if (Status st = ReplaceFileAtomically(cfg, old); !st.ok())
                return report(QStringLiteral("; the file could not be put back: ") + st.message());
        }
        return report(QStringLiteral("; the file was put back as it was"));
    }
    if (FileExists(cfg)) {
        // When even setting it aside fails, the report says the file is still there.
        if (Status st = MoveAside(cfg, request.programDir); !st.ok())
            return report(QStringLiteral("; left in place: ") + st.message());
    }
    return Damaged(why);
}

}  // namespace

QString CreateRefusalText(const QString &name, CreateRefusal refusal, int wanted)
{
    const QString head = QStringLiteral("创建失败 ") + name;
    switch (refusal) {
    case CreateRefusal::NoFreeNumber:
        return head + QStringLiteral(" 没有空闲的数据号（%1至%2均已使用），请手动输入一个数据号")
                          .arg(kFirstAutoNumber)
                          .arg(kLastAutoNumber);
    case CreateRefusal::NameNotStorable:
        return head + QStringLiteral(" 数据名含有GBK（代码页936）无法保存的字符");
    case CreateRefusal::NumberTaken:
        return head + QStringLiteral(" 数据名存在（数据号 %1 已被使用）").arg(wanted);
    case CreateRefusal::NameTaken:
    case CreateRefusal::None:
        break;
    }
    return head + QStringLiteral(" 数据名存在");
}

CreateOutcome CreateDataNumber(const CreateRequest &request, const std::vector<DataItem> &known)
{
    if (const auto bad = BadRequest(request))
        return Damaged(*bad);
    const QString cfg = DataConfigPath(request.root);
    const QString backup = DataConfigBackupPath(request.root);
    const bool existed = FileExists(cfg);
    const Result<QByteArray> old = ReadOldContent(cfg, existed);
    if (!old.ok())
        return Damaged(old.status);

    // Nothing is touched when the request is refused.
    const NumberChoice choice = ChooseNumber(request, known, old.value);
    if (choice.refusal != CreateRefusal::None)
        return Refused(choice.refusal);
    if (existed) {
        if (Status st = KeepBackupCopy(backup, old.value, request.programDir); !st.ok())
            return Damaged(st);
    }

    // The new record goes to the end of the file as it is; the file must then be the old
    // bytes followed by the record.
    const QByteArray bytes = NewRecordBytes(request, choice.number);
    const Status written = PutBytesAt(cfg, bytes, old.value.size() + 1);
    if (request.pause)
        request.pause();
    const auto now = ReadFileBytes(cfg, true);
    if (written.ok() && now.ok() && now.value == old.value + bytes) {
        if (existed)
            (void)MoveAside(backup, request.programDir);  // a copy left behind does no harm
        return {choice.number, {}, CreateRefusal::None, codec::Decode(ConfigNameBytes(request.name))};
    }
    const Status why = !written.ok() ? written
                       : !now.ok()
                           ? now.status
                           : Status::IoError(kCreateContext, cfg + QStringLiteral(": the file is not as written"));
    return UndoAppend(request, why, old.value, existed);
}

}  // namespace lumenra::store::tdx
