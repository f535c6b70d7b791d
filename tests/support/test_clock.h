// Test support: a clock the test drives, for the reader engine's budget
// (bz::engine::Clock). Each read gives the time and then moves it on by
// the step (0: the clock stands still until the test moves it), so where a
// read stops depends on how often it looked, never on how fast the machine
// is.
#ifndef BZDECODE_TESTS_SUPPORT_TEST_CLOCK_H
#define BZDECODE_TESTS_SUPPORT_TEST_CLOCK_H

#include <cstdint>

#include "reader/budget.h"

namespace bztest {

class TestClock {
public:
    explicit TestClock(int64_t startNs, int64_t stepNs = 0) : now_(startNs), step_(stepNs) {}
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // The clock for a bz::engine::Budget; valid while this object lives.
    bz::engine::Clock clock() {
        bz::engine::Clock c;
        c.now = &TestClock::Read;
        c.state = this;
        return c;
    }
    void Advance(int64_t ns) { now_ += ns; }
    int64_t reads() const { return reads_; }
    // Counts from now on the reads that give endNs or later (a budget's
    // end: the looks that found it spent).
    void Watch(int64_t endNs) {
        watchNs_ = endNs;
        readsPast_ = 0;
    }
    int64_t readsPast() const { return readsPast_; }

private:
    static int64_t Read(void* state) {
        TestClock& self = *static_cast<TestClock*>(state);
        ++self.reads_;
        const int64_t now = self.now_;
        if (now >= self.watchNs_) ++self.readsPast_;
        self.now_ += self.step_;
        return now;
    }
    int64_t now_;
    int64_t step_;
    int64_t reads_ = 0;
    int64_t watchNs_ = INT64_MAX;
    int64_t readsPast_ = 0;
};

}  // namespace bztest

#endif
