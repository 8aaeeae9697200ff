#pragma once
// What the window benchmark watches while the window works: how long the event loop goes
// without an iteration, and when chosen widgets are painted.
//
// LoopGapRecorder keeps a zero-interval timer running; such a timer fires in every pass
// of the event loop, the nested passes of QCoreApplication::processEvents() included, so
// the time between two of its firings is the time the window could not answer.
// PaintCounter is an event filter on the widgets it watches that notes every paint event.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <vector>

namespace lumenra::bench {

using ProbeClock = std::chrono::steady_clock;

// A stretch of time without the awaited event.
struct Stretch {
    ProbeClock::time_point from, to;
    double seconds() const { return std::chrono::duration<double>(to - from).count(); }
    double ms() const { return 1000.0 * seconds(); }
};

// The longest stretch between successive times, counting from start and up to end.
inline Stretch LongestStretch(ProbeClock::time_point start, const std::vector<ProbeClock::time_point> &times,
                              ProbeClock::time_point end)
{
    Stretch longest{start, start};
    ProbeClock::time_point last = start;
    auto consider = [&](ProbeClock::time_point t) {
        if (t - last > longest.to - longest.from)
            longest = {last, t};
        last = t;
    };
    for (ProbeClock::time_point t : times)
        consider(t);
    consider(end);
    return longest;
}

class LoopGapRecorder : public QObject {
public:
    LoopGapRecorder()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { ticks_.push_back(ProbeClock::now()); });
    }

    // Forgets earlier ticks and starts recording from now.
    void start()
    {
        ticks_.clear();
        ticks_.reserve(1 << 16);
        start_ = ProbeClock::now();
        end_ = start_;
        timer_.start();
    }
    void stop()
    {
        end_ = ProbeClock::now();
        timer_.stop();
    }

    // Passes of the event loop seen between start and stop.
    qsizetype iterations() const { return qsizetype(ticks_.size()); }
    // The longest time without a pass, from start to stop.
    Stretch longest() const { return LongestStretch(start_, ticks_, end_); }
    // Milliseconds from start to t.
    double offsetMs(ProbeClock::time_point t) const
    {
        return std::chrono::duration<double, std::milli>(t - start_).count();
    }

private:
    QTimer timer_;
    std::vector<ProbeClock::time_point> ticks_;
    ProbeClock::time_point start_{}, end_{};
};

class PaintCounter : public QObject {
public:
    // Watches the widgets (they must outlive the counter's use).
    explicit PaintCounter(std::vector<QWidget *> widgets) : widgets_(std::move(widgets)), paints_(widgets_.size())
    {
        for (QWidget *w : widgets_)
            w->installEventFilter(this);
    }
    ~PaintCounter() override
    {
        for (QWidget *w : widgets_)
            w->removeEventFilter(this);
    }

    void start()
    {
        for (auto &p : paints_)
            p.clear();
        start_ = ProbeClock::now();
        end_ = start_;
        recording_ = true;
    }
    void stop()
    {
        end_ = ProbeClock::now();
        recording_ = false;
    }

    // Paint events of widget number i (in the order given) since start.
    qsizetype paints(size_t i) const { return qsizetype(paints_[i].size()); }
    // The longest time from start to stop in which widget i was not painted.
    Stretch longestWithout(size_t i) const { return LongestStretch(start_, paints_[i], end_); }
    // The longest time from start to stop in which none of the widgets was painted.
    Stretch longestWithoutAny() const
    {
        std::vector<ProbeClock::time_point> all;
        for (const auto &p : paints_)
            all.insert(all.end(), p.begin(), p.end());
        std::sort(all.begin(), all.end());
        return LongestStretch(start_, all, end_);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (recording_ && event->type() == QEvent::Paint) {
            const auto it = std::find(widgets_.begin(), widgets_.end(), watched);
            if (it != widgets_.end())
                paints_[size_t(it - widgets_.begin())].push_back(ProbeClock::now());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QWidget *> widgets_;
    std::vector<std::vector<ProbeClock::time_point>> paints_;
    ProbeClock::time_point start_{}, end_{};
    bool recording_ = false;
};

}  // namespace lumenra::bench
