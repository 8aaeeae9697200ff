#pragma once
// What the two series importers share: merged entries, the merge with a store file's
// records, and the frame of one import (input, start and end lines, progress, failures).
#include "base/textrules.h"
#include "store/importers.h"
#include "store/inputtext.h"
#include "store/records.h"
#include "store/seriesfile.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumenra::store::detail {

// A merged entry: its time, the single-precision value its text stands for, and
// whether its text passes the length rule.
// Trivial (no member defaults), so that large arrays of them need not be zeroed first.
struct NewEntry {
    int32_t time;
    float value;
    bool keep;
};

// Characters of a time in decimal, its sign included.
inline int DecimalLength(int32_t t)
{
    int64_t v = t;
    int n = v < 0 ? 1 : 0;
    if (v < 0)
        v = -v;
    do {
        ++n;
        v /= 10;
    } while (v != 0);
    return n;
}

// A merged entry is written only when its text (time, ",", value text) is longer than
// ten characters.
inline bool PassesLengthRule(int32_t time, qsizetype valueChars) { return DecimalLength(time) + 1 + valueChars > 10; }

// A kept stored record passes through its text of at most 7 significant digits, as
// the value is carried as text until it is written again.
inline NewEntry FromStored(const SeriesRecord &r)
{
    if (!std::isfinite(r.value))
        return {r.time, r.value, true};
    char buf[80];
    const int n = SevenDigitText(r.value, buf);
    return {r.time, ToSingle(LeadingNumber(QByteArrayView(buf, n))), PassesLengthRule(r.time, n)};
}

inline bool EarlierTime(const NewEntry &a, const NewEntry &b) { return a.time < b.time; }

// .Dat merge: the new entries (in input order) replace stored records of the same time;
// of several stored records with one time only the first survives; the result is
// sorted by time, entries of equal time in input order; entries failing the length
// rule are left out.
// written counts the new entries written, replaced those of them written over a stored
// record of their time.
inline void MergeSorted(std::span<NewEntry> news, const std::vector<SeriesRecord> &stored,
                        std::vector<SeriesRecord> &out, qsizetype *replaced = nullptr, qsizetype *written = nullptr)
{
    if (!std::is_sorted(news.begin(), news.end(), EarlierTime))
        std::stable_sort(news.begin(), news.end(), EarlierTime);

    std::vector<SeriesRecord> sortedStored(stored);
    auto earlier = [](const SeriesRecord &a, const SeriesRecord &b) { return a.time < b.time; };
    if (!std::is_sorted(sortedStored.begin(), sortedStored.end(), earlier))
        std::stable_sort(sortedStored.begin(), sortedStored.end(), earlier);

    std::vector<NewEntry> kept;
    kept.reserve(sortedStored.size());
    auto n = news.begin();
    for (size_t i = 0; i < sortedStored.size(); ++i) {
        const SeriesRecord &r = sortedStored[i];
        if (i > 0 && sortedStored[i - 1].time == r.time)
            continue;  // a later record of a time already seen
        while (n != news.end() && n->time < r.time)
            ++n;
        if (n != news.end() && n->time == r.time) {
            // replaced by the new values of this time
            if (replaced)
                for (auto m = n; m != news.end() && m->time == r.time; ++m)
                    *replaced += m->keep;
            continue;
        }
        kept.push_back(FromStored(r));
    }

    out.clear();
    out.reserve(news.size() + kept.size());
    auto a = news.begin();
    auto b = kept.begin();
    auto add = [&out](const NewEntry &e) {
        if (e.keep)
            out.push_back({e.time, e.value});
    };
    qsizetype newsWritten = 0;
    while (a != news.end() || b != kept.end()) {
        if (b == kept.end() || (a != news.end() && a->time <= b->time)) {
            newsWritten += a->keep;
            add(*a++);
        } else {
            add(*b++);
        }
    }
    if (written)
        *written = newsWritten;
}

// A stretch of the input's pieces, cut at CR LF so that it can be parsed on its own.
struct InputChunk {
    QByteArrayView text;   // whole pieces; the CR LF after its last piece is not part of it
    qsizetype firstIndex;  // index of its first piece in the whole input
    qsizetype pieces;      // number of pieces in it
};

// Cuts the text into chunks of about equal size at CR LF (one chunk for a small text
// or one worker) and counts their pieces on the workers.
std::vector<InputChunk> CutIntoChunks(QByteArrayView text, int workers);

// One series import: loads the input and writes the lines of the log around it.
class SeriesImport {
public:
    // word is the log word of the kind, e.g. "【序列】".
    SeriesImport(const QString &word, const QString &name, ImportSink &sink, InputKind kind = InputKind::Series)
        : word_(word), name_(name), sink_(sink), kind_(kind)
    {
    }

    // Loads the input and logs the start line. Returns an outcome when there is nothing
    // more to do: the data name is empty, or the input could not be read or is no text
    // (a failure line names the reason). The input is cut into chunks for that many
    // workers (chunks()).
    std::optional<ImportOutcome> begin(const QString &inputPath, int workers = 1);
    const std::vector<InputChunk> &chunks() const { return chunks_; }

    QByteArrayView text() const { return input_.text(); }
    bool utf8() const { return input_.utf8(); }
    qsizetype lineCount() const { return lineCount_; }
    void releaseInput() { input_.release(); }

    // The stored time of a date field; the failure line names the input line.
    // piece is the whole line, named by the warning when the date is no date.
    std::optional<int32_t> time(QByteArrayView dateField, qsizetype lineNumber, QByteArrayView piece);
    // The same without a log line or count, for workers: nothing on overflow; invalid
    // tells whether the text was not a date.
    std::optional<int32_t> parseTime(QByteArrayView dateField, bool &invalid) const;
    // The detail of a failure line for a date out of range.
    QString dateOverflowDetail(QByteArrayView dateField, qsizetype lineNumber) const;
    // Dates that were not dates, for the warning after the success line, with the first
    // such line (by line number) and its text.
    void countInvalidDates(qsizetype n, qsizetype firstLine, const QString &firstText);
    // Lines that were not stored, for the warning after the success line.
    void countSkipped(const SkippedLines &skipped) { skipped_.merge(skipped); }
    void skip(SkipReason why, qsizetype lineNumber, QByteArrayView piece)
    {
        skipped_.add(why, lineNumber, piece, utf8());
    }
    // The note after the success line that a header line was skipped.
    void noteHeaderSkipped() { headerSkipped_ = true; }
    // A merged entry of a date's time and a value field; empty when the value is no
    // number (ImportValue).
    std::optional<NewEntry> entry(int32_t time, QByteArrayView valueField) const;

    // A failure line and the outcome that goes with it.
    ImportOutcome fail(const QString &detail);
    // The outcome of the failure that time() logged.
    ImportOutcome failure() const { return *failure_; }

    // The success line (with the elapsed time) and the line of what was written, or,
    // when no record was stored, a warning instead; then the warnings about skipped
    // lines and dates that were not dates, and the bar's final state. fileWord names
    // the store files in the written line ("股票文件", "文件").
    ImportOutcome finish(qsizetype newRecords, qsizetype replacedRecords, qsizetype filesWritten,
                         const QString &fileWord);

private:
    QString word_;
    QString name_;
    ImportSink &sink_;
    InputKind kind_;
    InputText input_;
    qsizetype lineCount_ = 0;
    qsizetype invalidDates_ = 0;
    qsizetype firstInvalidDate_ = 0;
    QString firstInvalidText_;
    SkippedLines skipped_;
    bool headerSkipped_ = false;
    std::vector<InputChunk> chunks_;
    QElapsedTimer clock_;
    std::optional<ImportOutcome> failure_;
};

}  // namespace lumenra::store::detail
