// Unrelated series: one value per date, bound to no stock, one .oth file per data name.
#include "store/dzhstore.h"
#include "store/import_common.h"
#include "store/importers.h"
#include "store/series_common.h"

#include <unordered_set>
#include <vector>

namespace lumenra::store {

using namespace detail;

ImportOutcome 无关序列导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                        const ImportOptions &options)
{
    MakeFolderPath(SelfDataFolder(root));

    SeriesImport run(QStringLiteral("【无关序列】"), name, sink);
    if (auto done = run.begin(inputPath))
        return *done;
    const QByteArrayView text = run.text();

    // Lines are collected from the last to the first, so the list holds them in
    // reverse input order.
    std::vector<NewEntry> list;
    list.reserve(size_t(run.lineCount()));
    qsizetype end = text.size();
    for (qsizetype index = run.lineCount(); index >= 0; --index) {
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
            const auto time = run.time(piece.first(tab), index + 1);
            if (!time)
                return run.failure();
            list.push_back(run.entry(*time, FieldAt(piece, tab + 1)));
        }
        if (index % 100 == 0) {
            sink.setBarValue(Bar::File, int(std::min<qsizetype>(index, INT32_MAX)));
            sink.letEventsThrough();
        }
        end = start - 2;
    }
    run.releaseInput();

    sink.setBarMax(Bar::File, kMaxCodeNumber);
    sink.setBarText(Bar::File, QStringLiteral("更新数据。。。"));

    if (!list.empty()) {
        const QString path = UnrelatedFilePath(root, name);
        auto stored = ReadSeriesFile(path);
        if (!stored.ok())
            return run.fail(stored.status, QStringLiteral("无法读取文件：") + stored.status.detail());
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
            return run.fail(st, QStringLiteral("无法写入文件：") + st.detail());
        sink.setBarValue(Bar::File, 1);
        sink.setBarText(Bar::File, QStringLiteral("正在更新。。。"));
        sink.letEventsThrough();
    }
    return run.finish();
}

}  // namespace lumenra::store
