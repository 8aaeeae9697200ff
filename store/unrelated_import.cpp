// Unrelated series: one value per date, bound to no stock, one .oth file per data name.
#include "base/logtime.h"
#include "store/dzhstore.h"
#include "store/import_common.h"
#include "store/importers.h"
#include "store/series_merge.h"

#include <QElapsedTimer>

#include <unordered_set>
#include <vector>

namespace lumenra::store {

using namespace detail;

ImportOutcome 无关序列导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                        const ImportOptions &options)
{
    const QString word = KindWord(u"【无关序列】");
    auto fail = [&](const Status &status, const QString &detail) {
        sink.log(LogLine(FailureText(word, name, detail)));
        return ImportOutcome{ImportOutcome::Kind::Failed, status};
    };

    MakeFolderPath(SelfDataFolder(root));

    auto input = LoadInput(inputPath);
    if (!input.ok())
        return fail(input.status, QStringLiteral("无法读取文件：") + input.status.detail());
    const QByteArrayView text = input.value.text();
    const bool utf8 = input.value.utf8();
    const qsizetype lineCount = CountCrLf(text);
    if (lineCount == 0) {
        sink.log(LogLine(WarningText(word, name, NoLineBreakDetail(inputPath))));
        return {ImportOutcome::Kind::NothingToImport, {}};
    }

    sink.log(LogLine(QStringLiteral(" 开始导入【无关序列】数据名：") + name + QStringLiteral("\t条数：") +
                     QString::number(lineCount)));
    sink.setBarValue(Bar::File, 0);
    sink.setBarMax(Bar::File, int(std::min<qsizetype>(lineCount, INT32_MAX)));
    sink.setBarText(Bar::File, QStringLiteral("正在整理。。。"));
    QElapsedTimer clock;
    clock.start();

    // Lines are collected from the last to the first, so the list holds them in
    // reverse input order.
    std::vector<NewEntry> list;
    list.reserve(size_t(lineCount));
    qsizetype invalidDates = 0;
    qsizetype end = text.size();
    for (qsizetype index = lineCount; index >= 0; --index) {
        qsizetype start = 0;
        if (index > 0) {
            // The CR LF that ends the previous piece.
            qsizetype at = end - 1;
            while (!(text[at] == '\n' && at > 0 && text[at - 1] == '\r'))
                --at;
            start = at + 1;
        }
        const QByteArrayView piece = text.sliced(start, end - start);
        if (const qsizetype tab = FindTab(piece); tab >= 0) {
            const QByteArrayView dateField = piece.first(tab);
            const QByteArrayView valueField = FieldAt(piece, tab + 1);
            int32_t time = 0;
            if (!FastDate(dateField, time)) {
                DateKind kind;
                auto parsed = codec::IsAscii(dateField)
                                  ? DateToUnix(dateField, &kind)
                                  : DateToUnix(QStringView(DecodeField(dateField, utf8)), &kind);
                if (!parsed.ok())
                    return fail(parsed.status,
                                LineDetail(index + 1, QStringLiteral("日期超出范围：") + DecodeField(dateField, utf8)));
                if (kind == DateKind::Invalid)
                    ++invalidDates;
                time = parsed.value;
            }
            double value;
            if (!FastDecimal(valueField, value))
                value = LeadingNumber(valueField);
            NewEntry e;
            e.time = time;
            e.value = ToSingle(value);
            e.keep = time >= 1000000000 || PassesLengthRule(time, CharCount(valueField, utf8));
            list.push_back(e);
        }
        if (index % 100 == 0) {
            sink.setBarValue(Bar::File, int(std::min<qsizetype>(index, INT32_MAX)));
            sink.letEventsThrough();
        }
        end = start - 2;
    }
    input.value.release();

    sink.setBarMax(Bar::File, kMaxCodeNumber);
    sink.setBarText(Bar::File, QStringLiteral("更新数据。。。"));

    if (!list.empty()) {
        const QString path = UnrelatedFilePath(root, name);
        auto stored = ReadSeriesFile(path);
        if (!stored.ok())
            return fail(stored.status, QStringLiteral("无法读取文件：") + stored.status.detail());
        // Stored records follow the new entries in their stored order, unless their
        // time is already in the list; the list is not sorted.
        std::unordered_set<int32_t> times;
        times.reserve(list.size() + stored.value.size());
        for (const NewEntry &e : list)
            times.insert(e.time);
        for (const SeriesRecord &r : stored.value)
            if (times.insert(r.time).second)
                list.push_back(FromStored(r));
        std::vector<SeriesRecord> out;
        out.reserve(list.size());
        for (const NewEntry &e : list)
            if (e.keep)
                out.push_back({e.time, e.value});
        if (const Status st = WriteSeriesFile(path, out, options.sync); !st.ok())
            return fail(st, QStringLiteral("无法写入文件：") + st.detail());
        sink.setBarValue(Bar::File, 1);
        sink.setBarText(Bar::File, QStringLiteral("正在更新。。。"));
        sink.letEventsThrough();
    }

    sink.log(LogLine(QStringLiteral(" 导入成功【无关序列】数据名：") + name + QStringLiteral("\t耗时：") +
                     SecondsText(clock.elapsed()) + QStringLiteral("秒")));
    if (invalidDates > 0)
        sink.log(LogLine(WarningText(word, name, InvalidDatesDetail(invalidDates))));
    sink.setBarText(Bar::File, QStringLiteral("完成100%"));
    sink.setBarValue(Bar::File, sink.barMax(Bar::File));
    return {};
}

}  // namespace lumenra::store
