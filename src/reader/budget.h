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

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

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
    bool Spent() const {
        if (!limited_) return false;
#if defined(__EMSCRIPTEN__)
        // A read of the host's clock from WebAssembly costs about as much
        // as a scan line: on the steady clock one look in kLooksPerRead
        // reads it (a look goes on at most that many short steps past the
        // end), and once spent the budget stays spent. Affords and Look
        // read it every time.
        if (clock_.now == nullptr) {
            if (spent_) return true;
            if (looksToRead_ > 0) {
                --looksToRead_;
                return false;
            }
            looksToRead_ = kLooksPerRead - 1;
            spent_ = Now() >= end_;
            return spent_;
        }
#endif
        return Now() >= end_;
    }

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
#if defined(__EMSCRIPTEN__)
        // In WebAssembly the steady clock is the host's monotonic clock
        // (milliseconds as a double) reached through libc's clock_gettime,
        // whose glue costs about as much as the clock itself; long stages
        // look at the budget thousands of times a read, so it is read
        // straight.
        return static_cast<int64_t>(emscripten_get_now() * 1e6);
#else
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
#endif
    }

#if defined(__EMSCRIPTEN__)
    static constexpr int32_t kLooksPerRead = 8;
    mutable int32_t looksToRead_ = 0;
    mutable bool spent_ = false;
#endif
    Clock clock_;
    bool limited_;
    int64_t start_;
    int64_t end_;
};

}  // namespace engine
}  // namespace bz

#endif
