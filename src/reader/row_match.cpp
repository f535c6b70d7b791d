// Each module's darkness is the mean of the samples inside it, scaled to
// the grey range around the codeword (0 space, 1 bar); a codeword's misfit
// is the sum over its 17 modules of the squared difference from its own
// bars and spaces. The search tries shifts an eighth of a module apart:
// the frame places a codeword to within about a module, and the best
// shift puts the module borders on the edges as the picture shows them.
#include "reader/row_match.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_ROW_MATCH_SSE2 1
#endif

#include "core/symbol_facts.h"
#include "sampling/codeword_table.h"

namespace bz {
namespace engine {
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

constexpr int32_t kShifts = 2 * kShiftSteps + 1;
// The shifts rounded up to whole pairs, for two at a time.
constexpr int32_t kShiftsPadded = kShifts + 1;

// Every cluster's element ends, worked out once: a match compares the
// samples with all 929 codewords of its cluster, and the ends of each are
// the same for every match. Built on first use and never written after
// (a function's static, whose first use C++ makes safe for threads).
struct ClusterEnds {
    uint8_t ends[3][kClusterSize][8];
};

const ClusterEnds& EndsOfEveryCodeword() {
    static const ClusterEnds table = [] {
        ClusterEnds built{};
        for (int32_t t = 0; t < 3; ++t)
            for (int32_t v = 0; v < kClusterSize; ++v) EndsOf(kCodewordPatternTable[t * kClusterSize + v], built.ends[t][v]);
        return built;
    }();
    return table;
}

// The misfit of the codeword whose element ends are e at every shift j:
// spaces[j] + gains[e[0]][j] + (gains[e[2]][j] - gains[e[1]][j]) + ...,
// summed in that order (two shifts at a time where SSE2 is there, each
// lane the same sums as one at a time).
void MisfitsAtEveryShift(const double (&spaces)[kShiftsPadded],
                         const double (&gains)[kCodewordModules + 1][kShiftsPadded], const uint8_t* e,
                         double (&misfits)[kShiftsPadded]) {
    const double* g0 = gains[e[0]];
    const double* g1 = gains[e[1]];
    const double* g2 = gains[e[2]];
    const double* g3 = gains[e[3]];
    const double* g4 = gains[e[4]];
    const double* g5 = gains[e[5]];
    const double* g6 = gains[e[6]];
#if defined(BZDECODE_ROW_MATCH_SSE2)
    static_assert(kShiftsPadded % 2 == 0, "shifts in whole pairs");
    for (int32_t j = 0; j < kShiftsPadded; j += 2) {
        __m128d x = _mm_add_pd(_mm_loadu_pd(spaces + j), _mm_loadu_pd(g0 + j));
        x = _mm_add_pd(x, _mm_sub_pd(_mm_loadu_pd(g2 + j), _mm_loadu_pd(g1 + j)));
        x = _mm_add_pd(x, _mm_sub_pd(_mm_loadu_pd(g4 + j), _mm_loadu_pd(g3 + j)));
        x = _mm_add_pd(x, _mm_sub_pd(_mm_loadu_pd(g6 + j), _mm_loadu_pd(g5 + j)));
        _mm_storeu_pd(misfits + j, x);
    }
#else
    for (int32_t j = 0; j < kShifts; ++j)
        misfits[j] = spaces[j] + g0[j] + (g2[j] - g1[j]) + (g4[j] - g3[j]) + (g6[j] - g5[j]);
#endif
}

}  // namespace

int32_t MatchCodeword(const RowSamples& row, double start, int32_t table, double* matchedStart, int32_t* likeliest) {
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

    // Per shift, the misfit with every module a space (spaces) and, summed
    // from module 0 up to each module, what making modules bars adds to it
    // (gains, module by module): a bar's share is then a difference of two
    // sums. Laid out shift by shift along each module, so that one
    // codeword's misfits at every shift are read in a row.
    double spaces[kShiftsPadded] = {};
    double gains[kCodewordModules + 1][kShiftsPadded] = {};
    double shiftedStart[kShifts];
    static_assert(kCodewordModules == 17, "a codeword spans 17 modules");
    for (int32_t j = 0; j < kShifts; ++j) {
        const int32_t s = j - kShiftSteps;
        const double shifted = start + kMatchShiftModules * s / kShiftSteps;
        shiftedStart[j] = shifted;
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
        double asSpace = 0.0, barGain = 0.0;
        gains[0][j] = 0.0;
        for (int32_t m = 0; m < kCodewordModules; ++m) {
            asSpace += dark[m] * dark[m];
            barGain = barGain + (1.0 - dark[m]) * (1.0 - dark[m]) - dark[m] * dark[m];
            gains[m + 1][j] = barGain;
        }
        spaces[j] = asSpace;
    }

    // Each codeword's least misfit over the shifts (the first shift where
    // several tie).
    const uint8_t(*ends)[8] = EndsOfEveryCodeword().ends[table];
    double least[kClusterSize];
    int32_t leastAt[kClusterSize];
    for (int32_t v = 0; v < kClusterSize; ++v) {
        double misfits[kShiftsPadded];
        MisfitsAtEveryShift(spaces, gains, ends[v], misfits);
        double lowest = 1e30;
        int32_t at = -1;
        for (int32_t j = 0; j < kShifts; ++j) {
            if (misfits[j] < lowest) {
                lowest = misfits[j];
                at = j;
            }
        }
        least[v] = lowest;
        leastAt[v] = at;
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
    if (matchedStart != nullptr) *matchedStart = leastAt[bestValue] >= 0 ? shiftedStart[leastAt[bestValue]] : start;
    return bestValue;
}

}  // namespace engine
}  // namespace bz
