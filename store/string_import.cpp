// String data: one text per stock code, one .str file of 256-byte records per data name.
#include "base/fspath.h"
#include "base/logtime.h"
#include "base/textfile.h"
#include "store/dzhstore.h"
#include "store/import_common.h"
#include "store/importers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace lumenra::store {

using namespace detail;

namespace {

constexpr int kMaxSlots = 100000;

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

QString Description(const Status &st)
{
    return NumberOf(st).text + QStringLiteral("：") + st.detail();
}

// Code to slot, in order of first appearance. Codes and texts are views into the store
// file's bytes and the input; only texts that had to be converted are held here.
class SlotTable {
public:
    void reserve(qsizetype n)
    {
        index_.reserve(n);
        codes_.reserve(size_t(n));
        texts_.reserve(size_t(n));
    }
    // False when a 100,001st code would be needed.
    bool put(QByteArrayView code, QByteArrayView text)
    {
        const auto it = index_.constFind(code);
        if (it != index_.constEnd()) {
            texts_[size_t(*it)] = text;
            return true;
        }
        if (codes_.size() >= size_t(kMaxSlots))
            return false;
        index_.insert(code, int(codes_.size()));
        codes_.push_back(code);
        texts_.push_back(text);
        return true;
    }
    // Keeps converted bytes alive for as long as the table.
    QByteArrayView hold(QByteArray bytes) { return held_.emplace_back(std::move(bytes)); }

    size_t size() const { return codes_.size(); }
    QByteArrayView code(size_t i) const { return codes_[i]; }
    QByteArrayView text(size_t i) const { return texts_[i]; }

private:
    QHash<QByteArrayView, int> index_;
    std::vector<QByteArrayView> codes_;
    std::vector<QByteArrayView> texts_;
    std::deque<QByteArray> held_;
};

Status TooManyCodes(const QString &name)
{
    return Status::Error(ErrorCode::OutOfRange, name, QStringLiteral("超过100000个代码"));
}

}  // namespace

ImportOutcome 字符串导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                       const ImportOptions &options)
{
    sink.log(LogLine(QStringLiteral(" 开始导入【字符串】数据名：") + name));
    const QString storePath = StringFilePath(root, name);

    // A failure while the store file is read: message box, trace log and log line; the
    // store file is not written.
    auto failReading = [&](const Status &st) {
        const ErrorNumber num = NumberOf(st);
        const QString desc = Description(st);
        sink.messages().show(MessageIcon::Warning, QStringLiteral("Lumenra"),
                             QStringLiteral("错 误 行: \t0\r\n错 误 号: \t") + QString::number(num.number) +
                                 QStringLiteral("\r\n详    细: \t") + desc);
        sink.trace(DateTimeStamp() + QStringLiteral(" 写入字符串(") + name + QStringLiteral(")数据错误") +
                   QString::number(num.number) + QStringLiteral("\t详细:") + desc);
        sink.log(LogLine(QStringLiteral(" 导入【字符串】数据名：") + name + QStringLiteral("\t 数据错误") +
                         QString::number(num.number) + QStringLiteral("\t详细:") + desc));
        return ImportOutcome{ImportOutcome::Kind::Failed, st};
    };
    // A failure while the input is read or the store file written: one log line.
    auto failWriting = [&](const Status &st) {
        const ErrorNumber num = NumberOf(st);
        sink.log(LogLine(QStringLiteral(" 写入大智慧字符串错误 数据名：") + name + QString::number(num.number) +
                         QStringLiteral("\t详细:") + Description(st)));
        return ImportOutcome{ImportOutcome::Kind::Failed, st};
    };

    // The existing store file; its folder is not created here, so a missing SelfData
    // folder is a failure.
    const QFileInfo storeInfo(ToFsPath(storePath));
    if (!storeInfo.dir().exists())
        return failReading(Status::Error(ErrorCode::PathNotFound, name, storePath + QStringLiteral(": 所在文件夹不存在")));
    SlotTable table;
    auto stored = ReadFileBytes(storePath);
    if (!stored.ok())
        return failReading(stored.status);
    const qsizetype storedCount = stored.value.size() / kStringRecordSize;
    for (qsizetype i = 0; i < storedCount; ++i) {
        const char *rec = stored.value.constData() + i * kStringRecordSize;
        // The code is the field without its zero bytes: usually just the bytes before them.
        QByteArrayView code(rec, kStringCodeSize);
        if (const auto *nul = static_cast<const char *>(std::memchr(rec, 0, kStringCodeSize))) {
            const qsizetype n = nul - rec;
            const bool zeroTail = std::all_of(nul, rec + kStringCodeSize, [](char c) { return c == 0; });
            code = zeroTail ? QByteArrayView(rec, n) : table.hold(DecodeString(rec).code);
        }
        const char *text = rec + kStringCodeSize;
        const auto *nul = static_cast<const char *>(std::memchr(text, 0, kStringTextSize));
        if (!table.put(code, QByteArrayView(text, nul ? nul - text : kStringTextSize)))
            return failReading(TooManyCodes(name));
    }

    auto input = LoadInput(inputPath);
    if (!input.ok())
        return failWriting(input.status);
    const QByteArrayView text = input.value.text();
    const bool utf8 = input.value.utf8();
    const qsizetype lineCount = CountCrLf(text);
    if (lineCount > 0) {
        table.reserve(storedCount + lineCount + 1);
        for (qsizetype start = 0;;) {
            const qsizetype crlf = FindCrLf(text, start);
            const QByteArrayView piece = text.sliced(start, (crlf < 0 ? text.size() : crlf) - start);
            if (const qsizetype tab = FindTab(piece); tab >= 0) {
                QByteArrayView code = piece.first(tab);
                QByteArrayView value = FieldAt(piece, tab + 1);
                if (utf8 && !codec::IsAscii(code))
                    code = table.hold(FieldToGbk(code, utf8));
                if (code.contains('\0')) {
                    QByteArray tight = code.toByteArray();
                    tight.replace('\0', QByteArrayView());
                    code = table.hold(std::move(tight));
                }
                if (utf8 && !codec::IsAscii(value))
                    value = table.hold(FieldToGbk(value, utf8));
                if (!table.put(code, value))
                    return failWriting(TooManyCodes(name));
            }
            if (crlf < 0)
                break;
            start = crlf + 2;
        }
    }

    if (table.size() == 0) {
        // Nothing to write: the file stays as it was, or is left empty when it was missing.
        if (!storeInfo.exists())
            ReplaceFile(storePath, QByteArrayView(), options.sync);
        return failWriting(Status::Error(ErrorCode::OutOfRange, name, QStringLiteral("没有任何代码可写入")));
    }

    QByteArray bytes(qsizetype(table.size()) * kStringRecordSize, Qt::Uninitialized);
    for (size_t i = 0; i < table.size(); ++i) {
        EncodeString(table.code(i), ByteLeftBytes(table.text(i), kStringTextBudget),
                     bytes.data() + qsizetype(i) * kStringRecordSize);
        if (i % 100 == 0)
            sink.letEventsThrough();
    }
    if (const Status st = ReplaceFile(storePath, bytes, options.sync); !st.ok())
        return failWriting(st);

    sink.log(LogLine(QStringLiteral(" 导入成功【字符串】数据名：") + name));
    // Nothing of a file without CR LF was imported: say so after the usual lines.
    if (lineCount == 0)
        sink.log(LogLine(WarningText(QStringLiteral("【字符串】"), name, NoLineBreakDetail(inputPath))));
    return {};
}

}  // namespace lumenra::store
