#pragma once
// The import workloads the benchmark programs share: generated inputs of the three kinds
// and the stores they are imported into, written into a scratch folder.
//
//   W1   related series, 1,000 stocks x 2,000 dates (2,000,000 lines) into a store that
//        holds 1,000 of those dates per stock with other values
//   W2   string data, 100,000 codes into a .str holding 50,000 of them
//   U1   unrelated series, 5,000 dates into a .oth holding every other one of them
#include "base/calendar.h"
#include "store/records.h"

#include <QByteArray>

#include <cerrno>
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

namespace lumenra::bench {

namespace fs = std::filesystem;

[[noreturn]] inline void Die(const char *program, const std::string &what)
{
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    std::exit(1);
}

inline void WriteAll(const fs::path &path, const char *data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        Die("bench", "cannot create " + path.string() + ": " + std::strerror(errno));
    out.write(data, std::streamsize(size));
    out.close();
    if (!out)
        Die("bench", "cannot write " + path.string());
}

inline std::vector<char> ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Die("bench", "cannot open " + path.string() + ": " + std::strerror(errno));
    std::error_code ec;
    std::vector<char> buf(size_t(fs::file_size(path, ec)));
    if (ec || !in.read(buf.data(), std::streamsize(buf.size())))
        Die("bench", "cannot read " + path.string());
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

enum class Kind { Series, Strings, Unrelated };

struct Workload {
    std::string name;
    Kind kind = Kind::Series;
    int stocks = 0;       // series: stocks; strings: input codes
    int dates = 0;        // series and unrelated: dates in the input
    int storedDates = 0;  // series: stored dates per stock; unrelated: stored dates (every other one)
    int storedCodes = 0;  // strings: codes already in the .str (every other input code)
    bool sync = false;
    int64_t lines() const
    {
        switch (kind) {
        case Kind::Series:
            return int64_t(stocks) * dates;
        case Kind::Strings:
            return stocks;
        case Kind::Unrelated:
            return dates;
        }
        return 0;
    }
    const char *option() const
    {
        return kind == Kind::Series ? "--series" : kind == Kind::Strings ? "--string" : "--unrelated";
    }
};

inline Workload W1() { return {"W1", Kind::Series, 1000, 2000, 1000, 0, false}; }
inline Workload W2() { return {"W2", Kind::Strings, 100000, 0, 0, 50000, false}; }
inline Workload U1() { return {"U1", Kind::Unrelated, 0, 5000, 2500, 0, false}; }

inline fs::path SelfData(const fs::path &root) { return root / "USERDATA" / "SelfData"; }

inline const int64_t kFirstDay = lumenra::CivilToSeconds({2010, 1, 4}) / 86400;

// Stock i of n: the first half SZ000001 up, the second half SH600000 up.
inline int CodeNumber(int i, int n) { return i < n / 2 ? 1 + i : 600000 + (i - n / 2); }

inline void AppendCode(std::string &out, int number)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%06d", number < 600000 ? "SZ" : "SH", number);
    out += buf;
}

// A value with two or three decimals, e.g. 12.34 or 5.678.
inline void AppendValue(std::string &out, Rng &rng)
{
    char buf[32];
    const uint32_t r = rng.next();
    if (r & 1)
        std::snprintf(buf, sizeof buf, "%u.%02u", (r >> 1) % 1000, (r >> 11) % 100);
    else
        std::snprintf(buf, sizeof buf, "%u.%03u", (r >> 1) % 100, (r >> 11) % 1000);
    out += buf;
}

inline std::string DateText(int day)
{
    const lumenra::CivilTime t = lumenra::SecondsToCivil((kFirstDay + day) * 86400);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
    return date;
}

// The related-series input: for each date, one line per stock (as a daily export).
inline void GenerateSeriesInput(const Workload &w, const fs::path &path)
{
    std::string out;
    out.reserve(size_t(w.lines()) * 30);
    Rng rng{0x9E3779B97F4A7C15ull};
    for (int d = 0; d < w.dates; ++d) {
        const std::string date = DateText(d);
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
inline void GenerateSeriesStore(const Workload &w, const fs::path &root)
{
    const fs::path folder = SelfData(root) / w.name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    Rng rng{12345};
    QByteArray bytes;
    for (int s = 0; s < w.stocks; ++s) {
        bytes.clear();
        for (int k = 0; k < w.storedDates; ++k)
            lumenra::store::AppendSeries(bytes,
                                         {int32_t((kFirstDay + 2 * k) * 86400), float(rng.next() % 100000) / 100.0f});
        const int n = CodeNumber(s, w.stocks);
        char name[32];
        std::snprintf(name, sizeof name, "%s%06d.Dat", n < 600000 ? "SZ" : "SH", n);
        WriteAll(folder / name, bytes.constData(), size_t(bytes.size()));
    }
}

// GBK bytes of 测试公司 and 旧名称.
inline const char kNewName[] = "\xb2\xe2\xca\xd4\xb9\xab\xcb\xbe";
inline const char kOldName[] = "\xbe\xc9\xc3\xfb\xb3\xc6";

inline std::string StringCode(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "SH%06d", 600000 + i);
    return buf;
}

inline void GenerateStringInput(const Workload &w, const fs::path &path)
{
    std::string out;
    out.reserve(size_t(w.stocks) * 32);
    for (int i = 0; i < w.stocks; ++i)
        out += StringCode(i) + '\t' + kNewName + std::to_string(i) + "\r\n";
    WriteAll(path, out.data(), out.size());
}

inline void GenerateStringStore(const Workload &w, const fs::path &root)
{
    fs::create_directories(SelfData(root));
    // A new file, as the series stores are: truncating the one the last import wrote
    // makes ext4 start writing it out at once, and the next import's rename over it
    // would then wait for that write, which a store written long before never costs.
    fs::remove(SelfData(root) / (w.name + ".str"));
    QByteArray bytes;
    for (int k = 0; k < w.storedCodes; ++k) {
        const std::string code = StringCode(2 * k);
        const std::string text = kOldName + std::to_string(2 * k);
        lumenra::store::AppendString(bytes, QByteArrayView(code.data(), qsizetype(code.size())),
                                     QByteArrayView(text.data(), qsizetype(text.size())));
    }
    WriteAll(SelfData(root) / (w.name + ".str"), bytes.constData(), size_t(bytes.size()));
}

// The unrelated-series input: one line per date.
inline void GenerateUnrelatedInput(const Workload &w, const fs::path &path)
{
    std::string out;
    out.reserve(size_t(w.dates) * 20);
    Rng rng{77};
    for (int d = 0; d < w.dates; ++d) {
        out += DateText(d);
        out += '\t';
        AppendValue(out, rng);
        out += "\r\n";
    }
    WriteAll(path, out.data(), out.size());
}

inline void GenerateUnrelatedStore(const Workload &w, const fs::path &root)
{
    fs::create_directories(SelfData(root));
    fs::remove(SelfData(root) / (w.name + ".oth"));
    Rng rng{4321};
    QByteArray bytes;
    for (int k = 0; k < w.storedDates; ++k)
        lumenra::store::AppendSeries(bytes,
                                     {int32_t((kFirstDay + 2 * k) * 86400), float(rng.next() % 100000) / 100.0f});
    WriteAll(SelfData(root) / (w.name + ".oth"), bytes.constData(), size_t(bytes.size()));
}

inline void GenerateInput(const Workload &w, const fs::path &path)
{
    switch (w.kind) {
    case Kind::Series:
        return GenerateSeriesInput(w, path);
    case Kind::Strings:
        return GenerateStringInput(w, path);
    case Kind::Unrelated:
        return GenerateUnrelatedInput(w, path);
    }
}

inline void GenerateStore(const Workload &w, const fs::path &root)
{
    switch (w.kind) {
    case Kind::Series:
        return GenerateSeriesStore(w, root);
    case Kind::Strings:
        return GenerateStringStore(w, root);
    case Kind::Unrelated:
        return GenerateUnrelatedStore(w, root);
    }
}

// The store files one import of the workload writes.
inline std::vector<fs::path> StoreFiles(const Workload &w, const fs::path &root)
{
    std::vector<fs::path> files;
    switch (w.kind) {
    case Kind::Series:
        for (const auto &e : fs::directory_iterator(SelfData(root) / w.name))
            files.push_back(e.path());
        break;
    case Kind::Strings:
        files.push_back(SelfData(root) / (w.name + ".str"));
        break;
    case Kind::Unrelated:
        files.push_back(SelfData(root) / (w.name + ".oth"));
        break;
    }
    return files;
}

// A new folder <prefix>XXXXXX under parent, created by this call alone.
inline fs::path MakeScratchFolder(const std::string &parent, const std::string &prefix)
{
    std::random_device seed;
    std::mt19937_64 rng(seed() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += digits[rng() % (sizeof digits - 1)];
        const fs::path folder = fs::path(parent) / name;
        std::error_code ec;
        if (fs::create_directory(folder, ec))
            return folder;
        if (ec)
            break;
    }
    Die("bench", "cannot create a scratch folder under " + parent);
}

// The system's temporary folder, or the current one.
inline std::string TempParent()
{
    std::error_code ec;
    const std::string t = fs::temp_directory_path(ec).string();
    return ec ? std::string(".") : t;
}

}  // namespace lumenra::bench
