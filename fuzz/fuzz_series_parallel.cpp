// The related-series importer with one worker against the same import with four, on
// inputs large enough to be parsed in several chunks.
//
// Input layout: byte 0 picks the input's size (two to four times 256 KiB, plus a few
// hundred bytes so that the chunk borders fall at different places), byte 1 the length
// of a tail taken from the end of the input; the bytes between are repeated up to that
// size and the tail follows once, so the input file can end differently from the way
// it goes on (a bad line in the last chunk only, say). Both imports start from the
// same small store. They must agree:
//   - the same outcome and the same log lines (times of day and the elapsed time left
//     out), so the same failure line for the same input line,
//   - the same progress of the file bar, value by value, and its final state,
//   - the same store files with the same sizes, and the same bytes unless dates that
//     are not dates made the times depend on the moment a line was read,
//   - no file but store files left in either store.
#include "fuzz_support.h"

#include <QRegularExpression>

#include <map>

using namespace lumenra;
using namespace lumenra::fuzz;
using store::SeriesRecord;

namespace {

const QString kName = QStringLiteral("成交量");
constexpr size_t kChunk = size_t(256) * 1024;

// Keeps every value the file bar was set to, beside the log.
class ProgressSink : public QuietSink {
public:
    void setBarValue(store::Bar bar, int value) override
    {
        QuietSink::setBarValue(bar, value);
        if (bar == store::Bar::File)
            fileValues.push_back(value);
    }
    std::vector<int> fileValues;
};

QStringList LogTexts(const QStringList &lines)
{
    static const QRegularExpression time(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}"));
    static const QRegularExpression elapsed(QStringLiteral("耗时：[0-9.]+秒"));
    QStringList out;
    for (QString line : lines)
        out << line.remove(time).replace(elapsed, QStringLiteral("耗时：秒"));
    return out;
}

// File name (relative to the store root) to bytes.
std::map<std::string, std::string> StoreFiles(const fs::path &root)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    return files;
}

void Seed(const fs::path &folder)
{
    WriteFile(folder / "SZ000001.Dat", EncodeSeriesRecords({{1567987200, 7.0f}, {1568073600, 7.5f}}));
    WriteFile(folder / "SH600000.Dat", EncodeSeriesRecords({{1568246400, 1.0f}, {0, 2.0f}, {1567900800, 3.5f}}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return -1;
    const size_t total = kChunk * (2 + data[0] % 3) + 97 * (data[0] / 3 % 7);
    const size_t tailLength = std::min<size_t>(data[1], size - 3);
    const std::string unit(reinterpret_cast<const char *>(data) + 2, size - 2 - tailLength);
    const std::string tail(reinterpret_cast<const char *>(data) + size - tailLength, tailLength);
    std::string text;
    text.reserve(total + unit.size() + tail.size());
    while (text.size() < total)
        text += unit;
    text.resize(total);
    text += tail;

    Scratch &scratch = Scratch::get();
    scratch.reset();
    WriteFile(scratch.input(), text);
    const fs::path roots[2] = {scratch.dir() / "one" / "dzh", scratch.dir() / "four" / "dzh"};
    const int workers[2] = {1, 4};
    ProgressSink sinks[2];
    store::ImportOutcome outcomes[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path folder = roots[i] / "USERDATA" / "SelfData" / kName.toStdString();
        Seed(folder);
        store::ImportOptions options;
        options.workers = workers[i];
        outcomes[i] = store::序列导入(Q(roots[i]), kName, Q(scratch.input()), sinks[i], options);
        CheckOutcomeAgreesWithLog(outcomes[i], sinks[i], QStringLiteral("导入成功"), QStringLiteral("导入失败"));
        const auto stray = StrayFiles(roots[i], [&](const fs::path &p) {
            const std::string name = p.filename().string();
            return p.parent_path() == folder && name.size() == 12 && name.compare(8, 4, ".Dat") == 0;
        });
        LUMENRA_FUZZ_REQUIRE(stray.empty(), "files left beside the store files:\n" + PathList(stray));
    }

    LUMENRA_FUZZ_REQUIRE(outcomes[0].kind == outcomes[1].kind,
                         "one worker and four end differently:\n" + sinks[0].dump() + "\n----\n" + sinks[1].dump());
    const QStringList logOne = LogTexts(sinks[0].lines), logFour = LogTexts(sinks[1].lines);
    LUMENRA_FUZZ_REQUIRE(logOne == logFour, "the logs differ:\n" + Utf8(logOne.join(QLatin1Char('\n'))) +
                                                "\n---- with four workers:\n" + Utf8(logFour.join(QLatin1Char('\n'))));
    LUMENRA_FUZZ_REQUIRE(sinks[0].fileValues == sinks[1].fileValues,
                         "the file bar moved differently: " + std::to_string(sinks[0].fileValues.size()) + " and " +
                             std::to_string(sinks[1].fileValues.size()) + " values");
    LUMENRA_FUZZ_REQUIRE(sinks[0].barValue(store::Bar::File) == sinks[1].barValue(store::Bar::File) &&
                             sinks[0].barMax(store::Bar::File) == sinks[1].barMax(store::Bar::File),
                         "the file bar ends differently");

    const auto one = StoreFiles(roots[0]), four = StoreFiles(roots[1]);
    const bool timesOfReading = sinks[0].anyLineContains(QStringLiteral("不是有效日期"));
    auto a = one.begin();
    auto b = four.begin();
    for (; a != one.end() && b != four.end(); ++a, ++b) {
        LUMENRA_FUZZ_REQUIRE(a->first == b->first, "different store files: " + a->first + " and " + b->first);
        LUMENRA_FUZZ_REQUIRE(a->second.size() == b->second.size(), a->first + " differs in size");
        LUMENRA_FUZZ_REQUIRE(timesOfReading || a->second == b->second, a->first + " differs");
    }
    LUMENRA_FUZZ_REQUIRE(a == one.end() && b == four.end(), "one store holds more files than the other");
    return 0;
}
