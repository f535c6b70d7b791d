// The sign a start pattern of modules too fine for the guard-pattern
// matcher (about 1.1 to 1.8 pixels) leaves on a scan line: its wide bar
// beside six short runs. The locator's scans note where they cross it; a
// picture where two such crossings lie together is looked at twice the
// size though nothing matched.
#ifndef BZDECODE_READER_FINE_GUARD_H
#define BZDECODE_READER_FINE_GUARD_H

#include <cstdint>
#include <vector>

#include "reader/geometry_types.h"

namespace bz {
namespace engine {

// The lengths a run must have to be looked at as the wide bar: 8 modules
// of 1.1 to 1.8 pixels, up to 1.4 times that on a line crossing the bar at
// 45 degrees.
constexpr int32_t kFineBarShortest = 9;
constexpr int32_t kFineBarLongest = 20;

// Whether run k of a line's `runs` runs (run j covers samples change[j] to
// change[j + 1] - 1; change holds runs + 1 entries) is 9 to 20 samples
// long and has on one side the rest of a start pattern: six runs none
// longer than a quarter of it and together 0.45 to 1.1 times as long (the
// single modules), then a run of 0.2 to 0.6 times it (the three-module
// space); and on its other side a run of at least 0.2 times it (a quiet
// zone of two modules) or the line's end. Read forwards or backwards. The
// caller checks that run k has the wide bar's colour. False where k is out
// of range.
bool FineStartBeside(const int32_t* change, int32_t runs, int32_t k);

// Whether two of the crossings (the middles of their wide bars) lie within
// 6 pixels of each other: neighbouring scan lines through one pattern.
// One alone is chance (print).
bool FineStartsAgree(const std::vector<Point>& crossings);

// ---- Inline: the locator calls FineStartBeside on every long run. ----

namespace fine_detail {

// Whether the runs from `first` on, `direction` (+1 or -1) at a time, are
// the pattern beside a wide bar of `bar` samples: six single modules (none
// longer than a quarter of the bar, together 0.45 to 1.1 times it), then
// the three-module space (0.2 to 0.6 times it); and whether the run on the
// bar's other side, where the line has one, is a quiet zone of two
// modules or more (at least 0.2 times the bar).
inline bool StartPatternFrom(const int32_t* change, int32_t runs, int32_t first, int32_t direction, int32_t bar) {
    const int32_t space = first + 6 * direction;
    if (first < 0 || space < 0 || first >= runs || space >= runs) return false;
    auto width = [&](int32_t i) { return change[i + 1] - change[i]; };
    int32_t sum = 0;
    for (int32_t i = first, n = 0; n < 6; i += direction, ++n) {
        const int32_t run = width(i);
        if (4 * run > bar) return false;
        sum += run;
    }
    if (20 * sum < 9 * bar || 10 * sum > 11 * bar) return false;
    if (5 * width(space) < bar || 5 * width(space) > 3 * bar) return false;
    const int32_t quiet = first - 2 * direction;
    return quiet < 0 || quiet >= runs || 5 * width(quiet) >= bar;
}

}  // namespace fine_detail

inline bool FineStartBeside(const int32_t* change, int32_t runs, int32_t k) {
    if (change == nullptr || k < 0 || k >= runs) return false;
    const int32_t bar = change[k + 1] - change[k];
    if (bar < kFineBarShortest || bar > kFineBarLongest) return false;
    return fine_detail::StartPatternFrom(change, runs, k + 1, 1, bar) ||
           fine_detail::StartPatternFrom(change, runs, k - 1, -1, bar);
}

}  // namespace engine
}  // namespace bz

#endif
