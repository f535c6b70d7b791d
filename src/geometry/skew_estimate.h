#ifndef BZDECODE_GEOMETRY_SKEW_ESTIMATE_H
#define BZDECODE_GEOMETRY_SKEW_ESTIMATE_H

#include <cstdint>

namespace bz {

constexpr double kTenthDegreeToRadian = 0.001745329251993889;
constexpr double kDegreeToRadian = 0.01745329251993889;
constexpr double kRadianToDegree = 57.29577951309679;

// profile[x] = row where the first dark run of column x begins, or -1.
// Always 1.
int32_t TopEdgeProfile(const uint8_t* image, int32_t width, int32_t height, int32_t* profile);

// Hough vote over 60.0 ... 119.9 degrees; writes the winning angle in
// degrees and returns its vote count, or -1 (angle untouched) when the
// accumulator cannot be allocated.
int32_t EstimateSkew(const int32_t* profile, int32_t width, int32_t height, double* angle);

}  // namespace bz

#endif
