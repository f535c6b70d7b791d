// The time budget of one read. Long stages ask it whether to go on, so
// that a read ends near its budget whatever the picture holds; stages that
// cannot stop half-way ask whether the rest affords them before they begin.
// The clock is the caller's to choose: reads use the steady clock, tests
// drive a clock of their own, so that where a read stops does not depend
// on how fast the machine is.
#ifndef BZDECODE_READER_BUDGET_H
#define BZDECODE_READER_BUDGET_H

#include <chrono>
#include <cstdint>

namespace bz {
namespace engine {

// A clock that never goes back: now(state) gives nanoseconds from any fixed
// point. A null now reads the steady clock.
struct Clock {
    int64_t (*now)(void* state) = nullptr;
    void* state = nullptr;
};

class Budget {
public:
    // What one read of the clock tells: a step that records when it began
    // decides whether it may begin on the same reading.
    struct Reading {
        bool limited;
        int64_t elapsedNs;  // since the budget began
        int64_t restNs;     // left of it (0 or less: spent); meaningless without a limit

        bool Spent() const { return limited && restNs <= 0; }
        bool Affords(double milliseconds) const {
            if (!limited) return true;
            if (milliseconds > kMaxMilliseconds) return false;
            return Nanoseconds(milliseconds) <= restNs;
        }
        double ElapsedMs() const { return static_cast<double>(elapsedNs) / 1e6; }
    };

    // The longest budget kept as given (100 hours); longer ones are cut to
    // it, so that the end never overflows the clock's nanoseconds.
    static constexpr double kMaxMilliseconds = 3.6e8;

    // milliseconds above 0 limit the read from now on; 0, less or NaN
    // means no limit (the public entry points refuse those but 0 before
    // they get here).
    explicit Budget(double milliseconds, Clock clock = Clock())
        : clock_(clock), limited_(milliseconds > 0.0), start_(Now()),
          end_(start_ + (limited_ ? Nanoseconds(milliseconds) : 0)) {}

    // Whether the budget has run out: false forever when there is no limit,
    // and then the clock is never read.
    bool Spent() const { return limited_ && Now() >= end_; }

    // Whether a stage that cannot stop half-way, expected to take about
    // `milliseconds` (NaN or less than 0 counts as 0), still ends within
    // the budget if begun now; never one longer than the longest budget.
    bool Affords(double milliseconds) const { return !limited_ || Look().Affords(milliseconds); }

    // Milliseconds since the budget began, on its clock.
    double ElapsedMs() const { return Look().ElapsedMs(); }

    // One read of the clock (also without a limit).
    Reading Look() const {
        const int64_t now = Now();
        return Reading{limited_, now - start_, end_ - now};
    }

    bool Limited() const { return limited_; }

private:
    // milliseconds as nanoseconds, clamped to [0, kMaxMilliseconds] first
    // (NaN to 0): the conversion of a value out of int64_t's range would be
    // undefined.
    static int64_t Nanoseconds(double milliseconds) {
        if (!(milliseconds > 0.0)) return 0;
        if (milliseconds > kMaxMilliseconds) milliseconds = kMaxMilliseconds;
        return static_cast<int64_t>(milliseconds * 1e6);
    }

    int64_t Now() const {
        if (clock_.now != nullptr) return clock_.now(clock_.state);
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    Clock clock_;
    bool limited_;
    int64_t start_;
    int64_t end_;
};

}  // namespace engine
}  // namespace bz

#endif
