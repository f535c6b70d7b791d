// Top-edge profile and a Hough vote over line angles 60.0 to 119.9 degrees
// (tenths of a degree) for the straight line through most of its points.
#include "geometry/skew_estimate.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/memory.h"
#include "geometry/dark_run.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_SKEW_SSE2 1
#endif

namespace bz {

namespace {

// Half the picture's diagonal, truncated. The sum of squares is formed in
// 64 bits so that large sizes do not overflow.
int64_t DistanceCount(int32_t width, int32_t height) {
    const int64_t w = width;
    const int64_t h = height;
    const int64_t sumOfSquares = w * w + h * h;
    return static_cast<int64_t>(std::sqrt(static_cast<double>(sumOfSquares)) * 0.5);
}

constexpr std::size_t kLanes = 4;        // copies of the histogram
constexpr int32_t kChunk = 256;          // profile columns whose cells are found at once

// Cell of point (x, y) at one line angle, or noVote: d = trunc(y sin +
// x cos + 0.5) counts when 0 <= d < distanceCount, which holds exactly when
// -1 < sum < distanceCount.
inline int32_t CellOf(int32_t x, int32_t y, const SineCosine& line, double limit,
                      int32_t noVote) {
    // Rounds half up for non-negative sums; truncation toward zero.
    const double sum = y * line.sine + x * line.cosine + 0.5;
    return y >= 0 && sum > -1.0 && sum < limit ? static_cast<int32_t>(sum) : noVote;
}

// cells[i] = CellOf(first + i, ys[i], ...) for i = 0 ... n - 1.
void CellsOfChunk(const int32_t* ys, int32_t first, int32_t n, const SineCosine& line,
                  double limit, int32_t noVote, int32_t* cells) {
    int32_t i = 0;
#ifdef BZDECODE_SKEW_SSE2
    // Four points a step, each lane computing what CellOf computes. A sum
    // beyond the 32-bit range converts to INT32_MIN, which, like the exact
    // truncation of any other sum at or below -1 or at or above the limit,
    // falls outside 0 ... distanceCount - 1.
    const __m128d sine = _mm_set1_pd(line.sine);
    const __m128d cosine = _mm_set1_pd(line.cosine);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d two = _mm_set1_pd(2.0);
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i cellCount = _mm_set1_epi32(noVote);
    // Whole numbers below 2^31: adding 2.0 keeps them exact.
    __m128d columns = _mm_set_pd(static_cast<double>(first) + 1.0, static_cast<double>(first));
    for (; n - i >= 4; i += 4) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i));
        const __m128d columnsB = _mm_add_pd(columns, two);
        const __m128d sumA = _mm_add_pd(
            _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(y), sine), _mm_mul_pd(columns, cosine)), half);
        const __m128d sumB = _mm_add_pd(
            _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(y, 8)), sine),
                       _mm_mul_pd(columnsB, cosine)),
            half);
        columns = _mm_add_pd(columnsB, two);
        const __m128i d = _mm_unpacklo_epi64(_mm_cvttpd_epi32(sumA), _mm_cvttpd_epi32(sumB));
        const __m128i votes = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi32(y, minusOne), _mm_cmpgt_epi32(d, minusOne)),
            _mm_cmplt_epi32(d, cellCount));
        const __m128i cell = _mm_or_si128(_mm_and_si128(votes, d), _mm_andnot_si128(votes, cellCount));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), cell);
    }
#endif
    for (; i < n; ++i) cells[i] = CellOf(first + i, ys[i], line, limit, noVote);
}

// Adds the votes of every profile point at one line angle, into copy
// i % kLanes for the chunk's point i.
void VoteOneAngle(const int32_t* profile, int32_t width, const SineCosine& line,
                  int64_t distanceCount, int32_t* counts, std::size_t lane) {
    const double limit = static_cast<double>(distanceCount);
    const int32_t noVote = static_cast<int32_t>(distanceCount);
    int32_t cells[kChunk];
    for (int32_t first = 0; first < width; first += kChunk) {
        const int32_t n = width - first < kChunk ? width - first : kChunk;
        CellsOfChunk(profile + first, first, n, line, limit, noVote, cells);
        int32_t i = 0;
        for (; n - i >= 4; i += 4) {
            ++counts[static_cast<std::size_t>(cells[i])];
            ++counts[lane + static_cast<std::size_t>(cells[i + 1])];
            ++counts[2 * lane + static_cast<std::size_t>(cells[i + 2])];
            ++counts[3 * lane + static_cast<std::size_t>(cells[i + 3])];
        }
        for (; i < n; ++i) ++counts[static_cast<std::size_t>(cells[i])];
    }
}

// Folds the copies into the first and returns its largest count; *distance
// receives the smallest distance holding it (0 when every count is 0).
int32_t PeakOfAngle(int32_t* counts, std::size_t lane, int64_t distanceCount, int64_t* distance) {
    const std::size_t cells = static_cast<std::size_t>(distanceCount);
    int32_t peak = 0;
    for (std::size_t d = 0; d < cells; ++d) {
        int32_t total = counts[d];
        for (std::size_t copy = 1; copy < kLanes; ++copy) total += counts[copy * lane + d];
        counts[d] = total;
        peak = total > peak ? total : peak;
    }
    *distance = 0;
    if (peak == 0) return 0;
    std::size_t d = 0;
    while (counts[d] != peak) ++d;
    *distance = static_cast<int64_t>(d);
    return peak;
}

}  // namespace

void TopEdgeProfile(GreyView picture, int32_t* profile) {
    for (int32_t x = 0; x < picture.width; ++x) {
        profile[x] = -1;
        for (int32_t y = 0; y < picture.height; ++y) {
            if (IsDarkRunDown(picture, x, y)) {
                profile[x] = y;
                break;
            }
        }
    }
}

int32_t EstimateSkew(const int32_t* profile, int32_t width, int32_t height, double* angle,
                     int32_t* angleIndex) {
    const int64_t distanceCount = DistanceCount(width, height);

    // The vote runs one angle at a time into one histogram over the
    // distances: a cell's count depends on its own angle's votes alone, so
    // the winner over all (distance, angle) cells is the winner over the
    // angles' own peaks, and the storage is a few distance columns rather
    // than distanceCount x 3600 counters of which only 600 angles are ever
    // voted. The histogram is kept kLanes times over, point i counting in
    // copy i % kLanes, so that neighbouring points, which mostly fall into
    // the same cell, do not wait for each other's increments; one more
    // cell per copy takes the points that cast no vote.
    const std::size_t lane = static_cast<std::size_t>(distanceCount) + 1;
    if (lane > std::numeric_limits<std::size_t>::max() / kLanes) return -1;
    ScratchArray<int32_t> histogram(lane * kLanes);
    if (!histogram) return -1;
    int32_t* counts = histogram.get();

    // A picture too small for a single distance cell (1 x 1) has nothing to
    // vote into: it reads as the empty vote, 0 votes at 0.0 degrees.
    if (distanceCount == 0) {
        *angle = 0.0;
        if (angleIndex != nullptr) *angleIndex = 0;
        return 0;
    }

    // Among equal peaks the smallest distance wins, then the smallest angle
    // index: as in a scan of every cell with the distance outer, the angle
    // inner and only a strictly greater count replacing. Cell (0, 0) is
    // never voted, so an empty vote keeps 0 votes at angle index 0.
    int32_t best = 0;
    int64_t bestDistance = 0;
    int32_t bestAngleIndex = 0;
    for (int32_t j = kFirstVotedAngle; j <= kLastVotedAngle; ++j) {
        std::memset(counts, 0, lane * kLanes * sizeof(int32_t));
        VoteOneAngle(profile, width, VoteAngle(j), distanceCount, counts, lane);
        int64_t peakDistance = 0;
        const int32_t peak = PeakOfAngle(counts, lane, distanceCount, &peakDistance);
        if (peak > best || (peak == best && peak > 0 && peakDistance < bestDistance)) {
            best = peak;
            bestDistance = peakDistance;
            bestAngleIndex = j;
        }
    }

    *angle = bestAngleIndex * kTenthDegreeToRadian * kRadianToDegree;
    if (angleIndex != nullptr) *angleIndex = bestAngleIndex;
    return best;
}

}  // namespace bz
