#include "store/tdx/import.h"

#include "base/atomicfile.h"
#include "base/textfile.h"
#include "base/calendar.h"
#include "base/crlflines.h"
#include "base/textrules.h"
#include "store/fastparse.h"
#include "store/inputtext.h"
#include "store/logtexts.h"
#include "store/market.h"
#include "store/seriesfile.h"
#include "store/storepaths.h"
#include "store/seriescommon.h"
#include "store/tdx/files.h"
#include "store/tdx/signals.h"

#include <QDir>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace lumenra::store::tdx {

using namespace lumenra::store::detail;

namespace {

struct Line {
    int32_t code;
    int32_t date;  // yyyymmdd
    float value;
};

int32_t YmdOf(int32_t seconds)
{
    const CivilTime t = SecondsToCivil(seconds);
    return t.year * 10000 + t.month * 100 + t.day;
}

QString SignalFileName(int32_t code)
{
    return QString::number(MarketOfCodeNumber(code)) + QLatin1Char('_') +
           QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0')) + QStringLiteral(".dat");
}

// A line the fast reading did not take, read by the full rules: added to lines, skipped or
// taken for a heading; the outcome when it stops the import.
std::optional<ImportOutcome> ReadFullLine(QByteArrayView piece, qsizetype index, SeriesImport &run,
                                          std::vector<Line> &lines)
{
    const bool utf8 = run.utf8();
    const qsizetype tab1 = FindTab(piece);
    if (tab1 < 0) {
        // An empty line, and a first line without TAB and digits (a title), are no data lines.
        if (!IsBlankPiece(piece) && !(index == 0 && !HasDigit(piece)))
            run.skip(SkipReason::NoTab, index + 1, piece);
        return std::nullopt;
    }
    const qsizetype tab2 = FindTab(piece, tab1 + 1);
    if (tab2 < 0)
        return run.fail(LineDetail(index + 1, TooFewFieldsCause()));
    const QByteArrayView codeField = piece.first(tab1);
    const QByteArrayView dateField = piece.sliced(tab1 + 1, tab2 - tab1 - 1);
    const CodeRead read = ReadCode(codeField, utf8);
    if (read.verdict == CodeRead::Verdict::OutOfRange)
        return run.fail(LineDetail(index + 1, CodeOutOfRangeCause(QuotedField(codeField, utf8))));
    if (!read.ok() || read.number == 0) {
        // A first line whose code holds no digit is a heading: nothing to store.
        if (index == 0 && !HasDigit(codeField))
            run.noteHeaderSkipped();
        else
            run.skip(SkipReason::BadCode, index + 1, piece);
        return std::nullopt;
    }
    const auto t = run.time(dateField, index + 1, piece);
    if (!t)
        return run.failure();
    // A value that is no number, or none of single precision ("nan", "1e39"), is
    // refused rather than stored as 0 or infinity.
    const std::optional<NewEntry> e = run.entry(*t, FieldAt(piece, tab2 + 1));
    if (!e) {
        run.skip(SkipReason::BadValue, index + 1, piece);
        return std::nullopt;
    }
    lines.push_back({read.number, YmdOf(*t), e->value});
    return std::nullopt;
}

// Parse: the input's lines in input order, the bar showing every 100th; the outcome
// when a line stops the import.
std::optional<ImportOutcome> ReadLines(SeriesImport &run, ImportSink &sink, std::vector<Line> &lines)
{
    lines.reserve(size_t(run.lineCount()));
    CrLfPieces pieces(run.text());
    qsizetype index = 0;
    for (QByteArrayView piece; pieces.next(piece); ++index) {
        if (index % 100 == 0) {
            sink.setBarValue(Bar::File, int(std::min<qsizetype>(index, INT32_MAX)));
            sink.letEventsThrough();
        }
        int32_t code = 0, time = 0;
        double value = 0;
        qsizetype valueChars = 0;
        if (FastSeriesLine(piece, code, time, value, valueChars) && code != 0)
            lines.push_back({code, YmdOf(time), ToSingle(value)});
        else if (auto stop = ReadFullLine(piece, index, run, lines))
            return stop;
    }
    return std::nullopt;
}

QString SignalFilePath(const QString &folder, int32_t code)
{
    return folder + QDir::separator() + SignalFileName(code);
}

// With a run backup watching, every stock file is announced first, so that the journal
// goes to disk in one sync rather than in one per file. lines are grouped by stock.
Status AnnounceStockFiles(const QString &folder, const std::vector<Line> &lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (i == 0 || lines[i].code != lines[i - 1].code)
            // A refusal comes again when the file is written, and fails it there.
            (void)NoteBeforeChange(SignalFilePath(folder, lines[i].code), FileChange::Prepare);
    return NoteChangesAnnounced();
}

struct WriteCounts {
    qsizetype files = 0;
    qsizetype newRecords = 0;
    qsizetype replacedRecords = 0;
};

// A stock's stored records with its new lines: stored values keep their bits; of several
// stored records of one date the first stays; new values replace them, a later line over
// an earlier one. One record per date: a date given twice counts once.
std::vector<SignalRecord> MergeLines(const std::vector<SignalRecord> &old, std::span<const Line> news,
                                     WriteCounts &counts)
{
    std::map<int32_t, float> merged;
    for (const SignalRecord &r : old)
        merged.emplace(r.date, r.value);
    qsizetype newDates = 0;
    for (const Line &line : news) {
        const auto [at, added] = merged.insert_or_assign(line.date, line.value);
        (void)at;
        newDates += added;
    }
    std::set<int32_t> dates;
    for (const Line &line : news)
        dates.insert(line.date);
    counts.newRecords += newDates;
    counts.replacedRecords += qsizetype(dates.size()) - newDates;
    std::vector<SignalRecord> out;
    out.reserve(merged.size());
    for (const auto &[date, value] : merged)
        out.push_back({date, value});
    return out;
}

// One stock's signal file merged with its lines and replaced; the failure's detail.
std::optional<QString> WriteStockFile(const QString &path, std::span<const Line> news, const ImportOptions &options,
                                      WriteCounts &counts)
{
    auto stored = ReadFileBytes(path);
    if (!stored.ok())
        return UnreadableFileDetail(stored.status.detail());
    qsizetype tail = 0;
    const std::vector<SignalRecord> old = DecodeSignalFile(stored.value, &tail);
    if (tail != 0)
        return QStringLiteral("文件长度不是8的倍数，未改动：") + QDir::toNativeSeparators(path);
    if (const Status st = ReplaceFileAtomically(path, EncodeSignalFile(MergeLines(old, news, counts)), options.sync);
        !st.ok())
        return UnwritableFileDetail(st.detail());
    return std::nullopt;
}

// Rewrite: the stocks' files one after the other in code order, up to the first failure.
// lines are grouped by stock.
std::optional<QString> WriteStockFiles(const QString &folder, const std::vector<Line> &lines, ImportSink &sink,
                                       const ImportOptions &options, WriteCounts &counts)
{
    for (size_t from = 0; from < lines.size();) {
        size_t to = from;
        while (to < lines.size() && lines[to].code == lines[from].code)
            ++to;
        const std::span<const Line> news(lines.data() + from, to - from);
        if (auto failure = WriteStockFile(SignalFilePath(folder, lines[from].code), news, options, counts))
            return failure;
        if (++counts.files % 500 == 0) {
            sink.setBarValue(Bar::File, int(std::min<size_t>(to, INT32_MAX)));
            sink.letEventsThrough();
        }
        from = to;
    }
    return std::nullopt;
}

}  // namespace

ImportOutcome ImportSignalSeries(const QString &root, int number, const QString &name, const QString &inputPath,
                                 ImportSink &sink, const ImportOptions &options)
{
    SeriesImport run(QStringLiteral("【通达信序列】"), name, sink);
    const QString t0002 = JoinPath(root, {QStringLiteral("T0002")});
    if (!FolderExists(t0002))
        return run.fail(QStringLiteral("不是通达信目录（没有T0002文件夹）：") + QDir::toNativeSeparators(root));
    const QString folder = SignalFolder(root, QString::number(number));
    if (auto done = run.begin(inputPath))
        return *done;

    std::vector<Line> lines;
    if (auto stop = ReadLines(run, sink, lines))
        return *stop;
    run.releaseInput();

    // Group: by stock, each stock's lines in input order.
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.code < b.code; });
    if (!lines.empty()) {
        if (Status st = MakeFolderPath(folder); !st.ok())
            return run.fail(QStringLiteral("无法创建文件夹：") + st.detail());
    }
    sink.setBarMax(Bar::File, int(std::min<size_t>(lines.size(), INT32_MAX)));
    sink.setBarText(Bar::File, QStringLiteral("更新数据。。。"));
    if (FileChangesObserved()) {
        if (const Status st = AnnounceStockFiles(folder, lines); !st.ok())
            return run.fail(UnwritableFileDetail(st.detail()));
    }

    WriteCounts counts;
    if (auto failure = WriteStockFiles(folder, lines, sink, options, counts))
        return run.fail(*failure);
    return run.finish(counts.newRecords, counts.replacedRecords, counts.files, QStringLiteral("股票文件"));
}

}  // namespace lumenra::store::tdx
