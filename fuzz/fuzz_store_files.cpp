// Random store files read during an import: the two series importers run a fixed,
// valid input against .Dat and .oth files of random bytes.
//
// Input layout: byte 0 gives, two bits per file, the shape of SZ000001.Dat,
// SZ000002.Dat, SH600000.Dat and the .oth file (0: missing, 1 and 3: random bytes,
// 2: a folder in the file's place); then four little-endian 16-bit lengths, then the
// files' bytes in that order (each cut to what is there).
//
// After each import:
//   - no file but store files is left, and a folder in a file's place is still there,
//   - the import fails exactly when a file it needs is a folder: random bytes in a
//     store file never make it fail,
//   - every .Dat file holds whole records in ascending time, no time below 1, each new
//     value exactly once at its time, and every stored time of ten digits,
//   - the .oth file starts with the new values, last input line first, followed by
//     stored records of other times only, every stored time of ten digits among them,
//   - the outcome agrees with the log.
#include "fuzz_support.h"

#include "base/codec.h"


#include <array>
#include <map>
#include <set>

using namespace lumenra;
using namespace lumenra::fuzz;
using store::SeriesRecord;

namespace {

const QString kName = QStringLiteral("沪深300");

// Times of the dates in the inputs below.
constexpr int32_t k0909 = 1567987200;       // 2019-09-09
constexpr int32_t k0910 = 1568073600;       // 2019-09-10
constexpr int32_t k0911_1530 = 1568215800;  // 2019-09-11 15:30
constexpr int32_t k0912 = 1568246400;       // 2019-09-12

const char kSeriesInput[] = "代码\t日期\t数值\r\n"
                            "SZ000001\t2019-09-09\t1.5\r\n"
                            "SZ000002\t2019-09-10\t2.5\r\n"
                            "SH600000\t2019-09-09\t3.25\r\n"
                            "SH600000\t2019-09-11 15:30\t-4\r\n";
const char kUnrelatedInput[] = "2019-09-09\t1.5\r\n2019-09-12\t0.75";

struct StoreFile {
    const char *name;                // under the data folder, or the .oth in SelfData when empty
    std::vector<SeriesRecord> news;  // what the input gives for it, in input order
};

const std::array<StoreFile, 4> &Files()
{
    static const std::array<StoreFile, 4> files = {{
        {"SZ000001.Dat", {{k0909, 1.5f}}},
        {"SZ000002.Dat", {{k0910, 2.5f}}},
        {"SH600000.Dat", {{k0909, 3.25f}, {k0911_1530, -4.0f}}},
        {"", {{k0912, 0.75f}, {k0909, 1.5f}}},  // the .oth: last input line first
    }};
    return files;
}

std::string Describe(const SeriesRecord &r)
{
    return "(" + std::to_string(r.time) + ", " + std::to_string(r.value) + ")";
}

void CheckStoredTimesKept(const fs::path &path, const std::vector<SeriesRecord> &stored,
                          const std::vector<SeriesRecord> &now)
{
    std::set<int32_t> times;
    for (const SeriesRecord &r : now)
        times.insert(r.time);
    for (const SeriesRecord &r : stored)
        if (r.time >= 1000000000)
            LUMENRA_FUZZ_REQUIRE(times.count(r.time) > 0,
                                 path.string() + " lost the stored time " + std::to_string(r.time));
    for (const SeriesRecord &r : now)
        LUMENRA_FUZZ_REQUIRE(r.time >= 1, path.string() + " holds a record with time " + std::to_string(r.time));
}

// Bitwise, so that a NaN value compares as what was written.
bool Same(const SeriesRecord &a, const SeriesRecord &b) { return EncodeSeriesRecords({a}) == EncodeSeriesRecords({b}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return -1;
    Scratch &scratch = Scratch::get();
    scratch.reset();
    const fs::path folder = scratch.selfData() / kName.toStdString();
    const fs::path oth = scratch.selfData() / (kName.toStdString() + ".oth");
    fs::create_directories(folder);

    std::array<fs::path, 4> paths;
    std::array<int, 4> shape{};
    std::array<std::string, 4> before;
    size_t at = 9;
    bool datFolder = false, othFolder = false;
    for (size_t i = 0; i < 4; ++i) {
        paths[i] = *Files()[i].name ? folder / Files()[i].name : oth;
        shape[i] = (data[0] >> (2 * i)) & 3;
        const size_t length = std::min<size_t>(data[1 + 2 * i] | (size_t(data[2 + 2 * i]) << 8), size - at);
        before[i].assign(reinterpret_cast<const char *>(data) + at, length);
        at += length;
        if (shape[i] == 2) {
            fs::create_directories(paths[i]);
            (i < 3 ? datFolder : othFolder) = true;
        } else if (shape[i] != 0) {
            WriteFile(paths[i], before[i]);
        } else {
            before[i].clear();
        }
    }
    const fs::path seriesInput = scratch.dir() / "series.txt";
    const fs::path unrelatedInput = scratch.dir() / "unrelated.txt";
    WriteFile(seriesInput, codec::Encode(QString::fromUtf8(kSeriesInput)).toStdString());
    WriteFile(unrelatedInput, kUnrelatedInput);

    const QString root = Q(scratch.root());
    QuietSink related;
    const store::ImportOutcome a = store::序列导入(root, kName, Q(seriesInput), related);
    CheckOutcomeAgreesWithLog(a, related, QStringLiteral("导入成功"), QStringLiteral("导入失败"));
    LUMENRA_FUZZ_REQUIRE(a.failed() == datFolder,
                         std::string(datFolder ? "imported over a folder" : "failed on store files of random bytes") +
                             ":\n" + related.dump());

    QuietSink unrelated;
    const store::ImportOutcome b = store::无关序列导入(root, kName, Q(unrelatedInput), unrelated);
    CheckOutcomeAgreesWithLog(b, unrelated, QStringLiteral("导入成功"), QStringLiteral("导入失败"));
    LUMENRA_FUZZ_REQUIRE(b.failed() == othFolder,
                         std::string(othFolder ? "imported over a folder" : "failed on a .oth file of random bytes") +
                             ":\n" + unrelated.dump());

    const auto stray = StrayFiles(scratch.root(), [&](const fs::path &p) {
        for (const fs::path &known : paths)
            if (p == known)
                return true;
        return false;
    });
    LUMENRA_FUZZ_REQUIRE(stray.empty(), "files left beside the store files:\n" + PathList(stray));

    for (size_t i = 0; i < 4; ++i) {
        if (shape[i] == 2) {
            LUMENRA_FUZZ_REQUIRE(fs::is_directory(paths[i]), "the folder " + paths[i].string() + " is gone");
            continue;
        }
        const bool isOth = i == 3;
        if (isOth ? b.failed() : a.failed())
            continue;  // files of a failed import may be old or new
        const auto stored = DecodeSeriesBytes(before[i]);
        const auto now = CheckSeriesFile(paths[i], !isOth);
        CheckStoredTimesKept(paths[i], stored, now);
        const auto &news = Files()[i].news;
        if (isOth) {
            LUMENRA_FUZZ_REQUIRE(now.size() >= news.size(), "the .oth file lacks new values");
            std::set<int32_t> newTimes;
            for (size_t k = 0; k < news.size(); ++k) {
                LUMENRA_FUZZ_REQUIRE(Same(now[k], news[k]), "record " + std::to_string(k + 1) + " of the .oth is " +
                                                                Describe(now[k]) + ", expected " + Describe(news[k]));
                newTimes.insert(news[k].time);
            }
            for (size_t k = news.size(); k < now.size(); ++k)
                LUMENRA_FUZZ_REQUIRE(newTimes.count(now[k].time) == 0,
                                     "a stored record of a new time survived in the .oth: " + Describe(now[k]));
        } else {
            for (const SeriesRecord &n : news) {
                int found = 0;
                for (const SeriesRecord &r : now)
                    if (r.time == n.time) {
                        ++found;
                        LUMENRA_FUZZ_REQUIRE(Same(r, n),
                                             paths[i].string() + " holds " + Describe(r) + ", expected " + Describe(n));
                    }
                LUMENRA_FUZZ_REQUIRE(found == 1, paths[i].string() + " holds the new time " + std::to_string(n.time) +
                                                     " " + std::to_string(found) + " times");
            }
        }
    }
    return 0;
}
