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
constexpr int32_t kShifts = 2 * kShiftSteps + 1;
// The shifts in groups of four (the last, shift 16, alone): a group whose
// least possible misfit for a codeword exceeds the second best misfit
// found so far cannot change the match and is not summed.
constexpr int32_t kGroupShifts = 4;
constexpr int32_t kGroups = (kShifts + kGroupShifts - 1) / kGroupShifts;
static_assert(kGroupShifts % 2 == 0, "the shifts are summed two at a time within a group");
// How far a group's bound must lie above the second best: far beyond the
// rounding of either sum (17 terms of at most 1 each), so that only groups
// that could not match are passed over.
constexpr double kBoundSlack = 1e-6;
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

// Every codeword's element ends, per cluster table: worked out once, read
// by every match.
struct ClusterEndsTable {
    uint8_t ends[3][kClusterSize][8];
};

const ClusterEndsTable& ClusterEnds() {
    static const ClusterEndsTable table = [] {
        ClusterEndsTable t{};
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t v = 0; v < kClusterSize; ++v) EndsOf(kCodewordPatternTable[c * kClusterSize + v], t.ends[c][v]);
        return t;
    }();
    return table;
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

    // Per shift k (s = k - kShiftSteps): the misfit with every module a
    // space, and (summed from module 0 up to each module e) what making
    // modules bars adds to it, gain[e][k]; a bar's share is then a
    // difference of two sums. The shifts lie side by side so that two of
    // them are worked out at once below.
    static_assert(kCodewordModules == 17, "a codeword spans 17 modules");
    double asSpace[kShifts], gain[kCodewordModules + 1][kShifts + 1];
    // Per group of shifts and module, the least squared difference from a
    // space and from a bar over its shifts: summed over a codeword's
    // modules, no less than its misfit at any of them.
    double spaceLeast[kGroups][kCodewordModules], barLeast[kGroups][kCodewordModules];
    for (int32_t g = 0; g < kGroups; ++g)
        for (int32_t m = 0; m < kCodewordModules; ++m) spaceLeast[g][m] = barLeast[g][m] = 1e30;
    for (int32_t k = 0; k < kShifts; ++k) {
        const int32_t s = k - kShiftSteps;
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
        double space = 0.0;
        gain[0][k] = 0.0;
        for (int32_t m = 0; m < kCodewordModules; ++m) {
            space += dark[m] * dark[m];
            gain[m + 1][k] = gain[m][k] + (1.0 - dark[m]) * (1.0 - dark[m]) - dark[m] * dark[m];
        }
        asSpace[k] = space;
        const int32_t g = k / kGroupShifts;
        for (int32_t m = 0; m < kCodewordModules; ++m) {
            spaceLeast[g][m] = std::min(spaceLeast[g][m], dark[m] * dark[m]);
            barLeast[g][m] = std::min(barLeast[g][m], (1.0 - dark[m]) * (1.0 - dark[m]));
        }
    }
    // The groups' bounds as the misfits are summed: all spaces, and what
    // bars add up to each module.
    // (Padded to an even count with a group that is never summed.)
    double boundSpace[kGroups + 1], boundGain[kCodewordModules + 1][kGroups + 1];
    boundSpace[kGroups] = 1e30;
    for (int32_t e = 0; e <= kCodewordModules; ++e) boundGain[e][kGroups] = 0.0;
    for (int32_t g = 0; g < kGroups; ++g) {
        double space = 0.0;
        boundGain[0][g] = 0.0;
        for (int32_t m = 0; m < kCodewordModules; ++m) {
            space += spaceLeast[g][m];
            boundGain[m + 1][g] = boundGain[m][g] + barLeast[g][m] - spaceLeast[g][m];
        }
        boundSpace[g] = space;
    }

    // Each codeword's least misfit over the shifts and the first shift that
    // gives it, every misfit summed in the same order at each shift; the
    // best and second best so far, taken codeword by codeword. A codeword
    // whose misfit is above the second best changes neither: of its
    // groups of shifts, those whose bound lies above the second best are
    // not summed (where one held its least misfit, what the others give is
    // above the second best too).
    const uint8_t(&ends)[kClusterSize][8] = ClusterEnds().ends[table];
    double best = 1e30, second = 1e30;
    int32_t bestValue = -1, bestValueShift = -1;
    for (int32_t v = 0; v < kClusterSize; ++v) {
        const uint8_t* e = ends[v];
        const double *g0 = gain[e[0]], *g1 = gain[e[1]], *g2 = gain[e[2]], *g3 = gain[e[3]], *g4 = gain[e[4]],
                     *g5 = gain[e[5]], *g6 = gain[e[6]];
        const double *b0 = boundGain[e[0]], *b1 = boundGain[e[1]], *b2 = boundGain[e[2]], *b3 = boundGain[e[3]],
                     *b4 = boundGain[e[4]], *b5 = boundGain[e[5]], *b6 = boundGain[e[6]];
        const double limit = second + kBoundSlack;
        // Bit g set: group g is summed.
        uint32_t summed = 0;
        double bestMisfit = 1e30;
        int32_t bestShift = -1;
        int32_t k = 0;
#ifdef BZDECODE_ROW_MATCH_SSE2
        // The bounds two groups at a time.
        const __m128d limits = _mm_set1_pd(limit);
        for (int32_t g = 0; g < kGroups; g += 2) {
            const __m128d bound = _mm_add_pd(
                _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_loadu_pd(boundSpace + g), _mm_loadu_pd(b0 + g)),
                                      _mm_sub_pd(_mm_loadu_pd(b2 + g), _mm_loadu_pd(b1 + g))),
                           _mm_sub_pd(_mm_loadu_pd(b4 + g), _mm_loadu_pd(b3 + g))),
                _mm_sub_pd(_mm_loadu_pd(b6 + g), _mm_loadu_pd(b5 + g)));
            summed |= static_cast<uint32_t>(_mm_movemask_pd(_mm_cmple_pd(bound, limits))) << g;
        }
        // No shift can match: the codeword changes neither best.
        if (summed == 0) continue;
        // Even shifts in one lane, odd ones in the other, each lane keeping
        // its first least misfit; of the two, the less, or the earlier
        // shift where they are alike.
        __m128d laneLeast = _mm_set1_pd(1e30), laneShift = _mm_set1_pd(-1.0);
        for (; k + 1 < kShifts; k += 2) {
            if (((summed >> (k / kGroupShifts)) & 1u) == 0) {
                k += kGroupShifts - 2;  // the rest of the group (groups start at even shifts)
                continue;
            }
            const __m128d misfit = _mm_add_pd(
                _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_loadu_pd(asSpace + k), _mm_loadu_pd(g0 + k)),
                                      _mm_sub_pd(_mm_loadu_pd(g2 + k), _mm_loadu_pd(g1 + k))),
                           _mm_sub_pd(_mm_loadu_pd(g4 + k), _mm_loadu_pd(g3 + k))),
                _mm_sub_pd(_mm_loadu_pd(g6 + k), _mm_loadu_pd(g5 + k)));
            const __m128d less = _mm_cmplt_pd(misfit, laneLeast);
            const __m128d shiftAt = _mm_set_pd(k + 1.0, k);
            laneLeast = _mm_or_pd(_mm_and_pd(less, misfit), _mm_andnot_pd(less, laneLeast));
            laneShift = _mm_or_pd(_mm_and_pd(less, shiftAt), _mm_andnot_pd(less, laneShift));
        }
        double leastOf[2], shiftOf[2];
        _mm_storeu_pd(leastOf, laneLeast);
        _mm_storeu_pd(shiftOf, laneShift);
        const int lane = (leastOf[1] < leastOf[0] || (leastOf[1] == leastOf[0] && shiftOf[1] < shiftOf[0])) ? 1 : 0;
        if (shiftOf[lane] >= 0.0) {
            bestMisfit = leastOf[lane];
            bestShift = static_cast<int32_t>(shiftOf[lane]);
        }
#else
        for (int32_t g = 0; g < kGroups; ++g)
            if (boundSpace[g] + b0[g] + (b2[g] - b1[g]) + (b4[g] - b3[g]) + (b6[g] - b5[g]) <= limit) summed |= 1u << g;
#endif
        for (; k < kShifts; ++k) {
            if (((summed >> (k / kGroupShifts)) & 1u) == 0) continue;
            const double misfit = asSpace[k] + g0[k] + (g2[k] - g1[k]) + (g4[k] - g3[k]) + (g6[k] - g5[k]);
            if (misfit < bestMisfit) {
                bestMisfit = misfit;
                bestShift = k;
            }
        }
        if (bestMisfit < best) {
            second = best;
            best = bestMisfit;
            bestValue = v;
            bestValueShift = bestShift;
        } else {
            second = std::min(second, bestMisfit);
        }
    }
    if (likeliest != nullptr) *likeliest = bestValue;
    if (bestValue < 0 || best > kMaxMisfitPerModule * kCodewordModules || second < best + kMinMargin) return -1;
    if (matchedStart != nullptr) {
        const int32_t s = bestValueShift - kShiftSteps;
        *matchedStart = bestValueShift < 0 ? start : start + kMatchShiftModules * s / kShiftSteps;
    }
    return bestValue;
}

}  // namespace engine
}  // namespace bz
