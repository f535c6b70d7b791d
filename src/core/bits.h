// Bit positions and counts of masks, one instruction where the compiler
// has one: the vector scans turn their comparisons into such masks.
#ifndef BZDECODE_CORE_BITS_H
#define BZDECODE_CORE_BITS_H

#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>  // _BitScanForward, _BitScanReverse
#endif

namespace bz {

// Index of the lowest set bit of a non-zero mask.
inline int32_t LowestBit(uint64_t mask) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(mask);
#elif defined(_MSC_VER)
    unsigned long index = 0;
    const unsigned long low = static_cast<unsigned long>(mask & 0xFFFFFFFFu);
    if (_BitScanForward(&index, low)) return static_cast<int32_t>(index);
    _BitScanForward(&index, static_cast<unsigned long>(mask >> 32));
    return static_cast<int32_t>(index) + 32;
#else
    int32_t i = 0;
    while (((mask >> i) & 1u) == 0) ++i;
    return i;
#endif
}

// Index of the highest set bit of a non-zero 32-bit mask.
inline int32_t HighestBit(uint32_t mask) {
#if defined(__GNUC__) || defined(__clang__)
    return 31 - __builtin_clz(mask);
#elif defined(_MSC_VER)
    unsigned long index = 0;
    _BitScanReverse(&index, mask);
    return static_cast<int32_t>(index);
#else
    int32_t i = 31;
    while (((mask >> i) & 1u) == 0) --i;
    return i;
#endif
}

// Set bits of a mask, by halves: the baseline instruction set counts no
// bits, and the compiler's builtin then becomes a library call.
inline int32_t BitCount(uint64_t mask) {
    mask -= (mask >> 1) & 0x5555555555555555u;
    mask = (mask & 0x3333333333333333u) + ((mask >> 2) & 0x3333333333333333u);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int32_t>((mask * 0x0101010101010101u) >> 56);
}

}  // namespace bz

#endif
