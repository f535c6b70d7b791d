#ifndef BZDECODE_SAMPLING_PROJECTIONS_H
#define BZDECODE_SAMPLING_PROJECTIONS_H

#include <cstdint>

#include "core/grey_view.h"

namespace bz {

// The two projections the row and column counts are read from, for a
// picture of positive sizes, in one read of it. Exact 64-bit sums; no
// allocation.
//
// rowProfile[y] (picture.height entries) = sum over the whole width of
// |I(x, y + 1) - I(x, y - 1)|, with the first and last lines 0: peaks where
// one symbol row gives way to the next.
//
// columnProfile[x] (picture.width entries) = sum over all lines of
// I(x - 1, y) - I(x + 1, y), with the first and last columns 0: large where
// many lines turn from light to dark at x.
void FillProjections(GreyView picture, int64_t* rowProfile, int64_t* columnProfile);

// Sum of |a[x] - b[x]| over x in [0, count), for count <= kSadTermLimit
// (so that 255 x count fits 32 bits); written so that the compiler turns it
// into vector code.
constexpr int32_t kSadTermLimit = int32_t{1} << 24;
uint32_t SumOfAbsoluteDifferences(const uint8_t* a, const uint8_t* b, int32_t count);

}  // namespace bz

#endif
