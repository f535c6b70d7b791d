// The read's time budget on a clock the test drives: when it is spent,
// what a stage that cannot stop half-way may still begin, and budgets of
// any value (NaN, infinities, the largest doubles) without a conversion
// out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "reader/budget.h"
#include "support/test_clock.h"

namespace {

using bz::engine::Budget;
using bztest::TestClock;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The clock stands still at its start unless the case moves it.
TEST(Budget, SpentExactlyWhenTheClockReachesItsEnd) {
    struct Case {
        double budgetMs;
        int64_t elapsedNs;  // how far the clock has moved since the budget began
        bool spent;
    };
    const Case cases[] = {
        {10.0, 0, false},
        {10.0, 9'999'999, false},
        {10.0, 10'000'000, true},  // the end itself is spent
        {0.001, 1'000, true},      // a microsecond's budget
        {1e300, int64_t{1} << 40, false},  // cut to 100 hours, still ahead
        {Budget::kMaxMilliseconds, 360'000'000'000'000 - 1, false},
        {1e300, 360'000'000'000'000, true},  // 100 hours have passed
    };
    for (const Case& c : cases) {
        TestClock clock(1'000'000'000);
        const Budget budget(c.budgetMs, clock.clock());
        clock.Advance(c.elapsedNs);
        EXPECT_EQ(budget.Spent(), c.spent) << c.budgetMs << " ms after " << c.elapsedNs << " ns";
        EXPECT_DOUBLE_EQ(budget.ElapsedMs(), static_cast<double>(c.elapsedNs) / 1e6);
    }
}

// 0, negative or NaN: no limit, and Spent and Affords never read the
// clock (the public entry points refuse all but 0 before a budget is made).
TEST(Budget, NoLimitNeverReadsTheClockAndAffordsAnything) {
    for (const double ms : {0.0, -0.0, -1.0, -1e300, -kInf, kNaN}) {
        TestClock clock(0);
        const Budget budget(ms, clock.clock());
        const int64_t reads = clock.reads();
        clock.Advance(int64_t{1} << 62);
        EXPECT_FALSE(budget.Limited()) << ms;
        EXPECT_FALSE(budget.Spent()) << ms;
        EXPECT_TRUE(budget.Affords(1e300)) << ms;
        EXPECT_EQ(clock.reads(), reads) << ms;
    }
}

TEST(Budget, AffordsOnlyWhatEndsWithinIt) {
    struct Case {
        double budgetMs;
        int64_t elapsedNs;
        double stageMs;
        bool affords;
    };
    const Case cases[] = {
        {100.0, 0, 100.0, true},          // ends at the end itself
        {100.0, 0, 100.001, false},
        {100.0, 60'000'000, 40.0, true},  // the rest, exactly
        {100.0, 60'000'000, 41.0, false},
        {100.0, 0, -3.0, true},           // no cost: anything not spent
        {100.0, 0, kNaN, true},           // NaN costs nothing
        {100.0, 0, kInf, false},
        {100.0, 0, 1e300, false},
        {kInf, 0, 1e300, false},          // a budget of 100 hours affords no more
        {kInf, 0, 3.6e8, true},
        {1e-3, 0, 1000.0, false},
    };
    for (const Case& c : cases) {
        TestClock clock(5'000);
        const Budget budget(c.budgetMs, clock.clock());
        clock.Advance(c.elapsedNs);
        EXPECT_EQ(budget.Affords(c.stageMs), c.affords)
            << c.budgetMs << " ms, " << c.elapsedNs << " ns gone, stage " << c.stageMs << " ms";
    }
}

// A clock that moves on by a step at every read: the budget is spent at
// the read that reaches its end, whatever the machine.
TEST(Budget, AStepPerReadSpendsItAtTheReadThatReachesTheEnd) {
    TestClock clock(0, 1'000'000);  // 1 ms per read
    const Budget budget(5.0, clock.clock());  // began at the first read (1 ms)
    int looks = 0;
    while (!budget.Spent()) ++looks;
    EXPECT_EQ(looks, 4);  // reads at 1, 2, 3 and 4 ms are before the end at 5
    EXPECT_EQ(clock.reads(), 6);
}

}  // namespace
