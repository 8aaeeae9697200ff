// Test-import benchmark: a generated series source (about 20 MB at 200,000 list items
// of 10 columns) through the whole-content filter and a final replacement list, against
// the floor of splitting the same text by both separators once, measured in the same run.
//
//   bench_extract [items] [repetitions]      (default 200000 items, 5 runs)
//
// Figures (medians over the repetitions): time per MB of source, the ratio to the floor,
// the same at a quarter of the items (linearity), and the peak memory of one test import
// above the memory in use before it, against the size of the source text.
#include "extract/extraction.h"

#include "base/codec.h"
#include "base/textops.h"
#include "benchsupport.h"
#include "extractsource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace lumenra;
using lumenra::bench::Median;
using lumenra::bench::Seconds;

QString Source(int items) { return bench::TableSource(items); }

collect::RuleRecord Rule()
{
    collect::RuleRecord r;
    bench::PrepareTableSourceRule(r);
    return r;
}

collect::CollectionState State(const QString &source) { return bench::TableSourceState(source); }

class Host : public extract::TestImportHost {
public:
    explicit Host(bool events = false) : events_(events) {}
    void showMessage(const QString &) override {}
    void logFailureLine(const QString &) override {}
    // As the window does: window events are let through after a list item once a
    // millisecond has passed since the last time.
    bool itemDone(const QStringList &) override
    {
        if (events_ && (!since_.isValid() || since_.elapsed() >= 1)) {
            QCoreApplication::processEvents();
            since_.start();
        }
        return true;
    }

private:
    bool events_;
    QElapsedTimer since_;
};

using bench::ResetPeak;
using bench::StatusKiB;

struct Figures {
    double mb = 0, fileMb = 0, importS = 0, eventsS = 0, floorS = 0;
    long records = 0;
};

Figures Measure(int items, int reps)
{
    const QString source = Source(items);
    Figures f;
    f.mb = double(source.size()) / (1024.0 * 1024.0);
    f.fileMb = double(codec::Encode(source).size()) / (1024.0 * 1024.0);  // as the GBK file
    std::vector<double> imports, withEvents, floors;
    for (int r = 0; r < reps; ++r) {
        floors.push_back(Seconds([&] {
            qsizetype columns = 0;
            for (const QString &item : Split(source, QStringLiteral("\r\n")))
                columns += Split(item, QStringLiteral("|")).size();
            if (columns == 0)
                std::abort();
        }));
        collect::RuleRecord rule = Rule();
        collect::CollectionState state = State(source);
        extract::ExtractContext context;
        extract::ExtractionDisplay display;
        Host host;
        imports.push_back(Seconds([&] {
            // Timing only: the record count printed with the figures shows what was built.
            (void)extract::TestImport(rule, state, store::DataItemList{}, context, display, host);
        }));
        f.records = long(display.records.size());

        collect::RuleRecord rule2 = Rule();
        state.currentSource = source;
        Host eventHost(true);
        withEvents.push_back(Seconds(
            [&] { (void)extract::TestImport(rule2, state, store::DataItemList{}, context, display, eventHost); }));
    }
    f.importS = Median(imports);
    f.eventsS = Median(withEvents);
    f.floorS = Median(floors);
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const Figures quarter = Measure(items / 4, reps);
    const Figures full = Measure(items, reps);
    std::printf("items %d, source %.1f MB as a GBK file (%.1f M characters), %ld record lines\n", items, full.fileMb,
                full.mb, full.records);
    std::printf("test import   %.3f s  (%.1f ms per MB of file)\n", full.importS, 1000.0 * full.importS / full.fileMb);
    std::printf("with events   %.3f s  (window events let through between list items)\n", full.eventsS);
    std::printf("split floor   %.3f s  (%.1f ms per MB of file)\n", full.floorS, 1000.0 * full.floorS / full.fileMb);
    std::printf("ratio to floor %.2f, with events %.2f (target at most 5)\n", full.importS / full.floorS,
                full.eventsS / full.floorS);
    std::printf("quarter size  %.3f s; four times the items take %.2f times as long\n", quarter.importS,
                full.importS / quarter.importS);

    // Peak memory of one test import, above what was in use before it.
    const QString source = Source(items);
    collect::RuleRecord rule = Rule();
    collect::CollectionState state = State(source);
    extract::ExtractContext context;
    extract::ExtractionDisplay display;
    Host host;
    ResetPeak();
    const long before = StatusKiB("VmRSS");
    (void)extract::TestImport(rule, state, store::DataItemList{}, context, display, host);
    const long peak = StatusKiB("VmHWM");
    if (before >= 0 && peak >= 0) {
        const double textKiB = double(source.size()) * 2 / 1024.0;  // UTF-16 in memory
        const double fileKiB = double(codec::Encode(source).size()) / 1024.0;
        std::printf("peak memory above the start %.1f MB = %.2f x the source file, %.2f x its text in memory\n",
                    (peak - before) / 1024.0, (peak - before) / fileKiB, (peak - before) / textKiB);
    } else {
        std::printf("peak memory: not available on this system\n");
    }
    return 0;
}
