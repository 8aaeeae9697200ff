// Related series: one value per stock and date, one .Dat file per stock.
//
// The work runs on a pool of workers: the input is parsed in chunks cut at CR LF, and
// the stocks' files are read, merged and written to their temporary files in parallel.
// Only the calling thread talks to the sink, and it puts the files in place in
// ascending code order, so the log lines, the progress and what a failure leaves
// behind are those of one file after the other.
#include "base/atomicfile.h"
#include "base/crlflines.h"
#include "base/fspath.h"
#include "base/platform/errors.h"
#include "base/platform/files.h"
#include "base/platform/process.h"
#include "base/platform/renames.h"
#include "base/textfile.h"
#include "base/workpool.h"
#include "store/fastparse.h"
#include "store/importers.h"
#include "store/inputtext.h"
#include "store/logtexts.h"
#include "store/seriescommon.h"
#include "store/seriesfile.h"
#include "store/storepaths.h"

#include <QDir>
#include <QMutex>
#include <QString>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace lumenra::store {

using namespace detail;

namespace {

// One collected line in 12 bytes (the input's bytes are still held while they pile
// up): the length rule's verdict rides in the sign of the code number, which is never 0.
struct Collected {
    int32_t signedCode;  // the code number; negative when the entry is not written
    int32_t time;
    float value;

    Collected(int32_t code, const NewEntry &e) : signedCode(e.keep ? code : -code), time(e.time), value(e.value) {}
    int32_t code() const { return signedCode < 0 ? -signedCode : signedCode; }
    NewEntry entry() const { return {time, value, signedCode > 0}; }
};
static_assert(sizeof(Collected) == 12);

// What one chunk of the input gave.
struct ParsedChunk {
    // In input order, code number 0 left out; split by code number modulo the number of
    // buckets, so that the buckets can be grouped on the workers at the same time.
    std::vector<std::vector<Collected>> buckets;
    qsizetype invalidDates = 0;      // of the lines collected
    qsizetype firstInvalidDate = 0;  // its line number
    QString firstInvalidText;
    SkippedLines skipped;
    bool headerSkipped = false;  // the input's first line, a header
    // The first line that stops the import: its piece index and the failure's detail.
    std::optional<qsizetype> failedAt;
    QString failure;
};

void Collect(ParsedChunk &out, int bucketCount, int32_t code, const NewEntry &e)
{
    out.buckets[size_t(code % bucketCount)].emplace_back(code, e);
}

// Stops the chunk at the line of the given index; false, for the caller to return.
bool FailAt(ParsedChunk &out, qsizetype index, const QString &detail)
{
    out.failedAt = index;
    out.failure = detail;
    return false;
}

// A line the fast reading did not take, read by the full rules: collected, skipped or
// taken for a header; false when it stops the import (out.failedAt says where).
bool ParseFullLine(QByteArrayView piece, qsizetype index, const SeriesImport &run, int bucketCount, ParsedChunk &out)
{
    const bool utf8 = run.utf8();
    const qsizetype tab1 = FindTab(piece);
    if (tab1 < 0) {
        // An empty line, and a first line without TAB and digits (a title such as
        // "代码 日期 数值"), are no data lines.
        if (!IsBlankPiece(piece) && !(index == 0 && !HasDigit(piece)))
            out.skipped.add(SkipReason::NoTab, index + 1, piece, utf8);
        return true;
    }
    const qsizetype tab2 = FindTab(piece, tab1 + 1);
    if (tab2 < 0)
        return FailAt(out, index, LineDetail(index + 1, TooFewFieldsCause()));
    const QByteArrayView codeField = piece.first(tab1);
    const QByteArrayView dateField = piece.sliced(tab1 + 1, tab2 - tab1 - 1);

    const CodeRead code = ReadCode(codeField, utf8);
    if (code.verdict == CodeRead::Verdict::OutOfRange)
        return FailAt(out, index, LineDetail(index + 1, CodeOutOfRangeCause(QuotedField(codeField, utf8))));
    if (!code.ok() || code.number == 0) {
        // A first line whose code holds no digit is a header (代码<TAB>日期<TAB>数值).
        if (index == 0 && !HasDigit(codeField))
            out.headerSkipped = true;
        else
            out.skipped.add(SkipReason::BadCode, index + 1, piece, utf8);
        return true;
    }

    bool invalid = false;
    const auto time = run.parseTime(dateField, invalid);
    if (!time)
        return FailAt(out, index, run.dateOverflowDetail(dateField, index + 1));
    const std::optional<NewEntry> e = run.entry(*time, FieldAt(piece, tab2 + 1));
    if (!e) {
        out.skipped.add(SkipReason::BadValue, index + 1, piece, utf8);
        return true;
    }
    Collect(out, bucketCount, code.number, *e);
    if (invalid && out.invalidDates++ == 0) {
        out.firstInvalidDate = index + 1;
        out.firstInvalidText = QuotedField(piece, utf8).replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    return true;
}

// The chunk's lines into out: most by the fast reading of a plain line, the others by
// the full rules, up to the first line that stops the import.
void ParseChunk(const InputChunk &chunk, const SeriesImport &run, int bucketCount, ParsedChunk &out)
{
    out.buckets.resize(size_t(bucketCount));
    for (auto &b : out.buckets)
        b.reserve(size_t(chunk.pieces / bucketCount + 16));
    CrLfPieces pieces(chunk.text);
    qsizetype index = chunk.firstIndex;
    for (QByteArrayView piece; pieces.next(piece); ++index) {
        int32_t fastCode, fastTime;
        double fastValue;
        qsizetype valueChars;
        if (FastSeriesLine(piece, fastCode, fastTime, fastValue, valueChars) && fastCode != 0)
            Collect(out, bucketCount, fastCode,
                    {fastTime, ToSingle(fastValue), fastTime >= 1000000000 || PassesLengthRule(fastTime, valueChars)});
        else if (!ParseFullLine(piece, index, run, bucketCount, out))
            return;
    }
}

// The entries of one bucket (the code numbers n with n % stride == residue) grouped by
// code number, for the code numbers present only: the counts live in pages that are
// made on first use, so the cost follows the stocks in the input, not the 999,999
// possible code numbers.
class CodeGroups {
public:
    CodeGroups(int stride, int residue)
        : stride_(stride), residue_(residue), pages_((size_t(kMaxCodeNumber / stride) >> kPageBits) + 1)
    {
    }
    void count(int32_t code)
    {
        const size_t at = size_t(code / stride_);
        auto &page = pages_[at >> kPageBits];
        if (!page)
            page = std::make_unique<uint32_t[]>(kPageSize);  // zeroed
        ++page[at & (kPageSize - 1)];
    }
    // After counting: the code numbers present, ascending, each with its first slot from
    // base on; afterwards place() hands out each code's next slot.
    void layOut(uint32_t base)
    {
        uint32_t offset = base;
        for (size_t p = 0; p < pages_.size(); ++p) {
            if (!pages_[p])
                continue;
            for (size_t i = 0; i < kPageSize; ++i) {
                const uint32_t n = pages_[p][i];
                if (n == 0)
                    continue;
                stocks_.push_back({int32_t(((p << kPageBits) | i) * size_t(stride_)) + residue_, offset, n});
                pages_[p][i] = offset;
                offset += n;
            }
        }
    }
    uint32_t place(int32_t code)
    {
        const size_t at = size_t(code / stride_);
        return pages_[at >> kPageBits][at & (kPageSize - 1)]++;
    }

    struct Stock {
        int32_t code;
        uint32_t from, size;
    };
    std::vector<Stock> &stocks() { return stocks_; }

private:
    static constexpr int kPageBits = 10;
    static constexpr size_t kPageSize = size_t(1) << kPageBits;
    int stride_;
    int residue_;
    std::vector<std::unique_ptr<uint32_t[]>> pages_;
    std::vector<Stock> stocks_;
};

// Tells the imports apart, for the workers' own temporary folders.
std::atomic<int> g_importSerial = 0;

// One stock's file, read, merged and written to its temporary file by a worker.
struct StockResult {
    std::atomic<bool> done = false;
    std::optional<PreparedReplacement> prepared;
    QString failure;  // the failure line's detail when not prepared
    // The stored file, still open where that is safe: renaming over it then leaves
    // giving back its storage to whoever closes it, a worker rather than this thread.
    std::unique_ptr<platform::NativeFile> old;
    qsizetype written = 0;   // new entries written
    qsizetype replaced = 0;  // of them, over a stored record of their time
};

// A stock's stored records; the file stays open in held when held is given (a missing
// file has no records and nothing is held).
Result<std::vector<SeriesRecord>> ReadStored(const QString &path, std::unique_ptr<platform::NativeFile> *held)
{
    if (!held)
        return ReadSeriesFile(path);
    auto file = std::make_unique<platform::NativeFile>();
    if (const int err = file->open(path, platform::NativeFile::Mode::Read); err != 0) {
        if (platform::IsFileNotFoundError(err))
            return std::vector<SeriesRecord>();
        return FileError(QStringLiteral("ReadFileBytes"), path, err);
    }
    QByteArray bytes;
    if (const int err = file->readAll(bytes); err != 0)
        return FileError(QStringLiteral("ReadFileBytes"), path, err);
    *held = std::move(file);
    return DecodeStoredSeries(bytes);
}

// Old files whose handles are to be closed, shared by this thread and the workers.
class ClosingQueue {
public:
    void push(std::unique_ptr<platform::NativeFile> file)
    {
        QMutexLocker lock(&mutex_);
        files_.push_back(std::move(file));
    }
    // Closes a few queued files (outside the lock); false when none was queued.
    bool closeSome(int n)
    {
        std::vector<std::unique_ptr<platform::NativeFile>> mine;
        {
            QMutexLocker lock(&mutex_);
            while (n-- > 0 && !files_.empty()) {
                mine.push_back(std::move(files_.back()));
                files_.pop_back();
            }
        }
        for (auto &f : mine)
            (void)f->close();  // a read-only handle: nothing to report
        return !mine.empty();
    }

private:
    QMutex mutex_;
    std::vector<std::unique_ptr<platform::NativeFile>> files_;
};

// Parse: the chunks parsed on the workers, each code's entries into its bucket; the
// failure of the first line that fails (in input order), if any.
std::variant<std::vector<ParsedChunk>, QString> ParseAll(const SeriesImport &run, ImportSink &sink, int workers,
                                                         int bucketCount)
{
    // The bar shows every 100th piece of the chunks parsed so far in input order (up to
    // a failing line), as a parse from the first line to the last would show it.
    const std::vector<InputChunk> &chunks = run.chunks();
    std::vector<ParsedChunk> parsed(chunks.size());
    std::vector<std::atomic<bool>> parsedDone(chunks.size());
    size_t chunksShown = 0;
    qsizetype nextShown = 0;  // the next piece index whose bar value is due
    auto showUpTo = [&](qsizetype lastIndex) {
        for (; nextShown <= lastIndex; nextShown += 100) {
            sink.setBarValue(Bar::File, int(std::min<qsizetype>(nextShown, INT32_MAX)));
            sink.letEventsThrough();
        }
    };
    std::optional<size_t> failedChunk;
    RunJobs(
        qsizetype(chunks.size()), workers,
        [&](qsizetype k) {
            ParseChunk(chunks[size_t(k)], run, bucketCount, parsed[size_t(k)]);
            parsedDone[size_t(k)].store(true, std::memory_order_release);
        },
        [&] {
            while (!failedChunk && chunksShown < chunks.size() &&
                   parsedDone[chunksShown].load(std::memory_order_acquire)) {
                const ParsedChunk &c = parsed[chunksShown];
                if (c.failedAt) {
                    showUpTo(*c.failedAt);
                    failedChunk = chunksShown;
                    break;
                }
                showUpTo(chunks[chunksShown].firstIndex + chunks[chunksShown].pieces - 1);
                ++chunksShown;
            }
            // Waiting on workers: the window's events keep flowing meanwhile.
            if (!failedChunk && chunks.size() > 1)
                sink.letEventsThrough();
            return !failedChunk;
        });
    if (failedChunk)
        return parsed[*failedChunk].failure;
    return parsed;
}

// The entries of every code together, and the stocks in ascending code order, each with
// its stretch of the entries.
struct Grouped {
    std::unique_ptr<NewEntry[]> entries;
    std::vector<CodeGroups::Stock> stocks;
};

// Each bucket's first slot in the grouped entries (and, last, their number); the chunks'
// counts of invalid dates, skipped lines and a skipped header go to run on the way.
std::vector<uint32_t> BucketBases(const std::vector<ParsedChunk> &parsed, SeriesImport &run, int bucketCount)
{
    std::vector<uint32_t> bucketBase(static_cast<size_t>(bucketCount) + 1, 0);
    for (const ParsedChunk &c : parsed) {
        for (size_t b = 0; b < c.buckets.size(); ++b)
            bucketBase[b + 1] += uint32_t(c.buckets[b].size());
        run.countInvalidDates(c.invalidDates, c.firstInvalidDate, c.firstInvalidText);
        run.countSkipped(c.skipped);
        if (c.headerSkipped)
            run.noteHeaderSkipped();
    }
    for (size_t b = 1; b < bucketBase.size(); ++b)
        bucketBase[b] += bucketBase[b - 1];
    return bucketBase;
}

// On a worker: bucket b of every chunk grouped by code number into grouped from base on,
// each code's entries in input order; the chunks' bucket is given back. The bucket's
// stocks, ascending.
std::vector<CodeGroups::Stock> GroupBucket(std::vector<ParsedChunk> &parsed, size_t b, int bucketCount, uint32_t base,
                                           NewEntry *grouped)
{
    CodeGroups groups(bucketCount, int(b));
    for (const ParsedChunk &c : parsed)
        for (const Collected &e : c.buckets[b])
            groups.count(e.code());
    groups.layOut(base);
    for (ParsedChunk &c : parsed) {
        for (const Collected &e : c.buckets[b])
            grouped[groups.place(e.code())] = e.entry();
        c.buckets[b] = {};
    }
    return std::move(groups.stocks());
}

// Group: the parsed entries grouped by code number, each code's entries in input order;
// the chunks' counts of invalid dates, skipped lines and a skipped header go to run.
// The parsed chunks are given back on the way.
// announceIn: the data folder whose stock files are announced to the file-change
// observer as each bucket is grouped (nullptr: none).
Grouped GroupByCode(std::vector<ParsedChunk> &parsed, SeriesImport &run, int bucketCount, int workers,
                    const QString *announceIn)
{
    // The buckets at the same time on the workers, each into its own stretch of the
    // grouped entries.
    const std::vector<uint32_t> bucketBase = BucketBases(parsed, run, bucketCount);
    // Every slot is written below: no zeroing first.
    Grouped out;
    out.entries = std::make_unique_for_overwrite<NewEntry[]>(bucketBase.back());
    platform::PreferLargePages(out.entries.get(), qsizetype(bucketBase.back() * sizeof(NewEntry)));
    std::vector<std::vector<CodeGroups::Stock>> bucketStocks(static_cast<size_t>(bucketCount));
    RunJobs(
        bucketCount, workers,
        [&](qsizetype b) {
            bucketStocks[size_t(b)] =
                GroupBucket(parsed, size_t(b), bucketCount, bucketBase[size_t(b)], out.entries.get());
            // With a run backup watching, the stock files are announced here: their old
            // versions are kept while other buckets are grouped, and the journal then goes
            // to disk in one sync before the first file is replaced.
            if (announceIn)
                for (const CodeGroups::Stock &stock : bucketStocks[size_t(b)])
                    // A refusal comes again when the file is prepared, and fails it there.
                    (void)NoteBeforeChange(*announceIn + SeriesFileName(stock.code), FileChange::Prepare);
        },
        [] { return true; });
    parsed = {};
    std::vector<CodeGroups::Stock> &stocks = out.stocks;
    for (auto &b : bucketStocks)
        stocks.insert(stocks.end(), b.begin(), b.end());
    bucketStocks = {};
    std::sort(stocks.begin(), stocks.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
    return out;
}

// What the rewrite did: files and records written, or the failure it stopped at.
struct Rewritten {
    qsizetype filesWritten = 0;
    qsizetype newRecords = 0;
    qsizetype replacedRecords = 0;
    std::optional<QString> failure;
};

// The threads that write the stocks' files.
int WriterCount(size_t stocks, const ImportOptions &options, int workers)
{
    constexpr size_t kStocksPerWorker = 8;  // fewer stocks are not worth the threads
    // Files created on more threads than this at once mostly wait for one another in the
    // file system (1,000 stocks: 0.07-0.10 s with 6 writers, 0.11-0.12 s with 15); with
    // --sync each writer waits for the disk instead, and more of them in flight help.
    constexpr int kMaxWriters = 6;
    return stocks < kStocksPerWorker * 2    ? 1
           : options.sync == SyncMode::None ? std::min(workers, kMaxWriters)
                                            : workers;
}

// With several writers each one writes its temporary files into a folder of its own
// inside the data folder: files made in one folder wait for one another.
class WriterFolders {
public:
    WriterFolders(const QString &folder, int writers)
        : folder_(folder), writers_(writers), importId_(++g_importSerial), own_(static_cast<size_t>(writers))
    {
    }
    // The calling writer's folder, made on its first call (empty with one writer: the
    // temporary files then lie beside the store files).
    QString forThisThread()
    {
        if (writers_ <= 1)
            return {};
        // Only trivially destructible thread_locals on the workers: mingw-w64 runs the
        // destructors of others at thread exit after their storage is gone, corrupting the
        // heap. RunJobs runs at most `writers` threads, so the slots stay below that.
        thread_local int id = -1;
        thread_local int slot = -1;
        if (id != importId_) {
            id = importId_;
            slot = nextSlot_++;
            own_[size_t(slot)] = TempFolderIn(folder_, QStringLiteral("lumenra-") + QString::number(slot));
            (void)MakeFolderPath(own_[size_t(slot)]);  // one that cannot be made shows as the write's failure
        }
        return own_[size_t(slot)];
    }
    // The folders made, removed (they are empty once every file is committed or dropped).
    void removeAll()
    {
        for (int slot = 0; slot < nextSlot_; ++slot)
            QDir().rmdir(ToFsPath(own_[size_t(slot)]));
    }

private:
    QString folder_;
    int writers_;
    int importId_;
    std::atomic<int> nextSlot_ = 0;
    std::vector<QString> own_;
};

// On a worker: one stock's stored file read and merged with its new entries, and the
// result written to its temporary file (r.prepared), or the failure's detail.
void PrepareStock(const QString &path, std::span<NewEntry> news, const ImportOptions &options, bool holdOld,
                  WriterFolders &tempFolders, StockResult &r)
{
    auto stored = ReadStored(path, holdOld ? &r.old : nullptr);
    if (!stored.ok()) {
        r.failure = UnreadableFileDetail(stored.status.detail());
        return;
    }
    std::vector<SeriesRecord> out;
    MergeSorted(news, stored.value, out, &r.replaced, &r.written);
    auto prepared = PrepareReplacement(path, EncodeSeriesFile(out), options.sync, tempFolders.forThisThread());
    if (prepared.ok())
        r.prepared = std::move(prepared.value);
    else
        r.failure = UnwritableFileDetail(prepared.status.detail());
}

// On this thread: the prepared files put in place in ascending code order as they become
// ready, up to the first failure, so the files of lower code numbers are rewritten and the
// rest stay untouched.
class InOrderCommit {
public:
    InOrderCommit(const std::vector<CodeGroups::Stock> &stocks, std::vector<StockResult> &results,
                  ClosingQueue &closing, ImportSink &sink, const ImportOptions &options)
        : stocks_(stocks), results_(results), closing_(closing), sink_(sink), options_(options)
    {
    }
    // Commits the files that are ready; false once one has failed.
    bool commitReady()
    {
        while (!out_.failure && committed_ < stocks_.size() &&
               results_[committed_].done.load(std::memory_order_acquire)) {
            if (!commit(results_[committed_]))
                break;
            // A rename may wait on the file system for a while: events get their chance
            // after every file (the window takes them at its own pace).
            sink_.letEventsThrough();
        }
        return !out_.failure;
    }
    size_t committed() const { return committed_; }
    const Rewritten &result() const { return out_; }

private:
    bool commit(StockResult &r)
    {
        if (!r.prepared) {
            out_.failure = r.failure;
            return false;
        }
        // A link's target may lie in another folder: that one is synced with it.
        const bool besideFolder = r.prepared->target == r.prepared->path;
        const Status st = CommitReplacement(*r.prepared, options_.sync, besideFolder);
        r.prepared.reset();
        if (r.old)
            closing_.push(std::move(r.old));
        if (!st.ok()) {
            out_.failure = UnwritableFileDetail(st.detail());
            return false;
        }
        ++committed_;
        out_.newRecords += r.written - r.replaced;
        out_.replacedRecords += r.replaced;
        if (++out_.filesWritten % 500 == 0) {
            sink_.setBarValue(Bar::File, stocks_[committed_ - 1].code);
            sink_.setBarText(Bar::File, QStringLiteral("正在更新。。。"));
        }
        return true;
    }

    const std::vector<CodeGroups::Stock> &stocks_;
    std::vector<StockResult> &results_;
    ClosingQueue &closing_;
    ImportSink &sink_;
    const ImportOptions &options_;
    size_t committed_ = 0;
    Rewritten out_;
};

// The replaced old files still open, closed on the workers (those of files not replaced
// close with their results).
void CloseReplacedFiles(ClosingQueue &closing, bool holdOld, int workers)
{
    RunJobs(
        holdOld ? workers : 0, workers,
        [&](qsizetype) {
            while (closing.closeSome(8)) {
            }
        },
        [] { return true; });
}

// Rewrite: each stock's file merged with its new entries and replaced, in ascending code
// order, up to the first failure. The workers prepare the files, this thread commits them.
Rewritten RewriteStocks(const QString &folder, const std::vector<CodeGroups::Stock> &stocks, NewEntry *grouped,
                        ImportSink &sink, const ImportOptions &options, int workers)
{
    // The data folder is made only when there is something to write into it; one that
    // cannot be made shows as the failure to write its first file.
    if (!stocks.empty())
        (void)MakeFolderPath(folder);

    const int writers = WriterCount(stocks.size(), options, workers);
    WriterFolders tempFolders(folder, writers);
    const bool holdOld = writers > 1 && platform::RenameOverOpenFileIsAtomic();
    std::vector<StockResult> results(stocks.size());
    ClosingQueue closing;
    InOrderCommit commit(stocks, results, closing, sink, options);
    RunJobs(
        qsizetype(stocks.size()), writers,
        [&](qsizetype i) {
            const CodeGroups::Stock &stock = stocks[size_t(i)];
            StockResult &r = results[size_t(i)];
            // Each job first closes a couple of old files that are already replaced.
            closing.closeSome(2);
            PrepareStock(folder + SeriesFileName(stock.code), std::span<NewEntry>(grouped + stock.from, stock.size),
                         options, holdOld, tempFolders, r);
            r.done.store(true, std::memory_order_release);
        },
        [&] {
            const bool going = commit.commitReady();
            if (going && writers > 1)
                sink.letEventsThrough();
            return going;
        });
    CloseReplacedFiles(closing, holdOld, workers);
    // With --sync the renames are made durable once for the folder.
    if (options.sync == SyncMode::Flush && commit.committed() > 0)
        SyncTargetFolder(folder);
    // Files prepared beyond a failing one are dropped: they stay as they were.
    for (StockResult &r : results)
        if (r.prepared)
            DiscardReplacement(*r.prepared);
    tempFolders.removeAll();
    return commit.result();
}

}  // namespace

ImportOutcome 序列导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                       const ImportOptions &options)
{
    const QString folder = SeriesFolder(root, name);
    // Temporary files that a kill left beside this data name's files.
    if (!name.isEmpty())
        RemoveLeftoverTemporaries(folder, QStringLiteral("*.Dat"));

    const int workers = WorkerCount(options.workers);
    SeriesImport run(QStringLiteral("【序列】"), name, sink);
    if (auto done = run.begin(inputPath, workers))
        return *done;

    const int bucketCount = run.chunks().size() > 1 ? 64 : 1;
    auto parsed = ParseAll(run, sink, workers, bucketCount);
    if (const QString *failure = std::get_if<QString>(&parsed))
        return run.fail(*failure);
    run.releaseInput();

    sink.setBarMax(Bar::File, kMaxCodeNumber);
    sink.setBarText(Bar::File, QStringLiteral("更新数据。。。"));
    const bool observed = FileChangesObserved();
    const Grouped grouped = GroupByCode(std::get<std::vector<ParsedChunk>>(parsed), run, bucketCount, workers,
                                        observed ? &folder : nullptr);
    // What the run backup noted of the announced files goes to disk before any new bytes.
    if (observed) {
        if (const Status st = NoteChangesAnnounced(); !st.ok())
            return run.fail(UnwritableFileDetail(st.detail()));
    }

    const Rewritten done = RewriteStocks(folder, grouped.stocks, grouped.entries.get(), sink, options, workers);
    if (done.failure)
        return run.fail(*done.failure);
    return run.finish(done.newRecords, done.replacedRecords, done.filesWritten, QStringLiteral("股票文件"));
}

}  // namespace lumenra::store
