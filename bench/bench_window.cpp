// Window benchmark: drives the real main window (offscreen unless a display is set) and
// puts its figures beside those of the engine and of the floors, measured in the same run.
//
//   1  the import run: a click on 开始导入 with W1 in 文件列表, W2 in 文件列表2 and U1 in
//      文件列表3, against `lumenra-cli import` of the same files; the longest time between
//      two passes of the event loop during the run, and the paints of the two bars
//   2  the test import of the 200,000-item source of bench_extract, through "测试导入" of
//      the window, against the engine's test import alone and against splitting the source
//      by both separators; the longest event-loop gap; the peak memory above the start
//   3  start-up: from the start of the process to the first paint of the window, and to
//      the paint of the three lists (300 entries each) and the start page, as the
//      program starts; and `lumenra-cli --help`
//   4  W2 through lumenra-cli against cat + cp and against the floors it cannot go below
//      (its own start, and an atomic replace of the store done with the same tools: cat,
//      cp to a temporary file, mv over the store), and its peak memory above the
//      program's own footprint (the peak of `lumenra-cli --help`)
//
// Every figure is the median over the repetitions. The workloads are those of bench_import
// (bench/workloads.h); the scratch folder is removed at the end.
#include "app/collect/collectui.h"
#include "app/collect/rulepanels.h"
#include "app/collect/rulewizard.h"
#include "app/collect/sourceviewer.h"
#include "app/collect/recordpanel.h"
#include "app/widgets/sourceview.h"
#include "app/collect/recordmodel.h"
#include "app/inputlists.h"
#include "app/mainwindow.h"
#include "base/codec.h"
#include "base/ini.h"
#include "base/platform/process.h"
#include "bench/measuredrun.h"
#include "base/textops.h"
#include "collect/run.h"
#include "extract/extraction.h"
#include "store/listentry.h"

#include "benchsupport.h"
#include "extractsource.h"
#include "windowprobe.h"
#include "workloads.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace lumenra;
using namespace lumenra::bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The scratch folder, removed when the benchmark gives up (unless it is to be kept).
fs::path g_scratch;
// Main fills this in together with g_scratch, right after the folder is made. Until then g_scratch
// is empty and Fail removes nothing.
bool g_keep = false;

// Ends the benchmark from any depth, so callers need no error path of their own. The removal uses
// the error_code form: a folder that cannot be deleted must not throw and hide the message in
// what. The start-up child never sets g_scratch, so a failure there leaves the parent's folder
// alone.
[[noreturn]] void Fail(const std::string &what)
{
    if (!g_scratch.empty() && !g_keep) {
        std::error_code ec;
        fs::remove_all(g_scratch, ec);
    }
    Die("bench_window", what);
}

// Goes through UTF-16 so that the Chinese file names survive whatever narrow encoding the
// platform's paths use.
QString Q(const fs::path &p) { return QString::fromStdU16String(p.u16string()); }
QString Native(const fs::path &p) { return QDir::toNativeSeparators(Q(p)); }

// Stands in for the window's message boxes. A modal box would wait for a click that nobody makes,
// so the text goes to stderr and the run goes on.
class QuietMessages : public MessageBoxes {
public:
    void show(MessageIcon, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "bench_window: message: %s\n", qPrintable(text));
    }
};

// Lets the event loop run for a while, or until done() holds.
void Spin(int ms, const std::function<bool()> &done = {})
{
    // The limit is a wall-clock deadline. The caller is not told whether done() held or the time
    // ran out, which is why ImportRunGroup tests its list counts again afterwards.
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    // done() is tested before each pass, so nothing is processed when it holds from the start. An
    // empty function is skipped and the loop then lasts the full time.
    while (Clock::now() < until && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Finds a control by its Qt object name, at any depth below parent. A missing one ends the
// benchmark, so callers can use the result without a null test.
template <class T>
T *Child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromUtf8(name));
    if (w == nullptr)
        Fail(std::string("no control ") + name);
    return w;
}

// The child's output goes to the file out, which StartUpGroup reads back for the times. A bad exit
// status is not treated here; it is left to the caller.
platform::MeasuredRun RunChild(const QStringList &command, const fs::path &out)
{
    return platform::RunMeasured(command, Q(out));
}

// A byte-wise fingerprint of the files (FNV-1a over names and contents, sorted by name).
uint64_t Fingerprint(std::vector<fs::path> files)
{
    // The hash depends on the order of its input, so the same set of files must come in the same
    // order for both runs.
    std::sort(files.begin(), files.end());
    uint64_t h = 1469598103934665603ull;
    // Each byte is XORed in and the product wraps modulo 2^64. The cast to uint8_t matters: a
    // plain char of 0x80 or more may be negative and would be widened with all its high bits set.
    auto mix = [&](const char *p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ uint8_t(p[i])) * 1099511628211ull;
    };
    for (const fs::path &f : files) {
        // The name goes in without its folder, so a store file under another name changes the
        // result even when its bytes are the same.
        const std::string name = f.filename().string();
        mix(name.data(), name.size());
        const std::vector<char> bytes = ReadAll(f);
        mix(bytes.data(), bytes.size());
    }
    return h;
}

// A program directory with its settings file (sections and keys as given).
fs::path MakeProgramDir(const fs::path &dir, const std::vector<std::array<QString, 3>> &settings)
{
    fs::create_directories(dir);
    for (const auto &s : settings)
        if (!IniWrite(Q(dir / "Lumenra_setup.ini"), s[0], s[1], s[2]).ok())
            Fail("cannot write the settings file in " + dir.string());
    return dir;
}

// The window and SaveList are both given the directory in native form with a trailing separator;
// going through this one function keeps the two texts equal.
QString ProgramDirText(const fs::path &dir) { return Native(dir) + QDir::separator(); }

// Writes a list file of the program directory. It has to run before a window is built on that
// directory, since the groups expect the lists to be loaded from there at start-up.
void SaveListOf(const fs::path &programDir, app::ListKind kind, const QStringList &paths)
{
    QStringList entries;
    for (const QString &p : paths)
        entries.append(store::ListEntry::ForFile(p).text());
    if (!app::SaveList(ProgramDirText(programDir), kind, entries).ok())
        Fail("cannot write a list file in " + programDir.string());
}

// One line of the final table. The groups append rows as they finish and main prints them at the
// end, because the width of the first column depends on the longest figure.
struct Row {
    std::string figure, value, target;
    int verdict = -1;  // -1: no target, 0: missed, 1: met
};
std::vector<Row> g_rows;

// The format must take exactly one double. Text beyond 63 characters is cut off, not written past
// the buffer.
std::string Format(const char *fmt, double a)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

void Report(const std::string &figure, const std::string &value, const std::string &target = {}, int verdict = -1)
{
    g_rows.push_back({figure, value, target, verdict});
}

// A ratio with its upper limit.
void ReportAtMost(const std::string &figure, const char *fmt, double value, double limit, const char *unit = "")
{
    // The limit itself counts as met. The verdict uses the unrounded value: 1.204 against 1.2
    // prints as 1.20 beside "<= 1.20" and is still MISSED. A NaN, as from 0/0, compares false and
    // is missed too.
    Report(figure, Format(fmt, value) + unit, "<= " + Format(fmt, limit) + unit, value <= limit ? 1 : 0);
}

// ---- 1: the import run through the window ----

void ImportRunGroup(const fs::path &scratch, const QString &cli, int reps)
{
    // One window serves all repetitions. In each of them the command line tool and then the window
    // import the same inputs into equally fresh stores under the same root, so both the times and
    // the resulting bytes can be compared.
    std::fprintf(stderr, "bench_window: import run (W1, W2, U1), %d runs\n", reps);
    const fs::path root = scratch / "dzh";
    const fs::path in = scratch / "in";
    fs::create_directories(in);
    // The order counts: inputs[0], [1] and [2] are used below as the series, string and unrelated
    // files, for the window's lists as well as for the options of lumenra-cli.
    const std::vector<Workload> loads = {W1(), W2(), U1()};
    std::vector<fs::path> inputs;
    for (const Workload &w : loads) {
        inputs.push_back(in / (w.name + ".txt"));
        GenerateInput(w, inputs.back());
    }
    // The setting points the window at the same root that lumenra-cli gets through --root.
    const fs::path prog =
        MakeProgramDir(scratch / "prog1", {{QStringLiteral("大智慧目录"), QStringLiteral("目录"), Native(root)}});
    SaveListOf(prog, app::ListKind::Series, {Native(inputs[0])});
    SaveListOf(prog, app::ListKind::Strings, {Native(inputs[1])});
    SaveListOf(prog, app::ListKind::Unrelated, {Native(inputs[2])});

    // Collects the paths anew at each call, so the fingerprint covers the files as the run just
    // finished has left them.
    auto storeFiles = [&] {
        std::vector<fs::path> files;
        for (const Workload &w : loads) {
            const std::vector<fs::path> f = StoreFiles(w, root);
            files.insert(files.end(), f.begin(), f.end());
        }
        return files;
    };
    // An import changes the stores. Without this step before both runs, the second one would start
    // from data that the first had already imported.
    auto freshStores = [&] {
        for (const Workload &w : loads)
            GenerateStore(w, root);
    };

    // Declared before the window, which holds a pointer to it, so it is destroyed after the
    // window.
    QuietMessages messages;
    app::MainWindow window(ProgramDirText(prog), &messages);
    window.show();
    auto *series = Child<QListWidget>(&window, "文件列表");
    auto *strings = Child<QListWidget>(&window, "文件列表2");
    auto *unrelated = Child<QListWidget>(&window, "文件列表3");
    auto *log = Child<QListWidget>(&window, "任务完成度");
    auto *start = Child<QPushButton>(&window, "一键写入");
    QWidget *bar1 = Child<QWidget>(&window, "ProgressBar1");
    QWidget *bar2 = Child<QWidget>(&window, "ProgressBar2");
    // Waits up to 3 seconds for the lists to fill; the test after it tells a timeout from success.
    Spin(3000, [&] { return series->count() == 1 && strings->count() == 1 && unrelated->count() == 1; });
    if (series->count() != 1 || strings->count() != 1 || unrelated->count() != 1)
        Fail("the window did not load its three lists");
    Spin(50);

    LoopGapRecorder gaps;
    // The order of the bars fixes the index: paints(0) is ProgressBar1 and paints(1) is
    // ProgressBar2.
    PaintCounter paints({bar1, bar2});
    std::vector<double> cliWalls, windowWalls, gapMs, paints1, paints2, noPaintMs;
    uint64_t cliPrint = 0, windowPrint = 0;
    for (int r = 0; r < reps; ++r) {
        freshStores();
        const platform::MeasuredRun run = RunChild(
            {cli, QStringLiteral("import"), QStringLiteral("--root"), Q(root), QStringLiteral("--series"), Q(inputs[0]),
             QStringLiteral("--string"), Q(inputs[1]), QStringLiteral("--unrelated"), Q(inputs[2])},
            scratch / "cli-out.txt");
        if (run.status != 0)
            Fail("lumenra-cli import failed (status " + std::to_string(run.status) + ")");
        cliWalls.push_back(run.wallSeconds);
        // Taken on the last repetition, and it must come before the next freshStores(), which
        // overwrites what the tool has written.
        if (r == reps - 1)
            cliPrint = Fingerprint(storeFiles());

        freshStores();
        // Handles what has queued up while the tool ran, before the recorders start, so that it is
        // not counted as part of the import.
        Spin(20);
        gaps.start();
        paints.start();
        // click() calls the handler directly and returns when it is done. Nothing waits after it,
        // so the whole run has to take place inside the click; the check for the summary line
        // below depends on that.
        const double wall = Seconds([&] { start->click(); });
        paints.stop();
        gaps.stop();
        // The count is tested first because an empty list has no last item to ask for its text.
        if (log->count() == 0 || !log->item(log->count() - 1)->text().contains(QStringLiteral("所有文件导入完成")))
            Fail("the window's run did not end with its summary line");
        windowWalls.push_back(wall);
        // The longest gap of this run. The table shows the median of these maxima, so one
        // disturbed run does not decide: 20, 21, 22, 23 and 90 ms give 22 ms.
        gapMs.push_back(gaps.longest().ms());
        paints1.push_back(double(paints.paints(0)));
        paints2.push_back(double(paints.paints(1)));
        noPaintMs.push_back(paints.longestWithoutAny().ms());
        // Read after the recorders have stopped, so hashing the files adds nothing to the times.
        if (r == reps - 1)
            windowPrint = Fingerprint(storeFiles());
        std::fprintf(stderr,
                     "  run %d/%d: window %.3f s, cli %.3f s, gap %.1f ms (from %.1f ms), paints %lld + %lld, no paint "
                     "%.1f ms\n",
                     r + 1, reps, wall, run.wallSeconds, gaps.longest().ms(), gaps.offsetMs(gaps.longest().from),
                     static_cast<long long>(paints.paints(0)), static_cast<long long>(paints.paints(1)),
                     paints.longestWithoutAny().ms());
        Spin(20);
    }
    window.hide();
    // The stores go away here even with --keep; the inputs and the program directory stay until
    // the end.
    fs::remove_all(root);

    const double w = Median(windowWalls), c = Median(cliWalls);
    Report("1 import run: window (click to summary)", Format("%.3f s", w));
    Report("1 import run: lumenra-cli import (process)", Format("%.3f s", c));
    // A ratio of the two medians, not the median of the ratios of single runs.
    ReportAtMost("1 import run: window / cli", "%.2f", w / c, 1.2);
    ReportAtMost("1 import run: longest event-loop gap", "%.1f", Median(gapMs), 50, " ms");
    Report("1 import run: paints of ProgressBar1 / ProgressBar2",
           Format("%.0f", Median(paints1)) + " / " + Format("%.0f", Median(paints2)));
    ReportAtMost("1 import run: longest time without a bar paint", "%.1f", Median(noPaintMs), 100, " ms");
    Report("1 import run: store bytes, window vs cli", windowPrint == cliPrint ? "identical" : "DIFFERENT", "identical",
           windowPrint == cliPrint ? 1 : 0);
}

// ---- 2: the test import through the window ----

class QuietImportHost : public extract::TestImportHost {
public:
    // Engine messages go to stderr, while failure lines are dropped, so the engine is timed
    // without the cost of showing them.
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void logFailureLine(const QString &) override {}
};

void TestImportGroup(const fs::path &scratch, int items, int reps)
{
    // Memory is measured first, on one import through the window and one by the engine alone. The
    // timed repetitions follow, each with the split floor, the engine and the window in turn.
    std::fprintf(stderr, "bench_window: test import of %d list items, %d runs\n", items, reps);
    const fs::path prog =
        MakeProgramDir(scratch / "prog2", {{QStringLiteral("界面"), QStringLiteral("高级"), QStringLiteral("1")}});
    QuietMessages messages;
    app::MainWindow window(ProgramDirText(prog), &messages);
    window.show();
    Spin(200);
    app::CollectUi *ui = window.collectUi();
    QPushButton *testButton = ui->extractPanel()->findChild<QPushButton *>(QStringLiteral("Command4"));
    const QString source = TableSource(items);
    // The size of the encoded text, as it would be in a file. The QString itself takes two bytes
    // for each UTF-16 unit, so its size in memory would be a different divisor.
    const double fileMb = double(codec::Encode(source).size()) / 1048576.0;

    // Puts the source and the rule straight into the window's engine and lets refresh() bring the
    // controls into line. It runs before every click and outside the timed part, so each import
    // starts from the same state.
    auto prepareWindow = [&] {
        collect::CollectionState &state = ui->engine().state();
        state.dataSource = QStringLiteral("bench.txt");
        state.dataKind = QStringLiteral("序列");
        state.currentSource = source;
        PrepareTableSourceRule(ui->engine().rule());
        ui->refresh();
        Spin(20);
    };

    // The run ends when Text1 shows the cut source and has painted it.
    app::SourceView *text1 = ui->recordPanel()->findChild<app::SourceView *>(QStringLiteral("Text1"));
    // Compares lengths instead of whole texts, which keeps the test cheap enough to repeat on
    // every pass of the event loop. The extra pass at the end gives the pending paint its turn.
    auto waitForSource = [&] {
        Spin(60000, [&] { return text1->text().size() == ui->engine().state().sourceView.size(); });
        QCoreApplication::processEvents();
    };

    // The peak first, while the window holds nothing of an earlier import.
    prepareWindow();
    ResetPeak();
    // Read after the peak has been reset and before the click, so the difference from the later
    // VmHWM is what the import added. A negative reading stands for a figure that is not
    // available.
    const long before = StatusKiB("VmRSS");
    testButton->click();
    waitForSource();
    const long peak = StatusKiB("VmHWM");
    Spin(20);

    // The engine's own peak, for comparison: the same import without the window.
    long enginePeakKiB = -1;
    {
        // The window is still alive here, but its memory is already part of the starting value and
        // drops out of the difference. The block frees the engine's records before the timed runs
        // begin.
        collect::RuleRecord rule;
        PrepareTableSourceRule(rule);
        collect::CollectionState alone = TableSourceState(source);
        extract::ExtractContext context;
        extract::ExtractionDisplay display;
        QuietImportHost host;
        ResetPeak();
        const long start = StatusKiB("VmRSS");
        // Timing only: the record count printed with the figures shows what was built.
        (void)extract::TestImport(rule, alone, store::DataItemList{}, context, display, host);
        const long top = StatusKiB("VmHWM");
        if (start >= 0 && top >= 0)
            enginePeakKiB = top - start;
    }

    LoopGapRecorder gaps;
    std::vector<double> floors, engines, windows, gapMs;
    qsizetype windowRows = 0, engineRows = 0;
    for (int r = 0; r < reps; ++r) {
        // The floor does the least that any import of this source must do: cut it into items and
        // the items into columns. The total is tested so that the optimizer cannot drop the work
        // as unused.
        floors.push_back(Seconds([&] {
            qsizetype columns = 0;
            for (const QString &item : Split(source, QStringLiteral("\r\n")))
                columns += Split(item, QStringLiteral("|")).size();
            if (columns == 0)
                std::abort();
        }));

        // Rule, state and display are built new for each run and outside the timed call, so no run
        // finds the records of the one before.
        collect::RuleRecord rule;
        PrepareTableSourceRule(rule);
        collect::CollectionState alone = TableSourceState(source);
        extract::ExtractContext context;
        extract::ExtractionDisplay display;
        QuietImportHost host;
        engines.push_back(
            Seconds([&] { (void)extract::TestImport(rule, alone, store::DataItemList{}, context, display, host); }));
        engineRows = display.records.size();

        prepareWindow();
        gaps.start();
        // The time runs from the click until the source view has its text and one more pass of the
        // loop is over, not just until the handler returns.
        windows.push_back(Seconds([&] {
            testButton->click();
            waitForSource();
        }));
        gaps.stop();
        gapMs.push_back(gaps.longest().ms());
        windowRows = ui->recordModel()->rowCount();
        std::fprintf(stderr, "  run %d/%d: window %.3f s, engine %.3f s, split %.3f s, gap %.1f ms (from %.1f ms)\n",
                     r + 1, reps, windows.back(), engines.back(), floors.back(), gapMs.back(),
                     gaps.offsetMs(gaps.longest().from));
        Spin(20);
    }
    // Compares the counts of the last repetition. Zero is refused as well, since two imports that
    // built nothing would agree and look very fast.
    if (windowRows != engineRows || engineRows == 0)
        Fail("the window showed " + std::to_string(windowRows) + " records, the engine built " +
             std::to_string(engineRows));

    const double w = Median(windows), e = Median(engines), f = Median(floors);
    Report("2 test import: window (click to count, source shown)", Format("%.3f s", w));
    Report("2 test import: engine alone", Format("%.3f s", e));
    Report("2 test import: split floor", Format("%.3f s", f));
    ReportAtMost("2 test import: window / engine", "%.2f", w / e, 1.3);
    ReportAtMost("2 test import: engine / split floor", "%.2f", e / f, 2.0);
    ReportAtMost("2 test import: longest event-loop gap", "%.1f", Median(gapMs), 50, " ms");
    // Both readings are in KiB. With 100,000 before, a peak of 150,000 and a source of 20 MB, the
    // growth is 48.8 MB and the ratio 2.44.
    if (before >= 0 && peak >= 0)
        ReportAtMost("2 test import: peak above start / source file (" + Format("%.1f MB)", fileMb), "%.2f",
                     (double(peak - before) / 1024.0) / fileMb, 3.0);
    else
        Report("2 test import: peak memory", "not available here");
    if (enginePeakKiB >= 0)
        Report("2 test import: engine alone, peak above start / source file",
               Format("%.2f", (double(enginePeakKiB) / 1024.0) / fileMb));
}

// ---- 3: start-up ----

// In the child: starts as the program does and prints the steady-clock times (ns) of
// main's start, of the window's first paint and of the paint that shows the loaded lists
// and the start page.
int FirstPaintChild(const QString &programDir, int &argc, char **argv)
{
    // Taken before anything else, so the cost of building QApplication and the window falls into
    // the later figures and not into the time to main().
    const auto mainStart = Clock::now();
    platform::IgnoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumenra/lumenra.png")));
    app::MainWindow window(programDir);

    // Installed on the application, so it sees the events of all objects in this thread. It
    // returns false on every path, which lets each event go on to its receiver. Being declared
    // after the window, it is destroyed first, and Qt then drops the filter.
    struct Watch : QObject {
        app::MainWindow *window = nullptr;
        std::vector<QListWidget *> lists;
        QTextBrowser *pane = nullptr;
        std::vector<QWidget *> awaited;  // painted with their content
        // The default value means "not seen yet"; a full that keeps it is how the child knows that
        // it timed out.
        Clock::time_point first{}, full{};
        bool loaded() const
        {
            // 300 is the number of entries that StartUpGroup writes to each list; the two have to
            // change together.
            for (QListWidget *l : lists)
                if (l->count() < 300)
                    return false;
            return !pane->source().isEmpty() && !pane->document()->isEmpty();
        }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::Paint || !o->isWidgetType())
                return false;
            auto *w = static_cast<QWidget *>(o);
            // Leaves out the paints of other top-level windows.
            if (w->window() != window)
                return false;
            // The filter runs before the widget handles the event, so this is the moment at which
            // the first paint begins.
            if (first == Clock::time_point{})
                first = Clock::now();
            if (full == Clock::time_point{} && loaded()) {
                // A viewport is struck off by a paint that arrives once everything is loaded;
                // earlier paints, of half-filled lists, do not count. When the last one is gone
                // the time is taken, and the quit is queued so that the current paint can still
                // finish.
                std::erase(awaited, w);
                if (awaited.empty()) {
                    full = Clock::now();
                    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                }
            }
            return false;
        }
    } watch;
    watch.window = &window;
    for (const char *name : {"文件列表", "文件列表2", "文件列表3"}) {
        watch.lists.push_back(Child<QListWidget>(&window, name));
        // Scrolling widgets draw their content on the viewport, so that is the widget whose paint
        // events count.
        watch.awaited.push_back(watch.lists.back()->viewport());
    }
    watch.pane = Child<QTextBrowser>(&window, "WebBrowser2");
    watch.awaited.push_back(watch.pane->viewport());
    app.installEventFilter(&watch);
    // Gives up after 10 seconds if some content is never painted. The exit status is then 1 and
    // the parent fails.
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);

    window.centreOnScreen();
    window.show();
    window.centreOnScreen();
    app.exec();
    auto ns = [](Clock::time_point t) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
    };
    // Three numbers on one line, in the order in which StartUpGroup scans them: main, first paint,
    // full paint.
    std::printf("%lld %lld %lld\n", ns(mainStart), ns(watch.first), ns(watch.full));
    return watch.full == Clock::time_point{} ? 1 : 0;
}

void StartUpGroup(const fs::path &scratch, const QString &cli, int reps)
{
    std::fprintf(stderr, "bench_window: start-up, %d runs\n", reps);
    // With no settings given, the loop in MakeProgramDir writes nothing, so the child starts in a
    // directory without a settings file.
    const fs::path prog = MakeProgramDir(scratch / "prog3", {});
    const fs::path files = scratch / "listed";
    fs::create_directories(files);
    QStringList paths;
    for (int i = 0; i < 300; ++i) {
        const fs::path p = files / ("数据" + std::to_string(i) + ".txt");
        const std::string text = "SH600000\t2019-01-02\t1.5\r\nSH600001\t2019-01-02\t2.5\r\n";
        WriteAll(p, text.data(), text.size());
        paths.append(Native(p));
    }
    for (app::ListKind kind : app::kAllLists)
        SaveListOf(prog, kind, paths);

    // The child is this same program; main turns to FirstPaintChild when it sees --first-paint.
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> toMain, toFirst, toFull, help;
    for (int r = 0; r < reps; ++r) {
        const fs::path out = scratch / "start-out.txt";
        // Taken before the child is launched, so the creation of the process is part of all three
        // figures.
        const auto t0 = Clock::now();
        const platform::MeasuredRun run = RunChild({self, QStringLiteral("--first-paint"), ProgramDirText(prog)}, out);
        const std::vector<char> bytes = ReadAll(out);
        const std::string text(bytes.begin(), bytes.end());
        // The times are the child's last line; Qt's own warnings may come before it.
        const size_t cut = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
        // The search for the line break starts before the final one. For "warn\n1 2 3\n", 11
        // characters long, it starts at index 9 and finds index 4, which leaves "1 2 3\n". Without
        // any earlier break the whole text is used.
        const std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
        long long m = 0, f = 0, full = 0;
        if (run.status != 0 || std::sscanf(last.c_str(), "%lld %lld %lld", &m, &f, &full) != 3)
            Fail("the start-up child failed: " + text);
        // The child's times can be set against t0 because both processes read the same system-wide
        // steady clock. A base of 5,000,000,000 ns and a main time of 5,042,000,000 ns give 42.0
        // ms.
        const long long base =
            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count());
        toMain.push_back(double(m - base) / 1e6);
        toFirst.push_back(double(f - base) / 1e6);
        toFull.push_back(double(full - base) / 1e6);
        const platform::MeasuredRun h = RunChild({cli, QStringLiteral("--help")}, scratch / "help-out.txt");
        if (h.status != 0)
            Fail("lumenra-cli --help failed");
        help.push_back(1000.0 * h.wallSeconds);
        std::fprintf(stderr,
                     "  run %d/%d: main %.1f ms, first paint %.1f ms, lists painted %.1f ms, cli --help %.1f ms\n",
                     r + 1, reps, toMain.back(), toFirst.back(), toFull.back(), help.back());
    }
    Report("3 start-up: process start to main()", Format("%.1f ms", Median(toMain)));
    ReportAtMost("3 start-up: process start to first paint", "%.1f", Median(toFirst), 250, " ms");
    ReportAtMost("3 start-up: to the lists (3 x 300) and start page painted", "%.1f", Median(toFull), 250, " ms");
    Report("3 start-up: lumenra-cli --help (process)", Format("%.1f ms", Median(help)));
}

// ---- 4: W2 through lumenra-cli ----

void StringImportGroup(const fs::path &scratch, const QString &cli, int reps)
{
    // Each repetition makes a fresh store, runs the import, then times the copying floors on the
    // files that the import has left, and last the bare start of the tool.
    std::fprintf(stderr, "bench_window: W2 through lumenra-cli, %d runs\n", reps);
    const Workload w = W2();
    const fs::path root = scratch / "dzh4";
    const fs::path input = scratch / "W2.txt";
    const fs::path copy = scratch / "copy";
    GenerateInput(w, input);
    const double inputMb = double(fs::file_size(input)) / 1048576.0;

    std::vector<double> walls, floors, replaceFloors, peaks, helpPeaks, helpWalls;
    double storeReadMb = 0;
    for (int r = 0; r < reps; ++r) {
        GenerateStore(w, root);
        // Read before the import, while the file still has the size that the tool will have to
        // read.
        storeReadMb = double(fs::file_size(SelfData(root) / "W2.str")) / 1048576.0;
        const platform::MeasuredRun run = RunChild(
            {cli, QStringLiteral("import"), QStringLiteral("--root"), Q(root), QStringLiteral("--string"), Q(input)},
            scratch / "cli-out.txt");
        if (run.status != 0)
            Fail("lumenra-cli import of W2 failed");
        walls.push_back(run.wallSeconds);
        peaks.push_back(double(run.peakKb) / 1024.0);
        // cp -r would put the source inside a folder that already exists instead of creating it,
        // so the target must be absent.
        fs::remove_all(copy);
#ifdef _WIN32
        const platform::MeasuredRun floor = RunChild(
            {QStringLiteral("cmd.exe"), QStringLiteral("/d"), QStringLiteral("/c"), QStringLiteral("copy"),
             QStringLiteral("/b"), Native(input), QStringLiteral("NUL"), QStringLiteral(">NUL"), QStringLiteral("&&"),
             QStringLiteral("xcopy"), QStringLiteral("/e"), QStringLiteral("/i"), QStringLiteral("/q"),
             QStringLiteral("/y"), Native(SelfData(root)), Native(copy), QStringLiteral(">NUL")},
            scratch / "cp-out.txt");
#else
        // The word "sh" after the script becomes $0, so the paths arrive as $1 to $3. Passed this
        // way and quoted, they may hold spaces without being split by the shell.
        const platform::MeasuredRun floor = RunChild({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                      QStringLiteral("cat \"$1\" >/dev/null && cp -r \"$2\" \"$3\""),
                                                      QStringLiteral("sh"), Q(input), Q(SelfData(root)), Q(copy)},
                                                     scratch / "cp-out.txt");
#endif
        if (floor.status != 0)
            Fail("cat + cp failed");
        floors.push_back(floor.wallSeconds);
        fs::remove_all(copy);
#ifndef _WIN32
        // What an atomic replace of the store costs with the same tools: the input and the
        // stored file read, a file of the new store's size written beside it and renamed
        // over it (a rename over a file makes ext4 start writing the new one out).
        const fs::path written = scratch / "W2-written.str";
        // Keeps the store as the import wrote it before the next line puts the old one back. The
        // replace floor then reads the old store and writes a file of the new size; in the other
        // order both would be the old one.
        fs::copy_file(SelfData(root) / "W2.str", written, fs::copy_options::overwrite_existing);
        GenerateStore(w, root);
        // The temporary file lies beside the store, so mv is a plain rename within one file system
        // and not a second copy.
        const platform::MeasuredRun replace =
            RunChild({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                      QStringLiteral("cat \"$1\" \"$2\" >/dev/null && cp \"$3\" \"$2.new\" && mv -f \"$2.new\" \"$2\""),
                      QStringLiteral("sh"), Q(input), Q(SelfData(root) / "W2.str"), Q(written)},
                     scratch / "mv-out.txt");
        if (replace.status != 0)
            Fail("cat + cp + mv failed");
        replaceFloors.push_back(replace.wallSeconds);
#endif
        const platform::MeasuredRun help = RunChild({cli, QStringLiteral("--help")}, scratch / "help-out.txt");
        helpPeaks.push_back(double(help.peakKb) / 1024.0);
        helpWalls.push_back(help.wallSeconds);
        std::fprintf(
            stderr, "  run %d/%d: %.3f s, cat+cp %.3f s, replace floor %.3f s, peak %.1f MB, --help %.3f s, %.1f MB\n",
            r + 1, reps, run.wallSeconds, floor.wallSeconds, replaceFloors.empty() ? 0.0 : replaceFloors.back(),
            peaks.back(), help.wallSeconds, helpPeaks.back());
    }
    fs::remove_all(root);
    const double wall = Median(walls), floor = Median(floors);
    Report("4 W2: lumenra-cli import --string", Format("%.3f s", wall));
    Report("4 W2: cat + cp -r", Format("%.3f s", floor));
    ReportAtMost("4 W2: cli / cat+cp", "%.2f", wall / floor, 1.5);
    // The floors that cannot move: the program's own start (lumenra-cli --help) and the
    // atomic replace of the store.
    Report("4 W2: lumenra-cli --help (start-up in the wall)", Format("%.3f s", Median(helpWalls)));
    // Empty on Windows, where the replace floor is not measured; the three rows are then left out.
    if (!replaceFloors.empty()) {
        const double replace = Median(replaceFloors);
        Report("4 W2: cat + cp + mv over the store (replace floor)", Format("%.3f s", replace));
        // This ratio and the next one multiply to cli / cat+cp. The first is the part set by the
        // floors, the second what the tool itself adds to them.
        Report("4 W2: (replace floor + cli start-up) / cat+cp", Format("%.2f", (replace + Median(helpWalls)) / floor));
        Report("4 W2: cli / (replace floor + cli start-up)", Format("%.2f", wall / (replace + Median(helpWalls))));
    }
    // Subtracts the footprint of the bare program. Peaks of 60 and 20 MB with a 30 MB input and a
    // 30 MB store give 40 / 60, or 0.67.
    const double grow = Median(peaks) - Median(helpPeaks);
    Report("4 W2: peak, --help peak", Format("%.1f MB", Median(peaks)) + ", " + Format("%.1f MB", Median(helpPeaks)));
    ReportAtMost("4 W2: peak above --help / (input " + Format("%.1f", inputMb) + " + store read " +
                     Format("%.1f MB)", storeReadMb),
                 "%.2f", grow / (inputMb + storeReadMb), 1.0);
}

// Needs the application object, from which Qt takes the directory. Without a tool beside this
// program it falls back on the path set at build time; main tests that the result exists.
QString DefaultCli()
{
#ifdef _WIN32
    const QString sibling = QCoreApplication::applicationDirPath() + QStringLiteral("/lumenra-cli.exe");
#else
    const QString sibling = QCoreApplication::applicationDirPath() + QStringLiteral("/lumenra-cli");
#endif
    return QFile::exists(sibling) ? sibling : QStringLiteral(LUMENRA_CLI_PATH);
}

// Goes to stdout when asked for with --help, and to stderr with exit status 2 after a wrong
// argument.
void Usage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: bench_window [--groups LIST] [--repeat N] [--items N] [--cli PATH] [--scratch DIR] [--keep]\n"
                 "  --groups LIST  comma-separated, from 1 (import run), 2 (test import), 3 (start-up), 4 (W2)\n"
                 "                 (default: all)\n"
                 "  --repeat N     runs per figure, medians reported (default 5)\n"
                 "  --items N      list items of the test-import source (default 200000)\n"
                 "  --cli PATH     the lumenra-cli to run (default: the one beside this program)\n"
                 "  --scratch DIR  parent of the scratch folder (default: the system's temporary folder)\n"
                 "  --keep         leave the scratch folder in place\n");
}

}  // namespace

int main(int argc, char **argv)
{
    // The window renders offscreen unless a display is set; the start-up child inherits it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Handled before the QApplication below is built: a process can have just one, and the child
    // must create its own after noting the time.
    if (argc == 3 && std::string(argv[1]) == "--first-paint") {
        // A count of 1 hides --first-paint and its path from Qt. QApplication keeps a reference to
        // the count, so the variable has to outlive the call.
        int childArgc = 1;
        return FirstPaintChild(QString::fromLocal8Bit(argv[2]), childArgc, argv);
    }

    QApplication app(argc, argv);
    QString cli = DefaultCli();
    std::string groups = "1,2,3,4";
    std::string scratchParent = TempParent();
    int reps = 5;
    int items = 200000;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. An option at the end of the line without a value exits with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        // For --repeat and --items, text that is not a number becomes 0 in atoi and is then raised
        // to 1, so no group runs with zero repetitions or items.
        if (a == "--groups")
            groups = value();
        else if (a == "--repeat")
            reps = std::max(1, std::atoi(value().c_str()));
        else if (a == "--items")
            items = std::max(1, std::atoi(value().c_str()));
        else if (a == "--cli")
            cli = QString::fromLocal8Bit(value().c_str());
        else if (a == "--scratch")
            scratchParent = value();
        else if (a == "--keep")
            keep = true;
        else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    // Tested before the scratch folder is made, so a wrong path leaves nothing behind.
    if (!QFile::exists(cli))
        Fail("lumenra-cli not found at " + cli.toStdString() + " (use --cli PATH)");
    // Looks for the digit anywhere in the text, so "1,3" and "13" choose the same groups.
    auto chosen = [&](char g) { return groups.find(g) != std::string::npos; };

    const fs::path scratch = MakeScratchFolder(scratchParent, "lumenra-bench-window-");
    // Set as soon as the folder exists, so that a Fail in any group can remove it.
    g_scratch = scratch;
    g_keep = keep;
    std::fprintf(stderr, "bench_window: %s, scratch %s\n", qPrintable(cli), scratch.string().c_str());
    if (chosen('1'))
        ImportRunGroup(scratch, cli, reps);
    // The test import is held to 5 repetitions at most: with --repeat 9 the other groups run 9
    // times and this one 5.
    if (chosen('2'))
        TestImportGroup(scratch, items, std::max(1, std::min(reps, 5)));
    if (chosen('3'))
        StartUpGroup(scratch, cli, reps);
    if (chosen('4'))
        StringImportGroup(scratch, cli, reps);
    if (!keep)
        fs::remove_all(scratch);

    size_t width = 0;
    for (const Row &r : g_rows)
        width = std::max(width, r.figure.size());
    std::printf("%-*s  %-14s %-12s %s\n", int(width), "figure", "value", "target", "");
    for (const Row &r : g_rows)
        std::printf("%-*s  %-14s %-12s %s\n", int(width), r.figure.c_str(), r.value.c_str(), r.target.c_str(),
                    r.verdict < 0 ? ""
                    : r.verdict   ? "met"
                                  : "MISSED");
    std::printf("(medians of %d runs; window figures offscreen unless a display is set; %d cores)\n", reps,
                QThread::idealThreadCount());
    // A missed target shows in the table alone; the exit status stays 0.
    return 0;
}
