// Top-edge profile and a Hough vote over line angles 60.0 to 119.9 degrees
// (tenths of a degree) for the straight line through most of its points.
#include "geometry/skew_estimate.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/memory.h"
#include "geometry/dark_run_scans.h"

namespace bz {

namespace {

constexpr int32_t kAngleCount = 3600;  // tenths of a degree in a full turn

// Half the picture's diagonal, truncated. The sum of squares is formed in
// 64 bits so that large sizes do not overflow.
int64_t DistanceCount(int32_t width, int32_t height) {
    const int64_t w = width;
    const int64_t h = height;
    const int64_t sumOfSquares = w * w + h * h;
    return static_cast<int64_t>(std::sqrt(static_cast<double>(sumOfSquares)) * 0.5);
}

}  // namespace

void TopEdgeProfile(GreyView picture, int32_t* profile) {
    FirstRunsDownPerColumn(picture, profile);
}

int32_t EstimateSkew(const int32_t* profile, int32_t width, int32_t height, double* angle,
                     int32_t* angleIndex) {
    const int64_t distanceCount = DistanceCount(width, height);

    // One counter per (distance, angle index) cell, cell (d, j) at d * 3600 + j.
    if (static_cast<uint64_t>(distanceCount) >
        std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(kAngleCount))
        return -1;
    const std::size_t cellCount = static_cast<std::size_t>(distanceCount) * kAngleCount;
    ScratchArray<int32_t> votes(cellCount);
    if (!votes) return -1;
    int32_t* cells = votes.get();
    std::memset(cells, 0, cellCount * sizeof(int32_t));

    // A picture too small for a single distance cell (1 x 1) has nothing to
    // vote into: it reads as the empty vote, 0 votes at 0.0 degrees.
    if (distanceCount == 0) {
        *angle = 0.0;
        if (angleIndex != nullptr) *angleIndex = 0;
        return 0;
    }

    for (int32_t x = 0; x < width; ++x) {
        const int32_t y = profile[x];
        if (y < 0) continue;
        for (int32_t j = kFirstVotedAngle; j <= kLastVotedAngle; ++j) {
            // Rounds half up for non-negative sums; truncation toward zero.
            const SineCosine& line = VoteAngle(j);
            const double sum = y * line.sine + x * line.cosine + 0.5;
            const int64_t d = static_cast<int64_t>(sum);
            if (d >= 0 && d < distanceCount)
                ++cells[static_cast<std::size_t>(d) * kAngleCount + static_cast<std::size_t>(j)];
        }
    }

    // Distance outer, angle inner, strictly greater replaces: among equal
    // peaks the smallest distance wins, then the smallest angle index.
    int32_t best = cells[0];
    int32_t bestAngleIndex = 0;
    for (int64_t d = 0; d < distanceCount; ++d) {
        const int32_t* row = cells + static_cast<std::size_t>(d) * kAngleCount;
        for (int32_t j = 0; j < kAngleCount; ++j) {
            if (row[j] > best) {
                best = row[j];
                bestAngleIndex = j;
            }
        }
    }

    *angle = bestAngleIndex * kTenthDegreeToRadian * kRadianToDegree;
    if (angleIndex != nullptr) *angleIndex = bestAngleIndex;
    return best;
}

}  // namespace bz
