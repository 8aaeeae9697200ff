#include "base/progressrange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lumenra {
namespace {

TEST(ProgressRange, StartsAtZeroToHundredHalfway)
{
    ProgressRange r;
    EXPECT_EQ(r.min(), 0);
    EXPECT_EQ(r.max(), 100);
    EXPECT_EQ(r.value(), 50);
}

TEST(ProgressRange, ClampingRules)
{
    struct Case {
        std::string what;
        std::function<void(ProgressRange &)> steps;
        int min, max, value;
    };
    const Case cases[] = {
        {"Max 0 becomes 1", [](ProgressRange &r) { r.setValue(0); r.setMax(0); }, 0, 1, 0},
        {"negative Max becomes 1", [](ProgressRange &r) { r.setMax(-5); }, 0, 1, 1},
        {"Max 3 with Value 5 pulls Value to 3", [](ProgressRange &r) { r.setValue(5); r.setMax(3); }, 0, 3, 3},
        {"Max not above Min becomes Min+1", [](ProgressRange &r) { r.setMin(10); r.setMax(4); }, 10, 11, 11},
        {"Min not below Max becomes Max-1", [](ProgressRange &r) { r.setMax(20); r.setMin(20); }, 19, 20, 20},
        {"Min above Max becomes Max-1", [](ProgressRange &r) { r.setMax(20); r.setMin(50); }, 19, 20, 20},
        {"negative Min becomes 0", [](ProgressRange &r) { r.setMin(-3); }, 0, 100, 50},
        {"Min pulls Value up", [](ProgressRange &r) { r.setValue(2); r.setMin(7); }, 7, 100, 7},
        {"Value above Max becomes Max", [](ProgressRange &r) { r.setMax(8); r.setValue(9); }, 0, 8, 8},
        {"Value below Min becomes Min", [](ProgressRange &r) { r.setMin(4); r.setValue(-1); }, 4, 100, 4},
        {"Value inside the range stays", [](ProgressRange &r) { r.setMax(8); r.setValue(5); }, 0, 8, 5},
    };
    for (const Case &c : cases) {
        ProgressRange r;
        c.steps(r);
        EXPECT_EQ(r.min(), c.min) << c.what;
        EXPECT_EQ(r.max(), c.max) << c.what;
        EXPECT_EQ(r.value(), c.value) << c.what;
    }
}

}  // namespace
}  // namespace lumenra
