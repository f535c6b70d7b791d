// The worst case of the error correction: a level-8 symbol with errors at
// its capacity (the longest correction that succeeds) and beyond it (every
// trial fails).
#include <algorithm>
#include <cstdio>

#include "peer_bench.h"

namespace bzbench {

// Each requested error count becomes one table row: LevelEightPicture makes the picture, TimedRead
// times every reader on it, and the largest of each reader's medians is kept for the closing row.
// The same seed serves all the counts.
void PrintWorstCase(const BenchOptions& options) {
    const std::vector<Reader>& readers = Readers();
    std::printf("### Worst case: level 8, %d errors correctable (ms per decode, median of %d)\n\n",
                kLevelEightCapacity, options.repeats);
    PrintTableHead({"codeword errors", "picture"}, {"ms", "read"});
    // Starts below any real time, so a reader with nothing measured ends as a dash.
    std::vector<double> slowest(readers.size(), -1.0);
    for (const int errors : options.worstErrors) {
        const BenchPicture picture = LevelEightPicture(errors, options.seed);
        // No pixels means the symbol could not be made; the row says so and leaves the slowest
        // times untouched.
        if (picture.picture.pixels.empty()) {
            std::printf("| %d | not made | |\n", errors);
            continue;
        }
        // 254 errors get no remark, 255 is at capacity, 256 is beyond.
        const char* where = errors < kLevelEightCapacity    ? ""
                            : errors == kLevelEightCapacity ? " (at capacity)"
                                                            : " (beyond)";
        std::printf("| %d%s | %d x %d |", errors, where, picture.picture.width, picture.picture.height);
        for (size_t r = 0; r < readers.size(); ++r) {
            const ReadOutcome outcome = TimedRead(readers[r], picture, options.repeats);
            slowest[r] = std::max(slowest[r], outcome.milliseconds);
            std::printf(" %s | %s |", Figure(outcome.milliseconds, 2).c_str(), outcome.read ? "yes" : "no");
        }
        std::printf("\n");
    }
    std::printf("| slowest | |");
    for (const double ms : slowest) std::printf(" %s | |", Figure(ms, 2).c_str());
    std::printf("\n\n");
}

}  // namespace bzbench
