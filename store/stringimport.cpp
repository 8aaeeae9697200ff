// String data: one text per stock code, one .str file of 256-byte records per data name.
#include "base/codec.h"
#include "base/crlflines.h"
#include "base/fspath.h"
#include "base/logtime.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "base/workpool.h"
#include "store/importers.h"
#include "store/inputtext.h"
#include "store/logtexts.h"
#include "store/records.h"
#include "store/storepaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace lumenra::store {

using namespace detail;

namespace {

constexpr int kMaxSlots = 100000;
const QString kWord = QStringLiteral("【字符串】");
const QString kContext = QStringLiteral("字符串导入");

// The error numbers users know from DZH-era tools, with their descriptions.
struct ErrorNumber {
    int number;
    QString text;
};

ErrorNumber NumberOf(const Status &st)
{
    switch (st.code()) {
    case ErrorCode::OutOfRange:
        return {9, QStringLiteral("下标越界")};
    case ErrorCode::NotFound:
    case ErrorCode::PathNotFound:
        return {76, QStringLiteral("路径未找到")};
    case ErrorCode::AccessDenied:
        return {70, QStringLiteral("拒绝的权限")};
    default:
        return {75, QStringLiteral("路径/文件访问错误")};
    }
}

QString Description(const Status &st) { return NumberOf(st).text + QStringLiteral("：") + st.detail(); }

// Code to slot, in order of first appearance. A slot holds its code (at most 12 bytes,
// zero-padded) and a view of its text, already cut to what its record keeps (at most
// 243 bytes); a text is a view into the input, into copies of the stored texts or into
// texts that had to be converted, both held here. The lookup from code to slot is an
// open-addressing index of 4-byte entries, small enough to stay in the cache for
// 100,000 codes, over 24-byte slots.
class SlotTable {
public:
    void reserve(qsizetype n)
    {
        const size_t codes = size_t(std::min<qsizetype>(n, kMaxSlots + 1));
        slots_.reserve(codes);
        grow(codes);
    }
    // The code's slot, made when it has none; -1 when a 100,001st code would be needed.
    // code is at most kStringCodeSize bytes, text at most 255 (see StoredText).
    qsizetype put(QByteArrayView code, QByteArrayView text)
    {
        Q_ASSERT(code.size() <= kStringCodeSize);
        Q_ASSERT(text.size() <= 0xFF);
        Slot key;
        if (!code.isEmpty())
            std::memcpy(key.code, code.data(), size_t(code.size()));
        key.codeLength = uint8_t(code.size());
        const uint64_t h = Hash(key);
        const uint32_t tag = TagOf(h);
        size_t at = h & mask_;
        for (; index_[at] != 0; at = (at + 1) & mask_) {
            const uint32_t e = index_[at];
            if ((e & ~kSlotMask) != tag)
                continue;
            Slot &slot = slots_[(e & kSlotMask) - 1];
            if (slot.sameCode(key)) {
                slot.setText(text);
                return qsizetype(e & kSlotMask) - 1;
            }
        }
        if (slots_.size() >= size_t(kMaxSlots))
            return -1;
        index_[at] = tag | uint32_t(slots_.size() + 1);
        key.setText(text);
        slots_.push_back(key);
        if (slots_.size() * 10 > index_.size() * 7)
            grow(slots_.size() + 1);
        return qsizetype(slots_.size()) - 1;
    }
    // Keeps converted bytes alive for as long as the table.
    QByteArrayView hold(QByteArray bytes) { return held_.emplace_back(std::move(bytes)); }
    // A copy of bytes that lives as long as the table, in blocks of 1 MiB (a block is
    // never moved, so earlier copies stay where they are).
    QByteArrayView keep(QByteArrayView bytes)
    {
        constexpr qsizetype kKeptBlock = qsizetype(1) << 20;
        if (bytes.size() > kKeptBlock)
            return hold(bytes.toByteArray());
        if (kept_.empty() || keptUsed_ + bytes.size() > kKeptBlock) {
            kept_.push_back(std::make_unique_for_overwrite<char[]>(size_t(kKeptBlock)));
            keptUsed_ = 0;
        }
        char *at = kept_.back().get() + keptUsed_;
        if (!bytes.isEmpty())
            std::memcpy(at, bytes.data(), size_t(bytes.size()));
        keptUsed_ += bytes.size();
        return QByteArrayView(at, bytes.size());
    }

    size_t size() const { return slots_.size(); }
    QByteArrayView code(size_t i) const { return QByteArrayView(slots_[i].code, slots_[i].codeLength); }
    QByteArrayView text(size_t i) const { return QByteArrayView(slots_[i].text, slots_[i].textLength); }

private:
    // A code with its text: the code's bytes zero-padded and its length, which together
    // are what codes are compared by.
    struct Slot {
        const char *text = nullptr;
        char code[kStringCodeSize] = {};
        uint8_t codeLength = 0;
        uint8_t textLength = 0;
        bool sameCode(const Slot &o) const
        {
            return codeLength == o.codeLength && std::memcmp(code, o.code, sizeof code) == 0;
        }
        void setText(QByteArrayView t)
        {
            text = t.data();
            textLength = uint8_t(t.size());
        }
    };
    static_assert(sizeof(Slot) == 24);
    // An index entry is 0 (empty) or the slot + 1 in its low 17 bits (100,000 slots
    // fit) with 15 more bits of the code's hash above them, so that the index takes 4
    // bytes a place and stays in the cache, and a slot is only looked at when those
    // bits match.
    static constexpr uint32_t kSlotMask = (uint32_t(1) << 17) - 1;
    static_assert(kMaxSlots < kSlotMask);
    static uint32_t TagOf(uint64_t hash) { return uint32_t(hash >> 49) << 17; }

    static uint64_t Hash(const Slot &k)
    {
        uint64_t a;
        uint32_t b;
        std::memcpy(&a, k.code, sizeof a);
        std::memcpy(&b, k.code + sizeof a, sizeof b);
        uint64_t h = a * 0x9E3779B97F4A7C15ull ^ ((uint64_t(b) << 8 | k.codeLength) * 0xC2B2AE3D27D4EB4Full);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }

    // Room for n codes at a load of at most 0.7 (a power of two), the codes placed again.
    void grow(size_t n)
    {
        size_t capacity = 16;
        while (capacity * 7 < n * 10)
            capacity *= 2;
        if (capacity <= index_.size())
            return;
        index_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (size_t slot = 0; slot < slots_.size(); ++slot) {
            const uint64_t h = Hash(slots_[slot]);
            size_t at = h & mask_;
            while (index_[at] != 0)
                at = (at + 1) & mask_;
            index_[at] = TagOf(h) | uint32_t(slot + 1);
        }
    }

    std::vector<uint32_t> index_ = std::vector<uint32_t>(16);
    size_t mask_ = 15;
    std::vector<Slot> slots_;
    std::deque<QByteArray> held_;
    std::vector<std::unique_ptr<char[]>> kept_;
    qsizetype keptUsed_ = 0;
};

// The code as its record holds it: at most its first 12 bytes, cut before a
// double-byte character that would not fit whole.
QByteArrayView CutCode(QByteArrayView code) { return codec::WholeCharsWithin(code, kStringCodeSize); }

// The text as its record holds it (see EncodeString).
QByteArrayView StoredText(QByteArrayView text) { return ByteLeftBytes(text, kStringTextBudget); }

Status TooManyCodes() { return Status::OutOfRange(kContext, QStringLiteral("超过100000个代码")); }

// The import's failures, each with the lines it owes the user.
struct StringFailures {
    ImportSink &sink;
    const QString &name;

    // The store file could not be read: message box, trace log and log line; the store
    // file is not written.
    ImportOutcome reading(const Status &st) const
    {
        const ErrorNumber num = NumberOf(st);
        const QString desc = Description(st);
        sink.messages().show(MessageIcon::Warning, QStringLiteral("Lumenra"), StringReadErrorMessage(num.number, desc));
        sink.trace(DateTimeStamp() + StringReadErrorTrace(name, num.number, desc));
        sink.log(LogLine(StringReadErrorText(name, num.number, desc)));
        return ImportOutcome{ImportOutcome::Kind::Failed};
    }
    // The input could not be read or the store file written: one log line.
    ImportOutcome writing(const Status &st) const
    {
        const ErrorNumber num = NumberOf(st);
        sink.log(LogLine(StringWriteErrorText(name, num.number, Description(st))));
        return ImportOutcome{ImportOutcome::Kind::Failed};
    }
    // An input that is no input at all (no data name, empty, not text): the reason alone.
    ImportOutcome input(const QString &reason) const
    {
        sink.log(LogLine(FailureText(kWord, name, reason)));
        return ImportOutcome{ImportOutcome::Kind::Failed};
    }
};

// Puts the stored records into the table, read a block at a time (a trailing part of a
// record is ignored).
Status ReadStoredRecords(const QString &storePath, SlotTable &table)
{
    constexpr qsizetype kReadBlock = qsizetype(1024) * kStringRecordSize;
    bool tooMany = false;
    const Status readStatus = ReadFilePieces(storePath, kReadBlock, [&](QByteArrayView block) {
        QByteArrayView in = block;
        for (StringRecordView v; ViewStringFrom(in, v);) {
            // The code is the field without its zero bytes: usually just the bytes before
            // them. The table copies the code; the text is copied here.
            const QByteArray spread = v.codeInPlace ? QByteArray() : DecodeString(v.record).code;
            if (table.put(v.codeInPlace ? v.code : QByteArrayView(spread), table.keep(StoredText(v.text))) < 0) {
                tooMany = true;
                return false;
            }
        }
        return true;
    });
    return tooMany ? TooManyCodes() : readStatus;
}

// What the input's lines did to the table.
struct MergedLines {
    Status status;               // TooManyCodes when a line needed a 100,001st code
    qsizetype replaced = 0;      // stored codes given a new text, each counted once
    bool headerSkipped = false;  // a first line 代码<TAB>简称
    SkippedLines skipped;
};

// The code of a line as its record stores it, any bytes it needed held by the table;
// empty when the line names no code.
std::optional<QByteArrayView> StoredCode(QByteArrayView code, bool utf8, SlotTable &table)
{
    if (code.contains('\0')) {
        QByteArray tight = code.toByteArray();
        tight.replace('\0', QByteArrayView());
        code = table.hold(std::move(tight));
    }
    // A code as the series read it: a prefix without digits and six digits, or six
    // digits with a market suffix, which is stored in the prefixed form.
    if (!ReadCode(code, utf8).ok())
        return std::nullopt;
    if (QByteArray prefixed = PrefixedCode(code); !prefixed.isEmpty())
        code = table.hold(std::move(prefixed));
    if (utf8 && !codec::IsAscii(code))
        code = table.hold(FieldToGbk(code, utf8));
    // Compared as stored: cut to the code field, at a character boundary.
    return CutCode(code);
}

// Puts each line's code and text into the table, after the stored slots.
MergedLines MergeLines(QByteArrayView text, bool utf8, SlotTable &table)
{
    MergedLines merged;
    const size_t storedSlots = table.size();
    std::vector<bool> touched(storedSlots, false);
    CrLfPieces pieces(text);
    qsizetype index = 0;
    for (QByteArrayView piece; pieces.next(piece); ++index) {
        const qsizetype tab = FindTab(piece);
        if (tab < 0) {
            // An empty line, and a first line without TAB and digits (a title such as
            // "代码 简称"), are no data lines.
            if (!IsBlankPiece(piece) && !(index == 0 && !HasDigit(piece)))
                merged.skipped.add(SkipReason::NoTab, index + 1, piece, utf8);
            continue;
        }
        // A first line that is a header (代码<TAB>简称): a code without any digit.
        if (index == 0 && !HasDigit(piece.first(tab))) {
            merged.headerSkipped = true;
            continue;
        }
        const std::optional<QByteArrayView> code = StoredCode(piece.first(tab), utf8, table);
        if (!code) {
            merged.skipped.add(SkipReason::BadCode, index + 1, piece, utf8);
            continue;
        }
        QByteArrayView value = FieldAt(piece, tab + 1);
        if (utf8 && !codec::IsAscii(value))
            value = table.hold(FieldToGbk(value, utf8));
        const qsizetype slot = table.put(*code, StoredText(value));
        if (slot < 0) {
            merged.status = TooManyCodes();
            return merged;
        }
        if (size_t(slot) < storedSlots && !touched[size_t(slot)]) {
            touched[size_t(slot)] = true;
            ++merged.replaced;
        }
    }
    return merged;
}

// Writes the table's records as the new store file. They are encoded a block at a time
// and written as they are ready, so the new file is never held whole; a helper thread
// encodes the next blocks while one is written. Events go through after each block.
Status WriteRecords(const QString &storePath, const SlotTable &table, ImportSink &sink, const ImportOptions &options)
{
    constexpr qsizetype kBlock = 256;  // records: 64 KiB, so the blocks in flight stay small
    constexpr int kBlocksAhead = 3;
    const qsizetype records = qsizetype(table.size());
    const ContentWriter produce = [&](const std::function<bool(QByteArrayView)> &write) {
        RunAhead((records + kBlock - 1) / kBlock, WorkerCount(options.workers), kBlocksAhead,
                 [&](qsizetype b, QByteArray &block) {
                     const qsizetype from = b * kBlock;
                     const qsizetype n = std::min(kBlock, records - from);
                     block.resize(n * kStringRecordSize);
                     for (qsizetype i = 0; i < n; ++i)
                         EncodeString(table.code(size_t(from + i)), table.text(size_t(from + i)),
                                      block.data() + i * kStringRecordSize);
                 },
                 [&](const QByteArray &block) {
                     if (!write(block))
                         return false;
                     sink.letEventsThrough();
                     return true;
                 });
    };
    return ReplaceFileAtomically(storePath, produce, options.sync);
}

}  // namespace

ImportOutcome 字符串导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                         const ImportOptions &options)
{
    sink.log(LogLine(StartText(kWord, name)));
    const QString storePath = StringFilePath(root, name);
    const StringFailures fail{sink, name};
    if (name.isEmpty())
        return fail.input(EmptyNameDetail());

    // The existing store file; its folder is not created here, so a missing SelfData
    // folder is a failure.
    const QFileInfo storeInfo(ToFsPath(storePath));
    if (!storeInfo.dir().exists())
        return fail.reading(
            Status::PathNotFound(kContext, DisplayPath(storePath) + QStringLiteral(": 所在文件夹不存在")));
    // A temporary file that a kill left beside the store file.
    RemoveLeftoverTemporary(storePath);
    // The input is read first so that the table is sized once for the stored codes and
    // the lines; a failure to read it is reported after any failure of the store file,
    // as before, except that an input that is no text is refused before anything else.
    auto input = LoadInput(inputPath, InputKind::String);
    if (!input.ok() && input.status.IsBadFormat())
        return fail.input(input.status.detail());
    const QByteArrayView text = input.ok() ? input.value.text() : QByteArrayView();
    const bool utf8 = input.ok() && input.value.utf8();

    SlotTable table;
    const qsizetype storedCount = storeInfo.exists() ? storeInfo.size() / kStringRecordSize : 0;
    table.reserve(storedCount + CountCrLf(text) + 1);
    if (const Status st = ReadStoredRecords(storePath, table); !st.ok())
        return fail.reading(st);
    if (!input.ok())
        return fail.writing(input.status);

    const size_t storedSlots = table.size();
    const MergedLines merged = MergeLines(text, utf8, table);
    if (!merged.status.ok())
        return fail.writing(merged.status);
    const qsizetype added = qsizetype(table.size() - storedSlots);

    ImportOutcome outcome;
    outcome.skippedLines = merged.skipped.count;
    outcome.firstSkippedLine = merged.skipped.firstLine;
    if (merged.skipped.count > 0) {
        outcome.firstSkippedReason = SkipReasonText(merged.skipped.firstReason);
        outcome.firstSkippedText = merged.skipped.firstText;
    }
    auto notes = [&] {
        if (merged.headerSkipped)
            sink.log(LogLine(WarningText(kWord, name, HeaderSkippedDetail())));
        if (merged.skipped.count > 0)
            sink.log(LogLine(WarningText(kWord, name, SkippedDetail(merged.skipped))));
    };
    if (added + merged.replaced == 0) {
        // Nothing of the input to store: the store file stays as it was (or missing).
        sink.log(LogLine(WarningText(kWord, name, NothingStoredDetail(merged.skipped.count))));
        notes();
        outcome.kind = ImportOutcome::Kind::NothingToImport;
        return outcome;
    }
    if (const Status st = WriteRecords(storePath, table, sink, options); !st.ok())
        return fail.writing(st);

    sink.log(LogLine(SuccessText(kWord, name)));
    sink.log(LogLine(WrittenText(added, merged.replaced, QStringLiteral("文件"), 1)));
    notes();
    outcome.newRecords = added;
    outcome.replacedRecords = merged.replaced;
    outcome.filesWritten = 1;
    return outcome;
}

}  // namespace lumenra::store
