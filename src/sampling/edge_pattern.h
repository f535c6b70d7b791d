// The pattern number of one codeword's edge profile.
#ifndef BZDECODE_SAMPLING_EDGE_PATTERN_H
#define BZDECODE_SAMPLING_EDGE_PATTERN_H

#include <cstdint>

#include "sampling/symbol_layout.h"

namespace bz {

constexpr int32_t kEdgeProfileCapacity = 1000;
constexpr int32_t kEdgeListCapacity = 100;

// Pattern number of one codeword's edge profile (length samples, any
// values); 0 when nine edges are not found. The threshold descent zeroes
// both neighbours of every edge it finds, and the profile is left so,
// exactly as the descent run pass by pass leaves it (no caller reads it
// after; tests compare it). The sums are 64-bit, since tall rows of a tall
// picture can sum to more than 32 bits hold. Allocates nothing.
int32_t PatternFromEdgeProfile(int64_t* profile, int32_t length, const SymbolLayout* layout);

// The number PatternFromEdgeProfile gives for the same samples, from 32-bit
// sums, which are left as they are. A window longer than
// kEdgeProfileCapacity is read as its first kEdgeProfileCapacity samples,
// as MeasurePatterns cuts every window. Allocates nothing.
int32_t PatternFromSums(const uint32_t* sums, int32_t length, const SymbolLayout* layout);

}  // namespace bz

#endif
