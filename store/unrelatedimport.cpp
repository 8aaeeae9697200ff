// Unrelated series: one value per date, bound to no stock, one .oth file per data name.
#include "base/atomicfile.h"
#include "base/crlflines.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "store/importers.h"
#include "store/logtexts.h"
#include "store/seriescommon.h"
#include "store/seriesfile.h"
#include "store/storepaths.h"

#include <unordered_set>
#include <vector>

namespace lumenra::store {

using namespace detail;

namespace {

// Collects the input's entries from the last line to the first, so the list holds them in
// reverse input order; false when a line's time fails the run (run.failure() says how).
bool CollectLines(SeriesImport &run, ImportSink &sink, std::vector<NewEntry> &list)
{
    list.reserve(size_t(run.lineCount()));
    CrLfPiecesBackward pieces(run.text(), run.lineCount());
    qsizetype index = run.lineCount();
    for (QByteArrayView piece; pieces.next(piece); --index) {
        if (const qsizetype tab = FindTab(piece); tab >= 0) {
            // A first line that is a header (日期<TAB>数值): a date that is not a date and
            // a value without a number. It is skipped, and the log says so.
            bool invalid = false;
            const QByteArrayView valueField = FieldAt(piece, tab + 1);
            if (index == 0 && !HasLeadingNumber(valueField) && run.parseTime(piece.first(tab), invalid) && invalid) {
                run.noteHeaderSkipped();
            } else {
                const auto time = run.time(piece.first(tab), index + 1, piece);
                if (!time)
                    return false;
                if (const std::optional<NewEntry> e = run.entry(*time, valueField))
                    list.push_back(*e);
                else
                    run.skip(SkipReason::BadValue, index + 1, piece);
            }
        } else if (!IsBlankPiece(piece) && !(index == 0 && !HasDigit(piece))) {
            // An empty line, and a first line without TAB and digits (a title), are no data lines.
            run.skip(SkipReason::NoTab, index + 1, piece);
        }
        if (index % 100 == 0) {
            sink.setBarValue(Bar::File, int(std::min<qsizetype>(index, INT32_MAX)));
            sink.letEventsThrough();
        }
    }
    return true;
}

struct MergeCounts {
    qsizetype written = 0;   // new entries kept
    qsizetype replaced = 0;  // of those, entries whose time was stored
};

// The records of the new file: the new entries, then the stored records in their stored
// order unless their time is already in the list; the list is not sorted.
std::vector<SeriesRecord> MergeStored(std::vector<NewEntry> &list, const std::vector<SeriesRecord> &stored,
                                      MergeCounts &counts)
{
    std::unordered_set<int32_t> storedTimes;
    storedTimes.reserve(stored.size());
    for (const SeriesRecord &r : stored)
        storedTimes.insert(r.time);
    std::unordered_set<int32_t> times;
    times.reserve(list.size() + stored.size());
    for (const NewEntry &e : list) {
        times.insert(e.time);
        if (e.keep) {
            ++counts.written;
            counts.replaced += storedTimes.count(e.time) > 0;
        }
    }
    for (const SeriesRecord &r : stored)
        if (times.insert(r.time).second)
            list.push_back(FromStored(r));
    std::vector<SeriesRecord> out;
    out.reserve(list.size());
    for (const NewEntry &e : list)
        if (e.keep)
            out.push_back({e.time, e.value});
    return out;
}

}  // namespace

ImportOutcome 无关序列导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                           const ImportOptions &options)
{
    const QString path = UnrelatedFilePath(root, name);
    // A temporary file that a kill left beside the store file.
    if (!name.isEmpty())
        RemoveLeftoverTemporary(path);

    SeriesImport run(QStringLiteral("【无关序列】"), name, sink, InputKind::Unrelated);
    if (auto done = run.begin(inputPath))
        return *done;
    std::vector<NewEntry> list;
    if (!CollectLines(run, sink, list))
        return run.failure();
    run.releaseInput();

    sink.setBarMax(Bar::File, kMaxCodeNumber);
    sink.setBarText(Bar::File, QStringLiteral("更新数据。。。"));

    MergeCounts counts;
    if (!list.empty()) {
        // A folder that cannot be made shows as the failure to write the file.
        (void)MakeFolderPath(SelfDataFolder(root));
        auto stored = ReadSeriesFile(path);
        if (!stored.ok())
            return run.fail(UnreadableFileDetail(stored.status.detail()));
        const std::vector<SeriesRecord> out = MergeStored(list, stored.value, counts);
        if (const Status st = WriteSeriesFile(path, out, options.sync); !st.ok())
            return run.fail(UnwritableFileDetail(st.detail()));
        sink.setBarValue(Bar::File, 1);
        sink.setBarText(Bar::File, QStringLiteral("正在更新。。。"));
        sink.letEventsThrough();
    }
    return run.finish(counts.written - counts.replaced, counts.replaced,
                      counts.written > 0 || !list.empty() ? 1 : 0, QStringLiteral("文件"));
}

}  // namespace lumenra::store
