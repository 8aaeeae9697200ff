// The two series importers on random input against a small store.
//
// The input bytes are the input file. Before every input the store is set back to a
// few .Dat files and a .oth file whose records include a time below 1, a repeated
// time and an unsorted order. After each import:
//   - no file but store files is left (no temporary copy survives),
//   - every .Dat and .oth file holds whole records, every .Dat file it wrote sorted
//     times,
//   - no .Dat file is written for code number 0,
//   - every stored time of ten digits is still there (a new value may replace it),
//   - every line of the plain form "SH600000<TAB>2019-09-09<TAB>1.5" (a date from 2002
//     on) is in its stock's file at its time, lines of one stock and date in input
//     order; when every line has that form, the values at those times are exactly
//     the input's and no other stock gets a file,
//   - when every line is "2019-09-09<TAB>1.5" (a date from 2002 on), the .oth file is
//     exactly those entries, last line first, then the stored records of other times,
//   - the outcome agrees with the log (a failure is never reported as success).
#include "fuzz_support.h"

#include <cstring>


#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>

using namespace lumenra;
using namespace lumenra::fuzz;
using store::SeriesRecord;

namespace {

const QString kName = QStringLiteral("市盈率");

// The small store: file name under the data folder (or the .oth) and its records.
const std::map<std::string, std::vector<SeriesRecord>> &SeededSeries()
{
    static const std::map<std::string, std::vector<SeriesRecord>> files = {
        {"SZ000001.Dat", {{1567987200, 7.0f}, {1568073600, 7.5f}, {1568160000, 8.0f}}},
        {"SZ000002.Dat", {{1568073600, 1.0f}, {0, 5.0f}, {1567987200, 2.0f}, {1567987200, 3.0f}}},
        {"SH600000.Dat", {{1568246400, 12345679.0f}, {-5, 1.0f}, {1567900800, 3.5f}}},
    };
    return files;
}

const std::vector<SeriesRecord> &SeededOth()
{
    static const std::vector<SeriesRecord> records = {
        {1568073600, 9.9f}, {1567900800, 1.0f}, {0, 4.0f}, {1568073600, 2.5f}, {1000000000, 0.5f}};
    return records;
}

void CheckSeededTimesKept(const fs::path &file, const std::vector<SeriesRecord> &seeded,
                          const std::vector<SeriesRecord> &now)
{
    std::set<int32_t> times;
    for (const SeriesRecord &r : now)
        times.insert(r.time);
    for (const SeriesRecord &r : seeded)
        if (r.time >= 1000000000)
            LUMENRA_FUZZ_REQUIRE(times.count(r.time) > 0,
                                 file.string() + " lost the stored time " + std::to_string(r.time));
}

bool IsDatName(const std::string &name)
{
    static const std::regex pattern("(SZ|SH)[0-9]{6}\\.Dat");
    return std::regex_match(name, pattern);
}

// The plain lines of an input, by stock and time, values in input order. allPlain
// tells whether every piece with a TAB was one.
struct PlainLines {
    std::map<int, std::map<int32_t, std::vector<float>>> values;
    bool allPlain = true;
};

PlainLines ReadPlainLines(std::string text)
{
    PlainLines out;
    if (!TakenAsItIs(text)) {
        out.allPlain = false;  // converted first: no expectations
        return out;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // A prefix of two printable characters that are no digits, then six digits.
    static const std::regex plain(
        "[!-/:-~]{2}([0-9]{6})\t([0-9]{4})-([0-9]{2})-([0-9]{2})\t(-?[0-9]{1,15}(\\.[0-9]{1,15})?)");
    size_t start = 0;
    for (;;) {
        const size_t crlf = text.find("\r\n", start);
        const std::string piece = text.substr(start, crlf == std::string::npos ? std::string::npos : crlf - start);
        std::smatch m;
        if (piece.find('\t') == std::string::npos) {
            // not a data line
        } else if (!std::regex_match(piece, m, plain)) {
            out.allPlain = false;
        } else {
            using namespace std::chrono;
            const year_month_day date{year(std::stoi(m[2])), month(unsigned(std::stoi(m[3]))),
                                      day(unsigned(std::stoi(m[4])))};
            if (!date.ok() || date.year() < year(2002) || date.year() > year(2037)) {
                out.allPlain = false;
            } else {
                const int code = std::stoi(m[1]);
                const auto seconds = duration_cast<std::chrono::seconds>(sys_days(date).time_since_epoch()).count();
                if (code != 0)
                    out.values[code][int32_t(seconds)].push_back(float(std::strtod(m[5].str().c_str(), nullptr)));
            }
        }
        if (crlf == std::string::npos)
            break;
        start = crlf + 2;
    }
    return out;
}

std::string DatName(int code)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s%06d.Dat", code < 600000 ? "SZ" : "SH", code);
    return name;
}

void CheckPlainLinesStored(const fs::path &folder, const PlainLines &lines)
{
    for (const auto &[code, byTime] : lines.values) {
        const fs::path file = folder / DatName(code);
        std::map<int32_t, std::vector<float>> stored;
        for (const SeriesRecord &r : DecodeSeriesBytes(ReadFile(file)))
            stored[r.time].push_back(r.value);
        for (const auto &[time, values] : byTime) {
            const std::vector<float> &got = stored[time];
            // The input's values, in order, among the file's values at that time.
            size_t k = 0;
            for (size_t i = 0; i < got.size() && k < values.size(); ++i)
                if (std::memcmp(&got[i], &values[k], sizeof(float)) == 0)
                    ++k;
            const bool exact = !lines.allPlain || got.size() == values.size();
            LUMENRA_FUZZ_REQUIRE(k == values.size() && exact,
                                 file.string() + " holds " + std::to_string(got.size()) + " values at time " +
                                     std::to_string(time) + " where the input gives " + std::to_string(values.size()) +
                                     " (" + std::to_string(k) + " of them found)");
        }
    }
    if (!lines.allPlain)
        return;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const int code = std::atoi(name.c_str() + 2);
        LUMENRA_FUZZ_REQUIRE(SeededSeries().count(name) > 0 || lines.values.count(code) > 0,
                             "a file for a stock the input does not name: " + name);
    }
}

// The entries of an input whose every piece with a TAB is "2019-09-09<TAB>1.5" (a date
// from 2002 on), in input order; nullopt for any other input.
std::optional<std::vector<SeriesRecord>> UnrelatedPlainLines(std::string text)
{
    if (!TakenAsItIs(text))
        return std::nullopt;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<SeriesRecord> out;
    static const std::regex plain("([0-9]{4})-([0-9]{2})-([0-9]{2})\t(-?[0-9]{1,15}(\\.[0-9]{1,15})?)");
    size_t start = 0;
    for (;;) {
        const size_t crlf = text.find("\r\n", start);
        const std::string piece = text.substr(start, crlf == std::string::npos ? std::string::npos : crlf - start);
        std::smatch m;
        if (piece.find('\t') != std::string::npos) {
            if (!std::regex_match(piece, m, plain))
                return std::nullopt;
            using namespace std::chrono;
            const year_month_day date{year(std::stoi(m[1])), month(unsigned(std::stoi(m[2]))),
                                      day(unsigned(std::stoi(m[3])))};
            if (!date.ok() || date.year() < year(2002) || date.year() > year(2037))
                return std::nullopt;
            const auto seconds = duration_cast<std::chrono::seconds>(sys_days(date).time_since_epoch()).count();
            out.push_back({int32_t(seconds), float(std::strtod(m[4].str().c_str(), nullptr))});
        }
        if (crlf == std::string::npos)
            break;
        start = crlf + 2;
    }
    return out;
}

// The .oth holds the new entries, last input line first, then the stored records of
// other times in their stored order; without new entries it is not rewritten.
void CheckUnrelatedPlainLines(const fs::path &oth, const std::vector<SeriesRecord> &lines)
{
    if (lines.empty()) {
        LUMENRA_FUZZ_REQUIRE(ReadFile(oth) == EncodeSeriesRecords(SeededOth()),
                             oth.string() + " was rewritten without any new entry");
        return;
    }
    std::vector<SeriesRecord> expected(lines.rbegin(), lines.rend());
    std::set<int32_t> times;
    for (const SeriesRecord &r : lines)
        times.insert(r.time);
    for (const SeriesRecord &r : SeededOth())
        if (r.time >= 1 && times.insert(r.time).second)
            expected.push_back(r);
    LUMENRA_FUZZ_REQUIRE(ReadFile(oth) == EncodeSeriesRecords(expected),
                         oth.string() + " is not the new entries in reverse input order followed by the stored ones");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Scratch &scratch = Scratch::get();
    scratch.reset();
    const fs::path folder = scratch.selfData() / kName.toStdString();
    const fs::path oth = scratch.selfData() / (kName.toStdString() + ".oth");
    for (const auto &[file, records] : SeededSeries())
        WriteFile(folder / file, EncodeSeriesRecords(records));
    WriteFile(oth, EncodeSeriesRecords(SeededOth()));
    WriteFile(scratch.input(), std::string(reinterpret_cast<const char *>(data), size));

    const QString root = Q(scratch.root());
    const QString input = Q(scratch.input());

    QuietSink related;
    const store::ImportOutcome a = store::序列导入(root, kName, input, related);
    CheckOutcomeAgreesWithLog(a, related, QStringLiteral("导入成功"), QStringLiteral("导入失败"));

    QuietSink unrelated;
    const store::ImportOutcome b = store::无关序列导入(root, kName, input, unrelated);
    CheckOutcomeAgreesWithLog(b, unrelated, QStringLiteral("导入成功"), QStringLiteral("导入失败"));

    const auto stray = StrayFiles(scratch.root(), [&](const fs::path &p) {
        if (p == oth)
            return true;
        return p.parent_path() == folder && IsDatName(p.filename().string());
    });
    LUMENRA_FUZZ_REQUIRE(stray.empty(), "files left beside the store files:\n" + PathList(stray));
    LUMENRA_FUZZ_REQUIRE(!fs::exists(folder / "SZ000000.Dat"), "a store file was written for code number 0");

    // A file the import did not touch keeps its seeded (unsorted) records.
    for (const auto &entry : fs::directory_iterator(folder)) {
        const auto seeded = SeededSeries().find(entry.path().filename().string());
        const bool untouched =
            seeded != SeededSeries().end() && ReadFile(entry.path()) == EncodeSeriesRecords(seeded->second);
        const auto records = CheckSeriesFile(entry.path(), !untouched);
        if (seeded != SeededSeries().end())
            CheckSeededTimesKept(entry.path(), seeded->second, records);
    }
    if (a.kind == store::ImportOutcome::Kind::Imported)
        CheckPlainLinesStored(folder, ReadPlainLines(std::string(reinterpret_cast<const char *>(data), size)));
    for (const auto &[file, records] : SeededSeries())
        LUMENRA_FUZZ_REQUIRE(IsRegularFile(folder / file), "the store file " + file + " is gone");
    LUMENRA_FUZZ_REQUIRE(IsRegularFile(oth), "the .oth file is gone");
    CheckSeededTimesKept(oth, SeededOth(), CheckSeriesFile(oth, false));
    if (b.kind == store::ImportOutcome::Kind::Imported)
        if (const auto lines = UnrelatedPlainLines(std::string(reinterpret_cast<const char *>(data), size)))
            CheckUnrelatedPlainLines(oth, *lines);
    return 0;
}
