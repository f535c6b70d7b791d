// The wall-clock budget of one read. Long stages ask it whether to go on,
// so that a large picture ends near the budget instead of after every
// scan line.
#ifndef BZDECODE_READER_BUDGET_H
#define BZDECODE_READER_BUDGET_H

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bz {
namespace engine {

class Budget {
public:
    using Clock = std::chrono::steady_clock;

    // 0 or less: no limit.
    explicit Budget(double milliseconds)
        : limited_(milliseconds > 0.0),
          end_(Clock::now() + std::chrono::microseconds(
                                  static_cast<int64_t>(std::min(milliseconds, 3.6e9) * 1000.0))) {}
    bool Spent() const { return limited_ && Clock::now() >= end_; }
    // Whether a stage that cannot stop half-way, expected to take about
    // `milliseconds`, still ends within the budget if begun now.
    bool Affords(double milliseconds) const {
        return !limited_ ||
               Clock::now() + std::chrono::microseconds(static_cast<int64_t>(
                                  std::min(std::max(milliseconds, 0.0), 3.6e9) * 1000.0)) <= end_;
    }

private:
    bool limited_;
    Clock::time_point end_;
};

}  // namespace engine
}  // namespace bz

#endif
