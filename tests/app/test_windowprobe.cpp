// The window benchmark's probes: the event-loop gap recorder must find a known stall
// where it happened, split by the passes of the loop let through inside it, and the
// paint counter must see the paints of the widgets it watches, and only those.
#include "windowprobe.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>
#include <vector>

namespace lumenra::bench {
namespace {

using namespace std::chrono_literals;

// Lets the event loop run for a while.
void Spin(std::chrono::milliseconds d)
{
    const auto until = ProbeClock::now() + d;
    while (ProbeClock::now() < until)
        QCoreApplication::processEvents();
}

// Runs the stalls one after the other without letting events through during any of them
// and with one pass of the loop after each; returns their times.
std::vector<Stretch> Stall(const std::vector<int> &ms)
{
    std::vector<Stretch> stalls;
    for (int d : ms) {
        Stretch s;
        s.from = ProbeClock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(d));
        s.to = ProbeClock::now();
        stalls.push_back(s);
        QCoreApplication::processEvents();
    }
    return stalls;
}

bool Covers(const Stretch &outer, const Stretch &inner) { return outer.from <= inner.from && outer.to >= inner.to; }

enum class Driver {
    Direct,     // the stalls run in code that calls processEvents itself (as the import run does)
    InHandler,  // the stalls run in a timer's handler while a QEventLoop runs
};

struct GapCase {
    const char *name;
    Driver driver;
    std::vector<int> stallsMs;
    size_t longestStall;  // which stall the longest gap must cover
};

void PrintTo(const GapCase &c, std::ostream *os) { *os << c.name; }

class LoopGapTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(LoopGapTest, LongestGapIsTheLongestStallAlone)
{
    const GapCase &c = GetParam();
    LoopGapRecorder recorder;
    std::vector<Stretch> stalls;
    recorder.start();
    Spin(30ms);
    if (c.driver == Driver::Direct) {
        stalls = Stall(c.stallsMs);
        Spin(30ms);
    } else {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, [&] {
            stalls = Stall(c.stallsMs);
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
        });
        loop.exec();
    }
    recorder.stop();

    const Stretch gap = recorder.longest();
    ASSERT_EQ(stalls.size(), c.stallsMs.size());
    EXPECT_GE(gap.ms(), c.stallsMs[c.longestStall]);
    EXPECT_TRUE(Covers(gap, stalls[c.longestStall])) << "the longest gap is not where the stall was";
    // A pass of the loop let through between two stalls ends the gap: no other stall lies
    // inside it.
    for (size_t i = 0; i < stalls.size(); ++i) {
        if (i != c.longestStall) {
            EXPECT_FALSE(Covers(gap, stalls[i])) << "stall " << i << " was joined to the longest one";
        }
    }
    // The spinning before and after the stalls was seen as many passes.
    EXPECT_GT(recorder.iterations(), qsizetype(stalls.size()) + 10);
}

INSTANTIATE_TEST_SUITE_P(Stalls, LoopGapTest,
                         ::testing::Values(GapCase{"one", Driver::Direct, {150}, 0},
                                           GapCase{"split", Driver::Direct, {90, 140, 90}, 1},
                                           GapCase{"inHandler", Driver::InHandler, {150}, 0},
                                           GapCase{"splitInHandler", Driver::InHandler, {140, 90}, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LoopGapRecorder, StartForgetsTheEarlierRecording)
{
    LoopGapRecorder recorder;
    recorder.start();
    (void)Stall({150});
    recorder.stop();
    ASSERT_GE(recorder.longest().ms(), 150);
    recorder.start();
    Spin(20ms);
    recorder.stop();
    EXPECT_LT(recorder.longest().ms(), 150);
}

// Paints are counted per widget, only while recording. The paint events are sent
// directly, so that no paint the window system makes of its own accord takes part.
TEST(PaintCounter, CountsThePaintsOfEachWatchedWidgetWhileRecording)
{
    QWidget a, b;
    const auto paint = [](QWidget &w) {
        QPaintEvent event(QRect(0, 0, 10, 10));
        QCoreApplication::sendEvent(&w, &event);
    };
    PaintCounter counter({&a, &b});
    paint(a);  // before start: not counted
    counter.start();
    paint(a);
    std::this_thread::sleep_for(60ms);
    paint(a);
    paint(b);
    std::this_thread::sleep_for(20ms);
    counter.stop();
    paint(a);  // after stop: not counted
    paint(b);
    EXPECT_EQ(counter.paints(0), 2);
    EXPECT_EQ(counter.paints(1), 1) << "a paint of one widget counted as a paint of the other";
    EXPECT_GE(counter.longestWithout(0).ms(), 60);
    // b was painted only near the end: its longest stretch without a paint is longer.
    EXPECT_GT(counter.longestWithout(1).seconds(), counter.longestWithout(0).seconds());
    EXPECT_LE(counter.longestWithoutAny().seconds(), counter.longestWithout(0).seconds());
}

// In a real window an update that waits behind a stall is painted after it, and the
// stretch without a paint covers the stall.
TEST(PaintCounter, AnUpdateBehindAStallIsPaintedAfterIt)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *a = new QWidget;
    a->setMinimumSize(60, 40);
    a->setAutoFillBackground(true);
    layout->addWidget(a);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    PaintCounter counter({a});
    // A window system may paint a new window more than once as it appears: first wait
    // until the widget has not been painted for 200 ms.
    counter.start();
    qsizetype seen = -1;
    for (auto quietSince = ProbeClock::now(), until = quietSince + 5s; ProbeClock::now() < until;) {
        Spin(20ms);
        const qsizetype now = counter.paints(0);
        if (now != seen) {
            seen = now;
            quietSince = ProbeClock::now();
        } else if (ProbeClock::now() - quietSince >= 200ms) {
            break;
        }
    }
    counter.start();
    a->update();
    const std::vector<Stretch> stall = Stall({150});
    Spin(30ms);
    counter.stop();
    EXPECT_GE(counter.paints(0), 1);
    EXPECT_GE(counter.longestWithout(0).ms(), 150);
    EXPECT_TRUE(Covers(counter.longestWithout(0), stall[0]));
    EXPECT_TRUE(Covers(counter.longestWithoutAny(), stall[0]));
}

}  // namespace
}  // namespace lumenra::bench
