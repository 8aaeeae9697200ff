/*
 * Frames one series import and cuts its input so that workers can parse it. begin() loads the
 * text, cuts it into chunks and logs the start; parseTime() and entry() then read fields without
 * changing the object, while time(), countInvalidDates() and the skip counters do change it. The
 * run ends in fail() or finish(), which turn the gathered counts into log lines and an outcome, so
 * the counts must be handed in before.
 */
#include "store/seriescommon.h"

#include "base/calendar.h"
#include "base/codec.h"
#include "base/crlflines.h"
#include "base/logtime.h"
#include "base/textrules.h"
#include "base/workpool.h"
#include "store/fastparse.h"
#include "store/logtexts.h"

namespace lumenra::store::detail {

std::vector<InputChunk> CutIntoChunks(QByteArrayView text, int workers)
{
    // Chunks of at least 256 KiB, a few per worker so that uneven ones even out.
    constexpr qsizetype kMinChunk = qsizetype(256) * 1024;
    // With 8 workers, 1 MiB of text gives min(32, 4) = 4 chunks. Below 256 KiB the division gives
    // 0, the loop does not run and the text stays one chunk.
    const qsizetype wanted = workers <= 1 ? 1 : std::min<qsizetype>(qsizetype(workers) * 4, text.size() / kMinChunk);
    std::vector<qsizetype> starts{0};
    for (qsizetype k = 1; k < wanted; ++k) {
        // One byte back, so that a CR LF lying across the even cut is found. The max keeps the
        // search from going behind the last start when a long line has covered several cuts.
        const qsizetype at = std::max(starts.back(), text.size() * k / wanted - 1);
        const qsizetype crlf = FindCrLf(text, at);
        if (crlf < 0)
            break;
        if (crlf + 2 > starts.back())
            starts.push_back(crlf + 2);
    }
    std::vector<InputChunk> chunks(starts.size());
    for (size_t k = 0; k < starts.size(); ++k) {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] - 2 : text.size();
        chunks[k].text = text.sliced(starts[k], end - starts[k]);
    }
    RunJobs(
        qsizetype(chunks.size()), workers,
        [&](qsizetype k) { chunks[size_t(k)].pieces = CountCrLf(chunks[size_t(k)].text) + 1; }, [] { return true; });
    // The first indexes are running sums over the chunks before, so they have to wait for the
    // counts of the jobs above.
    qsizetype index = 0;
    for (InputChunk &c : chunks) {
        c.firstIndex = index;
        index += c.pieces;
    }
    return chunks;
}

std::optional<ImportOutcome> SeriesImport::begin(const QString &inputPath, int workers)
{
    if (name_.isEmpty())
        return fail(EmptyNameDetail());
    auto input = LoadInput(inputPath, kind_, workers);
    if (!input.ok())
        return fail(input.status.IsBadFormat() ? input.status.detail() : UnreadableFileDetail(input.status.detail()));
    input_ = std::move(input.value);
    // The chunks are views into the text of input_, so they are cut after the move and must not be
    // read after releaseInput().
    chunks_ = CutIntoChunks(input_.text(), workers);
    // The pieces of the whole input less one, which is its number of CR LFs: chunks of 1 and 2
    // pieces give 1 + 2 - 1 = 2.
    lineCount_ = chunks_.back().firstIndex + chunks_.back().pieces - 1;
    sink_.log(LogLine(StartText(word_, name_, lineCount_)));
    sink_.setBarValue(Bar::File, 0);
    sink_.setBarMax(Bar::File, int(std::min<qsizetype>(lineCount_, INT32_MAX)));
    sink_.setBarText(Bar::File, QStringLiteral("正在整理。。。"));
    clock_.start();
    return std::nullopt;
}

std::optional<int32_t> SeriesImport::parseTime(QByteArrayView dateField, bool &invalid) const
{
    int32_t t = 0;
    invalid = false;
    if (FastDate(dateField, t))
        return t;
    DateKind kind;
    const bool ascii = codec::IsAscii(dateField);
    const QString decoded = ascii ? QString() : DecodeField(dateField, utf8());
    auto parsed = ascii ? DateToUnix(dateField, &kind) : DateToUnix(QStringView(decoded), &kind);
    if (parsed.ok() && kind == DateKind::Invalid) {
        // The further forms an import reads: 20240105, 2024.1.9, full-width digits.
        const QString widened = WidenedDateText(ascii ? QString::fromLatin1(dateField) : decoded);
        if (!widened.isEmpty()) {
            DateKind second;
            auto again = DateToUnix(QStringView(widened), &second);
            // A widened date that is out of range is taken as well and fails the line; one that is
            // still no date leaves the first reading in place.
            if (!again.ok() || second == DateKind::Valid) {
                parsed = again;
                kind = second;
            }
        }
    }
    if (!parsed.ok())
        return std::nullopt;
    invalid = kind == DateKind::Invalid;
    return parsed.value;
}

QString SeriesImport::dateOverflowDetail(QByteArrayView dateField, qsizetype lineNumber) const
{
    return LineDetail(lineNumber, QStringLiteral("日期超出范围：") + QuotedField(dateField, utf8()));
}

std::optional<int32_t> SeriesImport::time(QByteArrayView dateField, qsizetype lineNumber, QByteArrayView piece)
{
    bool invalid = false;
    const auto t = parseTime(dateField, invalid);
    if (!t) {
        // failure() dereferences this, so it may be called only after time() has returned nothing.
        failure_ = fail(dateOverflowDetail(dateField, lineNumber));
        return std::nullopt;
    }
    if (invalid)
        countInvalidDates(1, lineNumber, QuotedField(piece, utf8()).replace(QLatin1Char('\t'), QLatin1Char(' ')));
    return t;
}

void SeriesImport::countInvalidDates(qsizetype n, qsizetype firstLine, const QString &firstText)
{
    if (n == 0)
        return;
    invalidDates_ += n;
    if (firstInvalidDate_ == 0 || firstLine < firstInvalidDate_) {
        firstInvalidDate_ = firstLine;
        firstInvalidText_ = firstText;
    }
}

std::optional<NewEntry> SeriesImport::entry(int32_t time, QByteArrayView valueField) const
{
    double value;
    // An entry that fails the length rule is still returned, with keep false, as it displaces a
    // stored record of its time in MergeSorted. Time 86400 with "3.25" has 5 + 1 + 4 = 10
    // characters and fails; "3.255" has 11 and passes.
    if (!FastDecimal(valueField, value)) {
        const std::optional<double> v = ImportValue(valueField, utf8());
        if (!v)
            return std::nullopt;
        value = *v;
    }
    // Only times of fewer than ten digits can fail the length rule.
    return NewEntry{time, ToSingle(value), time >= 1000000000 || PassesLengthRule(time, CharCount(valueField, utf8()))};
}

ImportOutcome SeriesImport::fail(const QString &detail)
{
    sink_.log(LogLine(FailureText(word_, name_, detail)));
    ImportOutcome out{ImportOutcome::Kind::Failed};
    // A failure from ParseAll comes before BucketBases hands in the chunks' skipped lines, so it
    // reports none of them.
    out.skippedLines = skipped_.count;
    out.firstSkippedLine = skipped_.firstLine;
    return out;
}

ImportOutcome SeriesImport::finish(qsizetype newRecords, qsizetype replacedRecords, qsizetype filesWritten,
                                   const QString &fileWord)
{
    ImportOutcome out;
    out.newRecords = newRecords;
    out.replacedRecords = replacedRecords;
    out.filesWritten = filesWritten;
    out.skippedLines = skipped_.count;
    out.firstSkippedLine = skipped_.firstLine;
    if (skipped_.count > 0) {
        out.firstSkippedReason = SkipReasonText(skipped_.firstReason);
        out.firstSkippedText = skipped_.firstText;
    }
    // Records decide here, not files: a stock whose entries all fail the length rule still has its
    // file rewritten.
    const bool stored = newRecords + replacedRecords > 0;
    if (stored) {
        sink_.log(LogLine(SuccessText(word_, name_, clock_.elapsed())));
        sink_.log(LogLine(WrittenText(newRecords, replacedRecords, fileWord, filesWritten)));
    } else {
        out.kind = ImportOutcome::Kind::NothingToImport;
        sink_.log(LogLine(WarningText(word_, name_, NothingStoredDetail(skipped_.count))));
    }
    if (headerSkipped_)
        sink_.log(LogLine(WarningText(word_, name_, HeaderSkippedDetail())));
    if (skipped_.count > 0)
        sink_.log(LogLine(WarningText(word_, name_, SkippedDetail(skipped_))));
    if (invalidDates_ > 0)
        sink_.log(LogLine(
            WarningText(word_, name_, InvalidDatesDetail(invalidDates_, firstInvalidDate_, firstInvalidText_))));
    sink_.setBarText(Bar::File, QStringLiteral("完成100%"));
    // The maximum is asked of the sink because the importer has changed it since begin(), from
    // lines to code numbers.
    sink_.setBarValue(Bar::File, sink_.barMax(Bar::File));
    return out;
}

}  // namespace lumenra::store::detail
