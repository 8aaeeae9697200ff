#pragma once
// Timing and command-line helpers the benchmark programs share.
#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lumenra::bench {

using Steady = std::chrono::steady_clock;

// The middle value (the upper one of an even count); v must not be empty.
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds one call of f takes.
template <class F>
double Seconds(F &&f)
{
    const auto t0 = Steady::now();
    f();
    return std::chrono::duration<double>(Steady::now() - t0).count();
}

// The median of reps timed calls of f.
template <class F>
double TimeMedian(int reps, F &&f)
{
    std::vector<double> t;
    for (int r = 0; r < reps; ++r)
        t.push_back(Seconds(f));
    return Median(t);
}

// "[rows] [repetitions]" from the command line (200000 and 5 when left out); false, after
// printing the usage, when either is not a positive number.
inline bool ReadRowsAndReps(int argc, char **argv, const char *program, int &rows, int &reps)
{
    rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    reps = argc > 2 ? std::atoi(argv[2]) : 5;
    if (rows <= 0 || reps <= 0) {
        std::fprintf(stderr, "usage: %s [rows] [repetitions]\n", program);
        return false;
    }
    return true;
}

// A field of the kernel's status file of this process in KiB (VmRSS, VmHWM), or -1 where
// there is none.
inline long StatusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// Lets the kernel's peak counter start again from the current use (Linux).
inline void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

}  // namespace lumenra::bench
