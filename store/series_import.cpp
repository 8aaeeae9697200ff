// Related series: one value per stock and date, one .Dat file per stock.
#include "store/dzhstore.h"
#include "store/import_common.h"
#include "store/importers.h"
#include "store/series_common.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumenra::store {

using namespace detail;

namespace {

// One parsed line waiting to be grouped. Code number 0 never gets in, as both places that add an
// entry test for it.
struct Collected {
    int32_t code;
    NewEntry entry;
};

Status CodeOutOfRange(const QString &name)
{
    return Status::Error(ErrorCode::OutOfRange, name, QStringLiteral("code number out of range"));
}

}  // namespace

// Works in three passes: parse the lines, group the entries by code number, then merge the stocks'
// files in ascending code order. A line that fails stops the run before any .Dat file is written;
// a file that fails leaves those of lower code numbers rewritten and those of higher ones
// untouched.
ImportOutcome 序列导入(const QString &root, const QString &name, const QString &inputPath, ImportSink &sink,
                      const ImportOptions &options)
{
    const QString folder = SeriesFolder(root, name);
    MakeFolderPath(folder);

    SeriesImport run(QStringLiteral("【序列】"), name, sink);
    if (auto done = run.begin(inputPath))
        return *done;
    const QByteArrayView text = run.text();
    const bool utf8 = run.utf8();

    // Collect every line, in input order; grouped by code number afterwards.
    std::vector<Collected> collected;
    collected.reserve(size_t(run.lineCount()));
    qsizetype index = 0;
    for (qsizetype start = 0;; ++index) {
        const qsizetype crlf = FindCrLf(text, start);
        // Without a further CR LF the rest of the text is the last piece, so a last line without a
        // line end is read too; after a closing CR LF that piece is empty.
        const qsizetype end = crlf < 0 ? text.size() : crlf;
        const QByteArrayView piece = text.sliced(start, end - start);
        if (index % 100 == 0) {
            sink.setBarValue(Bar::File, int(std::min<qsizetype>(index, INT32_MAX)));
            sink.letEventsThrough();
        }
        int32_t fastCode, fastTime;
        double fastValue;
        qsizetype valueChars;
        if (FastSeriesLine(piece, fastCode, fastTime, fastValue, valueChars)) {
            if (fastCode != 0)
                collected.push_back({fastCode, {fastTime, ToSingle(fastValue),
                                                fastTime >= 1000000000 || PassesLengthRule(fastTime, valueChars)}});
        } else if (const qsizetype tab1 = FindTab(piece); tab1 >= 0) {
            // A line the fast reading refused is passed over silently when it has no TAB, but one
            // with a single TAB ends the import.
            const qsizetype tab2 = FindTab(piece, tab1 + 1);
            if (tab2 < 0)
                return run.fail(Status::Error(ErrorCode::BadFormat, name, QStringLiteral("fewer than three fields")),
                                LineDetail(index + 1, QStringLiteral("少于三个字段（代码、日期、数值）")));
            const QByteArrayView codeField = piece.first(tab1);
            const QByteArrayView dateField = piece.sliced(tab1 + 1, tab2 - tab1 - 1);

            // The code number: the code without its first two characters, to the nearest
            // integer (a half to the even neighbour).
            int32_t code = 0;
            double number = 0;
            if (FastCodeNumber(codeField, code))
                number = code;
            else
                number = std::nearbyint(LeadingNumber(codeField.sliced(SkipChars(codeField, 2, utf8))));
            // The negated range test makes NaN fail too. It has to come before the cast, which is
            // undefined for a double that does not fit int32_t.
            if (!(number >= 0 && number <= kMaxCodeNumber))
                return run.fail(CodeOutOfRange(name),
                                LineDetail(index + 1, QStringLiteral("代码超出范围：") + DecodeField(codeField, utf8)));
            code = int32_t(number);

            // The date is read before the code number is tested for 0, so a date out of range
            // stops the import even on a line that would be dropped.
            const auto time = run.time(dateField, index + 1);
            if (!time)
                return run.failure();
            if (code != 0)
                collected.push_back({code, run.entry(*time, FieldAt(piece, tab2 + 1))});
        }
        if (crlf < 0)
            break;
        start = crlf + 2;
    }
    run.releaseInput();

    sink.setBarMax(Bar::File, kMaxCodeNumber);
    sink.setBarText(Bar::File, QStringLiteral("更新数据。。。"));

    // Stable counting sort by code number: each code's entries stay in input order.
    std::vector<uint32_t> offsets(size_t(kMaxCodeNumber) + 2, 0);
    // Counts go one slot above their code, so that the running sum leaves a code's first slot at
    // offsets[code] and its end at offsets[code + 1]. Codes 3, 1, 3 give code 1 slot 0 and code 3
    // slots 1 and 2.
    for (const Collected &c : collected)
        ++offsets[size_t(c.code) + 1];
    for (size_t i = 1; i < offsets.size(); ++i)
        offsets[i] += offsets[i - 1];
    std::vector<NewEntry> grouped(collected.size());
    {
        // A second copy of the starts moves forward as entries are placed, because the loop over
        // the codes still needs offsets as boundaries.
        std::vector<uint32_t> next(offsets.begin(), offsets.end() - 1);
        for (const Collected &c : collected)
            grouped[next[size_t(c.code)]++] = c.entry;
    }
    collected = {};

    qsizetype filesWritten = 0;
    std::vector<SeriesRecord> out;
    for (int code = 1; code <= kMaxCodeNumber; ++code) {
        const uint32_t from = offsets[size_t(code)], to = offsets[size_t(code) + 1];
        if (from == to)
            continue;
        const QString path = folder + SeriesFileName(code);
        auto stored = ReadSeriesFile(path);
        if (!stored.ok())
            return run.fail(stored.status, QStringLiteral("无法读取文件：") + stored.status.detail());
        // MergeSorted sorts the span in place and clears out first, so one buffer serves all
        // stocks.
        MergeSorted(std::span<NewEntry>(grouped.data() + from, to - from), stored.value, out);
        if (const Status st = WriteSeriesFile(path, out, options.sync); !st.ok())
            return run.fail(st, QStringLiteral("无法写入文件：") + st.detail());
        if (++filesWritten % 500 == 0) {
            sink.setBarValue(Bar::File, code);
            sink.setBarText(Bar::File, QStringLiteral("正在更新。。。"));
            sink.letEventsThrough();
        }
    }
    return run.finish();
}

}  // namespace lumenra::store
