#pragma once
// Value, Min and Max of a progress bar with its clamping rules, shared by the
// window's progress bar control and the command line's stand-in for it.

namespace lumenra {

class ProgressRange {
public:
    int min() const { return min_; }
    int max() const { return max_; }
    int value() const { return value_; }

    // 0 or less becomes 1; not above Min becomes Min + 1; Value is pulled down to it.
    void setMax(int v)
    {
        if (v <= 0)
            v = 1;
        if (v <= min_)
            v = min_ + 1;
        max_ = v;
        if (value_ > max_)
            value_ = max_;
    }
    // Not below Max becomes Max - 1; negative becomes 0; Value is pulled up to it.
    void setMin(int v)
    {
        if (v >= max_)
            v = max_ - 1;
        if (v < 0)
            v = 0;
        min_ = v;
        if (value_ < min_)
            value_ = min_;
    }
    void setValue(int v) { value_ = v < min_ ? min_ : (v > max_ ? max_ : v); }

private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 50;
};

}  // namespace lumenra
