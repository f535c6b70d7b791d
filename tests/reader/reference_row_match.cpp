// The row match as it was before it was made faster, kept word for word
// but for its names, so that the test can compare the two.
#include "reader/reference_row_match.h"

#include <algorithm>
#include <cmath>

#include "core/symbol_facts.h"
#include "sampling/codeword_table.h"

namespace bztest {

using bz::kClusterSize;
using bz::kCodewordModules;
using bz::kCodewordPatternTable;
using bz::engine::kMatchShiftModules;
using bz::engine::RowSamples;

namespace {

constexpr int32_t kShiftSteps = 8;  // per module
// A sure match: its misfit at most this much per module on average (as
// if every module were a quarter of the contrast off), and
// the next best codeword's misfit at least this much larger (two modules
// of the wrong colour differ by 2; half of that, at the least).
constexpr double kMaxMisfitPerModule = 0.09;
constexpr double kMinMargin = 0.3;
// Below this grey range the samples hold no bars.
constexpr float kMinContrast = 24.0f;

// Where a pattern number's elements end, in modules from its start:
// bar k covers modules ends[2k - 1] (0 for k = 0) to ends[2k] - 1.
void EndsOf(int32_t pattern, uint8_t (&ends)[8]) {
    int32_t widths[8];
    for (int i = 7; i >= 0; --i) {
        widths[i] = pattern % 10;
        pattern /= 10;
    }
    int32_t at = 0;
    for (int i = 0; i < 8; ++i) {
        at += widths[i];
        ends[i] = static_cast<uint8_t>(std::min(at, kCodewordModules));
    }
}

}  // namespace

int32_t ReferenceMatchCodeword(const RowSamples& row, double start, int32_t table, double* matchedStart, int32_t* likeliest) {
    if (likeliest != nullptr) *likeliest = -1;
    if (row.grey == nullptr || row.count < 2 || table < 0 || table > 2 || !(row.modulesPerSample > 0.0))
        return -1;
    // The samples from a module before the earliest shift to one after
    // the latest: the grey range there.
    const auto sampleAt = [&](double module) { return (module - row.firstModule) / row.modulesPerSample; };
    const double from = sampleAt(start - kMatchShiftModules - 1.0);
    const double to = sampleAt(start + kCodewordModules + kMatchShiftModules + 1.0);
    if (!(from >= 0.0) || !(to <= row.count - 1)) return -1;
    float lo = 255.0f, hi = 0.0f;
    for (int32_t i = static_cast<int32_t>(std::ceil(from)); i <= static_cast<int32_t>(to); ++i) {
        lo = std::min(lo, row.grey[i]);
        hi = std::max(hi, row.grey[i]);
    }
    if (hi - lo < kMinContrast) return -1;
    const double range = hi - lo;

    // Each codeword's element ends, and its least misfit over the shifts.
    const int32_t* patterns = &kCodewordPatternTable[table * kClusterSize];
    uint8_t ends[kClusterSize][8];
    double least[kClusterSize], leastAt[kClusterSize];
    for (int32_t v = 0; v < kClusterSize; ++v) {
        EndsOf(patterns[v], ends[v]);
        least[v] = 1e30;
        leastAt[v] = start;
    }
    static_assert(kCodewordModules == 17, "a codeword spans 17 modules");
    for (int32_t s = -kShiftSteps; s <= kShiftSteps; ++s) {
        const double shifted = start + kMatchShiftModules * s / kShiftSteps;
        // Each module's darkness: the mean of the samples whose positions
        // fall inside it (the nearest one where none does).
        double dark[17];
        for (int32_t m = 0; m < kCodewordModules; ++m) {
            const double a = sampleAt(shifted + m), b = sampleAt(shifted + m + 1);
            const int32_t first = static_cast<int32_t>(std::ceil(a));
            const int32_t last = static_cast<int32_t>(std::ceil(b)) - 1;
            double sum = 0.0;
            int32_t n = 0;
            for (int32_t i = first; i <= last; ++i, ++n) sum += row.grey[i];
            const double mean = n > 0 ? sum / n : row.grey[static_cast<int32_t>(std::lround(0.5 * (a + b)))];
            dark[m] = (hi - mean) / range;
        }
        // The misfit with every module a space, and (summed from module 0
        // up to each module) what making modules bars adds to it: a bar's
        // share is then a difference of two sums.
        double asSpace = 0.0, barGain[kCodewordModules + 1];
        barGain[0] = 0.0;
        for (int32_t m = 0; m < kCodewordModules; ++m) {
            asSpace += dark[m] * dark[m];
            barGain[m + 1] = barGain[m] + (1.0 - dark[m]) * (1.0 - dark[m]) - dark[m] * dark[m];
        }
        for (int32_t v = 0; v < kClusterSize; ++v) {
            const uint8_t* e = ends[v];
            const double misfit = asSpace + barGain[e[0]] + (barGain[e[2]] - barGain[e[1]]) +
                                  (barGain[e[4]] - barGain[e[3]]) + (barGain[e[6]] - barGain[e[5]]);
            if (misfit < least[v]) {
                least[v] = misfit;
                leastAt[v] = shifted;
            }
        }
    }
    double best = 1e30, second = 1e30;
    int32_t bestValue = -1;
    for (int32_t v = 0; v < kClusterSize; ++v) {
        if (least[v] < best) {
            second = best;
            best = least[v];
            bestValue = v;
        } else {
            second = std::min(second, least[v]);
        }
    }
    if (likeliest != nullptr) *likeliest = bestValue;
    if (bestValue < 0 || best > kMaxMisfitPerModule * kCodewordModules || second < best + kMinMargin) return -1;
    if (matchedStart != nullptr) *matchedStart = leastAt[bestValue];
    return bestValue;
}

}  // namespace bztest
