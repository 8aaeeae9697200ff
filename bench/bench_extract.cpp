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
#include "tablerule.h"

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

QString Source(int items)
{
    QString s;
    s.reserve(qsizetype(items) * 104 + 64);
    s += QStringLiteral("<table>\r\n代码|名称|日期|收盘|涨跌|成交量|成交额|换手|市盈率|备注\r\n");
    for (int i = 0; i < items; ++i) {
        s += QStringLiteral("<tr>%1%2|浦发银行|2019-09-%3|%4.%5|-0.%6|%7万|%8|1.2%|15.3|正常 trading day, no remark</tr>\r\n")
                 .arg(i % 2 ? QStringLiteral("sh") : QStringLiteral("sz"))
                 .arg(600000 + i % 300000)
                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                 .arg(i % 1000)
                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                 .arg(i % 10)
                 .arg(100 + i % 9000)
                 .arg(12345678 + i);
    }
    s += QStringLiteral("</table>\r\n");
    return s;
}

collect::RuleRecord Rule()
{
    collect::RuleRecord r;
    bench::PrepareTableRule(r);
    r.finalFilter = QStringLiteral("广告");  // final text filter
    return r;
}

// The collection state of a test import of the source as a series.
collect::CollectionState State(const QString &source)
{
    collect::CollectionState state;
    state.dataSource = QStringLiteral("bench.txt");
    state.dataKind = QStringLiteral("序列");
    state.currentSource = source;
    return state;
}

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

// Resident memory in KiB from the kernel's status file, or -1 where there is none.
long StatusKiB(const char *field)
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
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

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
            extract::TestImport(rule, state, store::DataItemList{}, context, display, host);
        }));
        f.records = long(display.records.size());

        collect::RuleRecord rule2 = Rule();
        state.currentSource = source;
        Host eventHost(true);
        withEvents.push_back(Seconds([&] {
            extract::TestImport(rule2, state, store::DataItemList{}, context, display, eventHost);
        }));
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
    extract::TestImport(rule, state, store::DataItemList{}, context, display, host);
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
