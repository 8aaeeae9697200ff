// Import benchmark: generates the workloads, runs lumenra-cli import on them as a child
// process and compares its wall time with the I/O floor measured in the same run.
//
//   W1      related series, 1,000 stocks x 2,000 dates (2,000,000 lines) into a store
//           that holds 1,000 of those dates per stock with other values
//   W1sync  W1 with --sync (every store file forced to disk before its rename)
//   W1x4    4,000 stocks x 2,000 dates (8,000,000 lines), same shape per stock
//   W2      string data, 100,000 codes into a .str holding 50,000 of them
//
// Two floors are measured warm, right after each import:
//   own floor   reading the input file once plus copying the store files the import
//               wrote (each read whole and written whole, as the importer does), here
//   cat+cp      `cat` of the input to /dev/null plus `cp -r` of the store folder the
//               import wrote, coreutils in a child process (started like the import)
// Every figure is the median over the repetitions. --workers N passes the worker limit
// on to lumenra-cli (e.g. 2, to see the figures of a two-core machine).
#include "base/calendar.h"
#include "base/platform.h"
#include "store/records.h"

#include <QCoreApplication>


#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using lumenra::store::SeriesRecord;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

[[noreturn]] void Die(const std::string &what)
{
    std::fprintf(stderr, "bench_import: %s\n", what.c_str());
    std::exit(1);
}

void WriteAll(const fs::path &path, const char *data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        Die("cannot create " + path.string() + ": " + std::strerror(errno));
    out.write(data, std::streamsize(size));
    out.close();
    if (!out)
        Die("cannot write " + path.string());
}

std::vector<char> ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Die("cannot open " + path.string() + ": " + std::strerror(errno));
    std::error_code ec;
    std::vector<char> buf(size_t(fs::file_size(path, ec)));
    if (ec || !in.read(buf.data(), std::streamsize(buf.size())))
        Die("cannot read " + path.string());
    return buf;
}

struct Rng {
    uint64_t s;
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 11);
    }
};

// Stock i of n: the first half SZ000001 up, the second half SH600000 up.
int CodeNumber(int i, int n) { return i < n / 2 ? 1 + i : 600000 + (i - n / 2); }

void AppendCode(std::string &out, int number)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%06d", number < 600000 ? "SZ" : "SH", number);
    out += buf;
}

// A value with two or three decimals, e.g. 12.34 or 5.678.
void AppendValue(std::string &out, Rng &rng)
{
    char buf[32];
    const uint32_t r = rng.next();
    if (r & 1)
        std::snprintf(buf, sizeof buf, "%u.%02u", (r >> 1) % 1000, (r >> 11) % 100);
    else
        std::snprintf(buf, sizeof buf, "%u.%03u", (r >> 1) % 100, (r >> 11) % 1000);
    out += buf;
}

struct Workload {
    std::string name;
    bool strings = false;
    int stocks = 0;       // series: stocks; strings: input codes
    int dates = 0;        // series only
    int storedDates = 0;  // series: stored dates per stock (every other one)
    int storedCodes = 0;  // strings: codes already in the .str (every other input code)
    bool sync = false;
    int64_t lines() const { return strings ? stocks : int64_t(stocks) * dates; }
};

struct Paths {
    fs::path scratch, input, root, copy;
    fs::path selfData() const { return root / "USERDATA" / "SelfData"; }
};

const int64_t kFirstDay = lumenra::CivilToSeconds({2010, 1, 4}) / 86400;

// The related-series input: for each date, one line per stock (as a daily export).
void GenerateSeriesInput(const Workload &w, const fs::path &path)
{
    std::string out;
    out.reserve(size_t(w.lines()) * 30);
    Rng rng{0x9E3779B97F4A7C15ull};
    for (int d = 0; d < w.dates; ++d) {
        const lumenra::CivilTime t = lumenra::SecondsToCivil((kFirstDay + d) * 86400);
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
        for (int s = 0; s < w.stocks; ++s) {
            AppendCode(out, CodeNumber(s, w.stocks));
            out += '\t';
            out += date;
            out += '\t';
            AppendValue(out, rng);
            out += "\r\n";
        }
    }
    WriteAll(path, out.data(), out.size());
}

// The store before the import: every other date of each stock, with other values.
void GenerateSeriesStore(const Workload &w, const Paths &p)
{
    const fs::path folder = p.selfData() / w.name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    Rng rng{12345};
    QByteArray bytes;
    for (int s = 0; s < w.stocks; ++s) {
        bytes.clear();
        for (int k = 0; k < w.storedDates; ++k)
            lumenra::store::AppendSeries(
                bytes, {int32_t((kFirstDay + 2 * k) * 86400), float(rng.next() % 100000) / 100.0f});
        const int n = CodeNumber(s, w.stocks);
        char name[32];
        std::snprintf(name, sizeof name, "%s%06d.Dat", n < 600000 ? "SZ" : "SH", n);
        WriteAll(folder / name, bytes.constData(), size_t(bytes.size()));
    }
}

// GBK bytes of 测试公司 and 旧名称.
const char kNewName[] = "\xb2\xe2\xca\xd4\xb9\xab\xcb\xbe";
const char kOldName[] = "\xbe\xc9\xc3\xfb\xb3\xc6";

std::string StringCode(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "SH%06d", 600000 + i);
    return buf;
}

void GenerateStringInput(const Workload &w, const fs::path &path)
{
    std::string out;
    out.reserve(size_t(w.stocks) * 32);
    for (int i = 0; i < w.stocks; ++i)
        out += StringCode(i) + '\t' + kNewName + std::to_string(i) + "\r\n";
    WriteAll(path, out.data(), out.size());
}

void GenerateStringStore(const Workload &w, const Paths &p)
{
    fs::create_directories(p.selfData());
    // A new file, as the series stores are: truncating the one the last import wrote
    // makes ext4 start writing it out at once, and the next import's rename over it
    // would then wait for that write, which a store written long before never costs.
    fs::remove(p.selfData() / (w.name + ".str"));
    QByteArray bytes;
    for (int k = 0; k < w.storedCodes; ++k) {
        const std::string code = StringCode(2 * k);
        const std::string text = kOldName + std::to_string(2 * k);
        lumenra::store::AppendString(bytes, QByteArrayView(code.data(), qsizetype(code.size())),
                                     QByteArrayView(text.data(), qsizetype(text.size())));
    }
    WriteAll(p.selfData() / (w.name + ".str"), bytes.constData(), size_t(bytes.size()));
}

// The store files one import of the workload writes.
std::vector<fs::path> StoreFiles(const Workload &w, const Paths &p)
{
    std::vector<fs::path> files;
    if (w.strings) {
        files.push_back(p.selfData() / (w.name + ".str"));
    } else {
        for (const auto &e : fs::directory_iterator(p.selfData() / w.name))
            files.push_back(e.path());
    }
    return files;
}

struct Measurement {
    double wall = 0;      // seconds
    long peakKb = 0;      // child's peak resident set
    double floor = 0;     // seconds: read input + copy store files
    double cpFloor = 0;   // seconds: cat input + cp -r of the store folder, in a child
    uintmax_t storeBytes = 0;
};

// Runs the CLI once with no standard input and its output in outPath. Returns the exit
// status (-1 when it did not start or end normally).
int RunChild(const std::vector<std::string> &args, const fs::path &outPath, double &wall, long &peakKb)
{
    QStringList command;
    for (const std::string &a : args)
        command.append(QString::fromStdU16String(fs::path(a).u16string()));
    const lumenra::platform::MeasuredRun run =
        lumenra::platform::RunMeasured(command, QString::fromStdU16String(outPath.u16string()));
    wall = run.wallSeconds;
    peakKb = run.peakKb;
    return run.status;
}

// --backups N for lumenra-cli; below 0: not given (the program's default, 10 runs kept).
int g_backups = -1;

fs::path BackupFolder(const Paths &p) { return p.root / "USERDATA" / "LumenraBackup"; }

// Bytes of the run backups under the root: the kept old versions (hard links to the
// replaced files' bytes, which stay allocated only because of them) and the journals.
uintmax_t BackupBytes(const Paths &p)
{
    uintmax_t bytes = 0;
    std::error_code ec;
    if (!fs::exists(BackupFolder(p), ec))
        return 0;
    for (const auto &e : fs::recursive_directory_iterator(BackupFolder(p), ec))
        if (e.is_regular_file(ec))
            bytes += e.file_size(ec);
    return bytes;
}

void RunCli(const std::string &cli, const Workload &w, const Paths &p, int workers, Measurement &m)
{
    std::vector<std::string> args = {cli, "import", "--root", p.root.string(),
                                     w.strings ? "--string" : "--series", p.input.string()};
    if (g_backups >= 0) {
        args.push_back("--backups");
        args.push_back(std::to_string(g_backups));
    }
    if (w.sync)
        args.push_back("--sync");
    if (workers > 0) {
        args.push_back("--workers");
        args.push_back(std::to_string(workers));
    }
    const fs::path out = p.scratch / "cli-out.txt";
    const int status = RunChild(args, out, m.wall, m.peakKb);
    if (status != 0) {
        const std::vector<char> log = ReadAll(out);
        std::fwrite(log.data(), 1, log.size(), stderr);
        Die(w.name + ": lumenra-cli failed (status " + std::to_string(status) + ")");
    }
}

void MeasureFloor(const Workload &w, const Paths &p, Measurement &m)
{
    const std::vector<fs::path> files = StoreFiles(w, p);
    fs::remove_all(p.copy);
    fs::create_directories(p.copy);
    const auto t0 = Clock::now();
    {
        const std::vector<char> input = ReadAll(p.input);
        if (input.empty())
            Die("empty input");
    }
    uintmax_t bytes = 0;
    for (const fs::path &f : files) {
        const std::vector<char> data = ReadAll(f);
        WriteAll(p.copy / f.filename(), data.data(), data.size());
        bytes += data.size();
    }
    m.floor = SecondsSince(t0);
    m.storeBytes = bytes;
    fs::remove_all(p.copy);

    // cat of the input plus cp -r of the folder holding the store files written.
    const fs::path folder = w.strings ? p.selfData() : p.selfData() / w.name;
    long kb = 0;
#ifdef _WIN32
    // The same with the system's own tools: copy of the input to NUL, xcopy of the folder.
    const int status = RunChild({"cmd.exe", "/d", "/c", "copy", "/b", p.input.string(), "NUL", ">NUL", "&&", "xcopy",
                                 "/e", "/i", "/q", "/y", folder.string(), p.copy.string(), ">NUL"},
                                p.scratch / "cp-out.txt", m.cpFloor, kb);
#else
    const int status = RunChild({"/bin/sh", "-c", "cat \"$1\" >/dev/null && cp -r \"$2\" \"$3\"", "sh",
                                 p.input.string(), folder.string(), p.copy.string()},
                                p.scratch / "cp-out.txt", m.cpFloor, kb);
#endif
    if (status != 0)
        Die("cat + cp -r failed (status " + std::to_string(status) + ")");
    fs::remove_all(p.copy);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary {
    Workload w;
    uintmax_t inputBytes = 0;
    uintmax_t storeBytes = 0;
    uintmax_t backupBytes = 0;  // after one run
    double wall = 0, floor = 0, cpFloor = 0, peakMb = 0, ratio = 0, cpRatio = 0;
};

Summary RunWorkload(const std::string &cli, const Workload &w, const Paths &base, int repeat, int workers, bool keep)
{
    Paths p = base;
    p.input = base.scratch / (w.name + ".txt");
    if (w.strings)
        GenerateStringInput(w, p.input);
    else
        GenerateSeriesInput(w, p.input);

    Summary s;
    s.w = w;
    s.inputBytes = fs::file_size(p.input);
    std::vector<double> walls, floors, cpFloors, peaks, ratios, cpRatios;
    for (int i = 0; i < repeat; ++i) {
        if (w.strings)
            GenerateStringStore(w, p);
        else
            GenerateSeriesStore(w, p);
        fs::remove_all(BackupFolder(p));  // each run starts without backups
        Measurement m;
        RunCli(cli, w, p, workers, m);
        s.backupBytes = BackupBytes(p);
        MeasureFloor(w, p, m);
        walls.push_back(m.wall);
        floors.push_back(m.floor);
        cpFloors.push_back(m.cpFloor);
        peaks.push_back(double(m.peakKb) / 1024.0);
        ratios.push_back(m.wall / m.floor);
        cpRatios.push_back(m.wall / m.cpFloor);
        s.storeBytes = m.storeBytes;
        std::fprintf(stderr, "  %s run %d/%d: %.3f s, floor %.3f s, cat+cp %.3f s, peak %.1f MB\n", w.name.c_str(), i + 1,
                     repeat, m.wall, m.floor, m.cpFloor, double(m.peakKb) / 1024.0);
    }
    s.wall = Median(walls);
    s.floor = Median(floors);
    s.cpFloor = Median(cpFloors);
    s.peakMb = Median(peaks);
    s.ratio = Median(ratios);
    s.cpRatio = Median(cpRatios);
    // --keep leaves the input and the store of the last run, e.g. for a profiler.
    if (!keep) {
        fs::remove(p.input);
        fs::remove_all(p.selfData());
    }
    return s;
}

std::string DefaultCli()
{
    // lumenra-cli lies beside this program.
    const QString dir = QCoreApplication::applicationDirPath();
#ifdef _WIN32
    const fs::path sibling = fs::path(dir.toStdU16String()) / "lumenra-cli.exe";
#else
    const fs::path sibling = fs::path(dir.toStdU16String()) / "lumenra-cli";
#endif
    if (fs::exists(sibling))
        return sibling.string();
    return LUMENRA_CLI_PATH;
}

// A new folder lumenra-bench-XXXXXX under parent, created by this call alone.
fs::path MakeScratchFolder(const std::string &parent)
{
    std::random_device seed;
    std::mt19937_64 rng(seed() ^ uint64_t(Clock::now().time_since_epoch().count()));
    const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "lumenra-bench-";
        for (int i = 0; i < 6; ++i)
            name += digits[rng() % (sizeof digits - 1)];
        const fs::path folder = fs::path(parent) / name;
        std::error_code ec;
        if (fs::create_directory(folder, ec))
            return folder;
        if (ec)
            break;
    }
    Die("cannot create a scratch folder under " + parent);
}

void Usage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: bench_import [--workloads LIST] [--repeat N] [--workers N] [--cli PATH] [--scratch DIR] [--keep]\n"
                 "                    [--backups N]\n"
                 "  --workloads LIST  comma-separated, from W1,W1sync,W1x4,W2 (default: all)\n"
                 "  --repeat N        runs per workload, medians reported (default 5)\n"
                 "  --workers N       limit lumenra-cli to N worker threads (default: its own choice)\n"
                 "  --cli PATH        the lumenra-cli to run (default: the one beside this program)\n"
                 "  --backups N       pass --backups N to lumenra-cli (0: no run backup; default: its own)\n"
                 "  --scratch DIR     parent of the scratch folder (default: the system's temporary folder)\n"
                 "  --keep            leave the scratch folder in place, with each workload's input and store\n");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::string cli = DefaultCli();
    std::string list = "W1,W1sync,W1x4,W2";
    std::error_code tempError;
    std::string scratchParent = fs::temp_directory_path(tempError).string();
    if (tempError)
        scratchParent = ".";
    int repeat = 5;
    int workers = 0;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--workloads")
            list = value();
        else if (a == "--repeat")
            repeat = std::max(1, std::atoi(value().c_str()));
        else if (a == "--workers")
            workers = std::max(1, std::atoi(value().c_str()));
        else if (a == "--cli")
            cli = value();
        else if (a == "--scratch")
            scratchParent = value();
        else if (a == "--keep")
            keep = true;
        else if (a == "--backups")
            g_backups = std::max(0, std::atoi(value().c_str()));
        else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (!fs::exists(cli))
        Die("lumenra-cli not found at " + cli + " (use --cli PATH)");

    const Workload all[] = {
        {"W1", false, 1000, 2000, 1000, 0, false},
        {"W1sync", false, 1000, 2000, 1000, 0, true},
        {"W1x4", false, 4000, 2000, 1000, 0, false},
        {"W2", true, 100000, 0, 0, 50000, false},
    };
    std::vector<Workload> chosen;
    size_t pos = 0;
    while (pos <= list.size()) {
        const size_t comma = std::min(list.find(',', pos), list.size());
        const std::string name = list.substr(pos, comma - pos);
        pos = comma + 1;
        if (name.empty())
            continue;
        const auto it = std::find_if(std::begin(all), std::end(all), [&](const Workload &w) { return w.name == name; });
        if (it == std::end(all))
            Die("unknown workload " + name);
        chosen.push_back(*it);
    }

    Paths p;
    p.scratch = MakeScratchFolder(scratchParent);
    p.root = p.scratch / "dzh";
    p.copy = p.scratch / "copy";
    std::fprintf(stderr, "bench_import: %s, scratch %s, %d runs each, workers %s\n", cli.c_str(),
                 p.scratch.string().c_str(), repeat, workers > 0 ? std::to_string(workers).c_str() : "default");

    // The program's own footprint: peak memory of a call that imports nothing.
    double baseWall = 0;
    long baseKb = 0;
    RunChild({cli, "--help"}, p.scratch / "cli-out.txt", baseWall, baseKb);

    std::vector<Summary> results;
    for (const Workload &w : chosen)
        results.push_back(RunWorkload(cli, w, p, repeat, workers, keep));
    if (!keep)
        fs::remove_all(p.scratch);

    std::printf("workers: %s\n", workers > 0 ? std::to_string(workers).c_str() : "default (one per core)");
    const double baseMb = double(baseKb) / 1024.0;
    std::printf("%-8s %9s %9s %9s %9s %11s %8s %7s %7s %9s %8s %9s %8s\n", "workload", "lines", "input MB", "store MB",
                "wall s", "lines/s", "peak MB", "peak/in", "grow/in", "floor s", "wall/flr", "cat+cp s", "wall/cp");
    for (const Summary &s : results) {
        const double inMb = double(s.inputBytes) / 1048576.0;
        std::printf("%-8s %9lld %9.1f %9.1f %9.3f %11.0f %8.1f %7.2f %7.2f %9.3f %8.2f %9.3f %8.2f\n", s.w.name.c_str(),
                    static_cast<long long>(s.w.lines()), double(s.inputBytes) / 1e6, double(s.storeBytes) / 1e6,
                    s.wall, double(s.w.lines()) / s.wall, s.peakMb, s.peakMb / inMb, (s.peakMb - baseMb) / inMb,
                    s.floor, s.ratio, s.cpFloor, s.cpRatio);
    }
    auto find = [&](const char *name) -> const Summary * {
        for (const Summary &s : results)
            if (s.w.name == name)
                return &s;
        return nullptr;
    };
    const Summary *w1 = find("W1");
    if (const Summary *w4 = find("W1x4"); w1 && w4)
        std::printf("linearity: W1x4 / W1 wall time = %.2f for %.0fx the lines\n", w4->wall / w1->wall,
                    double(w4->w.lines()) / double(w1->w.lines()));
    if (const Summary *ws = find("W1sync"); w1 && ws)
        std::printf("sync: W1 with --sync / without = %.2f (%+.3f s)\n", ws->wall / w1->wall, ws->wall - w1->wall);
    for (const Summary &s : results)
        std::printf("backup: %s keeps %.1f MB under USERDATA\\LumenraBackup after one run (%s)\n", s.w.name.c_str(),
                    double(s.backupBytes) / 1e6, g_backups == 0 ? "backups off" : "backups on");
    std::printf("baseline: lumenra-cli --help peaks at %.1f MB (grow/in = peak above it / input)\n", baseMb);
    std::printf("(medians of %d runs; floor = reading the input once + copying the store files written;\n"
#ifdef _WIN32
                " cat+cp = copy of the input to NUL + xcopy of the store folder written, in a child process)\n",
#else
                " cat+cp = cat of the input + cp -r of the store folder written, in a child process)\n",
#endif
                repeat);
    return 0;
}
