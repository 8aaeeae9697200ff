#pragma once
// What the fuzz targets share: the check that aborts on a broken invariant, a sink that
// keeps the operation log, a scratch DZH root reused for every input, and plain file
// helpers. The helpers use std::filesystem, not the program's own file routines, so a
// fault in those cannot hide itself from the checks.
#include "store/importers.h"
#include "store/records.h"
#include "store/sink.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace lumenra::fuzz {

namespace fs = std::filesystem;

// Prints the broken invariant and aborts, which libFuzzer reports as a crash and
// saves the input that caused it.
[[noreturn]] inline void Fail(const char *file, int line, const char *what, const std::string &detail)
{
    std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n%s\n", file, line, what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

#define LUMENRA_FUZZ_REQUIRE(cond, detail)                                                                             \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::lumenra::fuzz::Fail(__FILE__, __LINE__, #cond, std::string(detail));                                     \
    } while (false)

inline std::string Utf8(const QString &s) { return s.toStdString(); }
inline QString Q(const fs::path &p) { return QString::fromStdString(p.string()); }

// Keeps the log lines; bars and message boxes are taken without effect beyond a count.
class QuietSink : public store::ImportSink, private MessageBoxes {
public:
    void log(const QString &line) override { lines.push_back(line); }
    void clearLog() override { lines.clear(); }
    void setBarValue(store::Bar bar, int value) override { value_[int(bar)] = value; }
    void setBarMax(store::Bar bar, int max) override { max_[int(bar)] = max; }
    void setBarText(store::Bar, const QString &) override {}
    int barValue(store::Bar bar) const override { return value_[int(bar)]; }
    int barMax(store::Bar bar) const override { return max_[int(bar)]; }
    void trace(const QString &line) override { traces.push_back(line); }
    MessageBoxes &messages() override { return *this; }

    bool anyLineContains(const QString &text) const
    {
        for (const QString &l : lines)
            if (l.contains(text))
                return true;
        return false;
    }
    std::string dump() const { return Utf8(lines.join(QLatin1Char('\n'))); }

    QStringList lines;
    QStringList traces;
    int messageCount = 0;

private:
    void show(MessageIcon, const QString &, const QString &) override { ++messageCount; }
    int value_[2] = {0, 0};
    int max_[2] = {0, 0};
};

// A folder of its own for the process, emptied before every input and removed at exit.
class Scratch {
public:
    static Scratch &get()
    {
        static Scratch s;
        return s;
    }
    const fs::path &dir() const { return dir_; }
    fs::path root() const { return dir_ / "dzh"; }
    fs::path selfData() const { return root() / "USERDATA" / "SelfData"; }
    fs::path input() const { return dir_ / "input.txt"; }

    // Empties the folder and creates <root>/USERDATA/SelfData.
    void reset()
    {
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(dir_))
            fs::remove_all(entry.path(), ec);
        fs::create_directories(selfData());
    }

private:
    Scratch()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumenra-fuzz-XXXXXX";
        if (!::mkdtemp(templ.data()))
            Fail(__FILE__, __LINE__, "mkdtemp", templ);
        dir_ = templ;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch::get().dir_, ec);
        });
    }
    fs::path dir_;
};

inline void WriteFile(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    LUMENRA_FUZZ_REQUIRE(out.good(), "cannot write the fixture " + path.string());
}

// The file's bytes; empty for a missing file.
inline std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string bytes(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

inline bool IsRegularFile(const fs::path &path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Every regular file under the folder for which isStoreFile is false: a temporary copy
// that was left behind, or anything else an import must not leave.
template <class Pred>
std::vector<fs::path> StrayFiles(const fs::path &folder, Pred isStoreFile)
{
    std::vector<fs::path> stray;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec)
            break;
        if (!it->is_directory(ec) && !isStoreFile(it->path()))
            stray.push_back(it->path());
    }
    return stray;
}

inline std::string PathList(const std::vector<fs::path> &paths)
{
    std::string out;
    for (const auto &p : paths)
        out += "  " + p.string() + "\n";
    return out;
}

inline std::vector<store::SeriesRecord> DecodeSeriesBytes(const std::string &bytes)
{
    std::vector<store::SeriesRecord> out;
    for (size_t i = 0; i + store::kSeriesRecordSize <= bytes.size(); i += store::kSeriesRecordSize)
        out.push_back(store::DecodeSeries(bytes.data() + i));
    return out;
}

inline std::string EncodeSeriesRecords(const std::vector<store::SeriesRecord> &records)
{
    std::string out(records.size() * store::kSeriesRecordSize, '\0');
    for (size_t i = 0; i < records.size(); ++i)
        store::EncodeSeries(records[i], out.data() + i * store::kSeriesRecordSize);
    return out;
}

// A series file holds whole 8-byte records and, when sorted is asked for, times in
// ascending order. Returns the records.
inline std::vector<store::SeriesRecord> CheckSeriesFile(const fs::path &path, bool sorted)
{
    const std::string bytes = ReadFile(path);
    LUMENRA_FUZZ_REQUIRE(bytes.size() % store::kSeriesRecordSize == 0,
                         path.string() + " holds a partial record: " + std::to_string(bytes.size()) + " bytes");
    const auto records = DecodeSeriesBytes(bytes);
    if (sorted)
        for (size_t i = 1; i < records.size(); ++i)
            LUMENRA_FUZZ_REQUIRE(records[i - 1].time <= records[i].time,
                                 path.string() + ": record " + std::to_string(i + 1) + " has time " +
                                     std::to_string(records[i].time) + " after " + std::to_string(records[i - 1].time));
    return records;
}

// True when the importers take the input's bytes as they are: no UTF-16 mark, nothing
// that makes it no text (NUL bytes in its first 4 KiB, a zip or OLE signature), a TAB
// (else it may be read as CSV) and only CR LF line ends. The models of the fuzz targets
// hold for such inputs only.
inline bool TakenAsItIs(std::string text)
{
    if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)
        return false;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    if (text.empty() || text.compare(0, 4, std::string("PK\x03\x04", 4)) == 0 ||
        text.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") == 0 ||
        text.substr(0, 4096).find('\0') != std::string::npos || text.find('\t') == std::string::npos)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    }
    return true;
}

// The outcome agrees with the log: a failure has a failure line (one holding
// failureWords or otherFailureWords) and no success line, an import has its success
// line and no failure line, a file from which no record was stored neither; an import
// stored records, a file with nothing to import none.
inline void CheckOutcomeAgreesWithLog(const store::ImportOutcome &outcome, const QuietSink &sink,
                                      const QString &successWords, const QString &failureWords,
                                      const QString &otherFailureWords = QString())
{
    const bool success = sink.anyLineContains(successWords);
    const bool failure =
        sink.anyLineContains(failureWords) || (!otherFailureWords.isEmpty() && sink.anyLineContains(otherFailureWords));
    const qsizetype stored = outcome.newRecords + outcome.replacedRecords;
    switch (outcome.kind) {
    case store::ImportOutcome::Kind::Imported:
        LUMENRA_FUZZ_REQUIRE(success && !failure, "imported, but the log says:\n" + sink.dump());
        LUMENRA_FUZZ_REQUIRE(stored > 0, "imported without a record stored");
        break;
    case store::ImportOutcome::Kind::NothingToImport:
        LUMENRA_FUZZ_REQUIRE(!success && !failure, "nothing to import, but the log says:\n" + sink.dump());
        LUMENRA_FUZZ_REQUIRE(stored == 0, "nothing to import, but records were stored");
        break;
    case store::ImportOutcome::Kind::Failed:
        LUMENRA_FUZZ_REQUIRE(failure && !success, "failed, but the log says:\n" + sink.dump());
        break;
    }
}

}  // namespace lumenra::fuzz
