#pragma once
// The search for the next match of a pattern in slices of a long text, so that the
// matching time of a cleaning step can be looked at between them.
#include "text/clean.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>

namespace lumenra::text {

enum class Search { Found, None, Failed };

// The pace of the sliced search: the window each slice searches, narrowed when slices
// are slow and widened when they are quick, and the budget looked at after every group
// of slices. The clock is read once per group, not per match; a slow group makes the
// groups short again, so that one slow slice is followed by a look at the budget.
class SliceClock {
public:
    static constexpr qsizetype kMaxWindow = 1 << 16;
    static constexpr int kMaxGroup = 16;

    explicit SliceClock(CleanBudget *budget) : budget_(budget) { clock_.start(); }
    qsizetype window() const { return window_; }
    // True when the search must stop: the budget is used up.
    bool tick()
    {
        if (++count_ < group_)
            return false;
        count_ = 0;
        const qint64 took = clock_.restart();
        if (took > 20) {
            window_ = std::max<qsizetype>(1, window_ / 16);
            group_ = 1;
        } else if (took < 2) {
            if (window_ < kMaxWindow)
                window_ *= 2;
            group_ = std::min(kMaxGroup, group_ * 2);
        }
        return budget_ && budget_->outOfTime();
    }

private:
    CleanBudget *budget_;
    qsizetype window_ = 64;
    int group_ = 1;
    int count_ = 0;
    QElapsedTimer clock_;
};

// The offset moved off the second half of a surrogate pair.
inline qsizetype CharBoundary(QStringView text, qsizetype i)
{
    return i > 0 && i < text.size() && QChar::isLowSurrogate(text[i].unicode()) ? i + 1 : i;
}

// The first match that starts at or after from, as one search over the whole text would
// find it. Failed: a matcher error, or the budget ran out.
Search NextMatch(const QRegularExpression &re, QStringView text, qsizetype from, SliceClock &slices,
                 QRegularExpressionMatch &found);

}  // namespace lumenra::text
