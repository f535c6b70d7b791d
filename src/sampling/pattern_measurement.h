#ifndef BZDECODE_SAMPLING_PATTERN_MEASUREMENT_H
#define BZDECODE_SAMPLING_PATTERN_MEASUREMENT_H

#include <cstdint>

#include "core/grey_view.h"
#include "core/status.h"
#include "sampling/symbol_layout.h"

namespace bz {

constexpr int32_t kEdgeProfileCapacity = 1000;
constexpr int32_t kEdgeListCapacity = 100;

// Replaces picture by its horizontal edge image and fills rows x columns
// entries of patternMatrix. Failed (nothing touched) when 17 x moduleWidth
// is 1000 or more, or when the layout has more rows or columns than the
// position arrays or more cells than the matrix hold. Allocates nothing.
Status MeasurePatterns(GreyImage picture, const int32_t* rowPositions,
                       const int32_t* columnPositions, const SymbolLayout* layout,
                       int32_t* patternMatrix);

// destination(x, y) = |source(x, y) - source(x - 1, y)|, column 0 = 0, for
// source.size() bytes; destination may be source's own pixels. Always Ok:
// each pixel is read before it is written over, no allocation.
Status ComputeHorizontalEdges(GreyView source, uint8_t* destination);

// Pattern number of one codeword's edge profile (length samples, any
// values); 0 when nine edges are not found. The threshold descent zeroes
// both neighbours of every edge it finds, and the profile is left so,
// exactly as the descent run pass by pass leaves it (no caller reads it
// after; tests compare it). The sums are 64-bit, since tall rows of a tall
// picture can sum to more than 32 bits hold. Allocates nothing.
int32_t PatternFromEdgeProfile(int64_t* profile, int32_t length, const SymbolLayout* layout);

// The number PatternFromEdgeProfile gives for the same samples (length at
// most kEdgeProfileCapacity), from 32-bit sums, which are left as they are.
// Allocates nothing.
int32_t PatternFromSums(const uint32_t* sums, int32_t length, const SymbolLayout* layout);

}  // namespace bz

#endif
