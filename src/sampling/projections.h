#ifndef BZDECODE_SAMPLING_PROJECTIONS_H
#define BZDECODE_SAMPLING_PROJECTIONS_H

#include <cstdint>
#include <limits>

#include "core/grey_view.h"

namespace bz {

// The two projections the row and column counts are read from, for a
// picture of positive sizes: exact 64-bit sums, made for any range of
// samples, so that a count reads only the samples it looks at; no
// allocation.
//
// Row profile, sample y (0 ... height - 1) = sum over the whole width of
// |I(x, y + 1) - I(x, y - 1)|, with the first and last lines 0: peaks where
// one symbol row gives way to the next. Writes samples [from, to) to
// out[0 ... to - from - 1]; 0 <= from <= to <= height. Every sample is at
// most 255 x width.
template <typename T>
void RowProfileRange(GreyView picture, int64_t from, int64_t to, T* out);

// Column profile, sample x (0 ... width - 1) = sum over all lines of
// I(x - 1, y) - I(x + 1, y), with the first and last columns 0: large where
// many lines turn from light to dark at x. Writes samples [from, to) to
// out[0 ... to - from - 1], reading the columns from - 1 ... to of every
// line; 0 <= from <= to <= width. Every sample lies within 255 x height
// of 0.
template <typename T>
void ColumnProfileRange(GreyView picture, int64_t from, int64_t to, T* out);

// Whether every sample of the row (column) profile fits T (int32_t or
// int64_t): int64_t always, int32_t for pictures up to 8421504 pixels wide
// (high).
template <typename T>
bool RowSamplesFit(GreyView picture) {
    return static_cast<int64_t>(picture.width) * 255 <= std::numeric_limits<T>::max();
}
template <typename T>
bool ColumnSamplesFit(GreyView picture) {
    return static_cast<int64_t>(picture.height) * 255 <= std::numeric_limits<T>::max();
}

// Sum of |a[x] - b[x]| over x in [0, count), for count <= kSadTermLimit
// (so that 255 x count fits 32 bits); written so that the compiler turns it
// into vector code.
constexpr int32_t kSadTermLimit = int32_t{1} << 24;
uint32_t SumOfAbsoluteDifferences(const uint8_t* a, const uint8_t* b, int32_t count);

}  // namespace bz

#endif
