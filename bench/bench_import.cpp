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

#include "workloads.h"

#include "bench/measuredrun.h"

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
using namespace lumenra::bench;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

[[noreturn]] void Die(const std::string &what) { lumenra::bench::Die("bench_import", what); }

struct Paths {
    fs::path scratch, input, root, copy;
    fs::path selfData() const { return SelfData(root); }
};

struct Measurement {
    double wall = 0;     // seconds
    long peakKb = 0;     // child's peak resident set
    double floor = 0;    // seconds: read input + copy store files
    double cpFloor = 0;  // seconds: cat input + cp -r of the store folder, in a child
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
    std::vector<std::string> args = {cli, "import", "--root", p.root.string(), w.option(), p.input.string()};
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
    const std::vector<fs::path> files = StoreFiles(w, p.root);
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
    const fs::path folder = w.kind == Kind::Series ? p.selfData() / w.name : p.selfData();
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
    GenerateInput(w, p.input);

    Summary s;
    s.w = w;
    s.inputBytes = fs::file_size(p.input);
    std::vector<double> walls, floors, cpFloors, peaks, ratios, cpRatios;
    for (int i = 0; i < repeat; ++i) {
        GenerateStore(w, p.root);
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
        std::fprintf(stderr, "  %s run %d/%d: %.3f s, floor %.3f s, cat+cp %.3f s, peak %.1f MB\n", w.name.c_str(),
                     i + 1, repeat, m.wall, m.floor, m.cpFloor, double(m.peakKb) / 1024.0);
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

void Usage(std::FILE *to)
{
    std::fprintf(
        to, "usage: bench_import [--workloads LIST] [--repeat N] [--workers N] [--cli PATH] [--scratch DIR] [--keep]\n"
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
    std::string scratchParent = TempParent();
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
        W1(),
        {"W1sync", Kind::Series, 1000, 2000, 1000, 0, true},
        {"W1x4", Kind::Series, 4000, 2000, 1000, 0, false},
        W2(),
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
    p.scratch = MakeScratchFolder(scratchParent, "lumenra-bench-");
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
                    static_cast<long long>(s.w.lines()), double(s.inputBytes) / 1e6, double(s.storeBytes) / 1e6, s.wall,
                    double(s.w.lines()) / s.wall, s.peakMb, s.peakMb / inMb, (s.peakMb - baseMb) / inMb, s.floor,
                    s.ratio, s.cpFloor, s.cpRatio);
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
