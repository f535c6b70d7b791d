// The two inner loops of a guard pattern scan line: gathering a line's
// samples from a binary view of bytes, and finding where their colour
// changes. A scan samples about one pixel in two of every picture (more on
// the finer scans) and a picture without a symbol ends after nothing but
// such lines, so these loops set the cost of reading nothing. Both give
// exactly what the plain per-sample loops give.
#ifndef BZDECODE_READER_LINE_SAMPLES_H
#define BZDECODE_READER_LINE_SAMPLES_H

#include <cstdint>

#include "core/processor.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_WIDE_RUN_SSE2 1
#endif

namespace bz {
namespace engine {

// The index of mask's lowest set bit; mask is not 0.
inline int LowestSetBit(uint32_t mask) {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long at = 0;
    _BitScanForward(&at, mask);
    return static_cast<int>(at);
#else
    return __builtin_ctz(mask);
#endif
}

// out[j] = bar[((fy + j * fdy) >> 16) * width + ((fx + j * fdx) >> 16)]
// for j in [0, length): the samples of a line in 16.16 fixed point across
// a view `width` bytes wide and `height` rows high. The caller has clipped
// the line: every sample's x lies in [0, width) and y in [0, height).
void GatherLineSamples(const uint8_t* bar, int64_t width, int64_t height, int64_t fx, int64_t fy, int64_t fdx,
                       int64_t fdy, int32_t length, uint8_t* out);

// GatherLineSamples with the given kernel's loops (one the processor can
// run: CanRun): the same samples whichever, for the tests to compare.
// Avx2 takes the SSE2 loop: a gather of eight words ran 8 % slower than
// it on the machine measured, for all its fewer instructions.
void GatherLineSamplesWith(VectorKernel kernel, const uint8_t* bar, int64_t width, int64_t height, int64_t fx,
                           int64_t fy, int64_t fdx, int64_t fdy, int32_t length, uint8_t* out);

// Writes first + j for every j in [1, length) where sample[j] differs from
// sample[j - 1], in increasing order, to change[0], change[1], ...; returns
// how many. change has room for length - 1 values.
int32_t FindSampleChanges(const uint8_t* sample, int32_t length, int32_t first, int32_t* change);

// The first k in [k, runs) whose run, change[k] ... change[k + 1] - 1, is
// at least `shortest` samples long, or runs where none is: change holds
// runs + 1 increasing positions. Most runs of a line are a module or two
// wide and no pattern is keyed on them: four of them are passed over at a
// time. In line, as it runs between every two runs the scan looks at.
inline int32_t NextWideRun(const int32_t* change, int32_t k, int32_t runs, int32_t shortest) {
#if defined(BZDECODE_WIDE_RUN_SSE2)
    const __m128i below = _mm_set1_epi32(shortest - 1);
    for (; k + 4 <= runs; k += 4) {
        const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(change + k));
        const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(change + k + 1));
        const int wide = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(_mm_sub_epi32(to, from), below)));
        if (wide != 0) return k + LowestSetBit(static_cast<uint32_t>(wide));
    }
#endif
    for (; k < runs; ++k)
        if (change[k + 1] - change[k] >= shortest) return k;
    return runs;
}

}  // namespace engine
}  // namespace bz

#endif
