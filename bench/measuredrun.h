#pragma once
// One measured run of a child program for the benchmarks: exit status, wall time and
// peak memory. One source file per system (measuredrun_posix.cpp, measuredrun_win.cpp);
// it is part of the benchmark support library, not of the programs.
#include <QString>
#include <QStringList>

namespace lumenra::platform {

// One run of a program to its end, for the benchmark: no standard input, standard output
// and error into outputPath.
struct MeasuredRun {
    int status = -1;         // exit status; -1 when it did not start or did not end normally
    double wallSeconds = 0;  // from the start to the end of the child
    long peakKb = 0;         // its peak resident set (peak working set on Windows)
};
MeasuredRun RunMeasured(const QStringList &command, const QString &outputPath);

}  // namespace lumenra::platform
