#include "reader/line_samples.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_LINE_SAMPLES_SSE2 1
#endif

namespace bz {
namespace engine {
namespace {

// Views up to this many pixels across and high have every sample's x and
// y, and the view's width, in a signed 16-bit number: one multiply-add of
// 16-bit pairs then gives four samples' offsets y * width + x at once.
constexpr int64_t kPairedSide = 32767;

}  // namespace

void GatherLineSamplesWith(VectorKernel kernel, const uint8_t* bar, int64_t width, int64_t height, int64_t fx,
                           int64_t fy, int64_t fdx, int64_t fdy, int32_t length, uint8_t* out) {
    int32_t j = 0;
    const std::size_t stride = static_cast<std::size_t>(width);
    if (fdx == 0 && fdy == (int64_t{1} << 16)) {
        // Down a column, a row a sample; eight rows read before any is
        // written, as out could alias them for all the compiler knows.
        const uint8_t* p = bar + static_cast<std::size_t>(fy >> 16) * stride + static_cast<std::size_t>(fx >> 16);
        for (; j + 8 <= length; j += 8, p += 8 * stride) {
            const uint8_t b0 = p[0], b1 = p[stride], b2 = p[2 * stride], b3 = p[3 * stride];
            const uint8_t b4 = p[4 * stride], b5 = p[5 * stride], b6 = p[6 * stride], b7 = p[7 * stride];
            out[j] = b0;
            out[j + 1] = b1;
            out[j + 2] = b2;
            out[j + 3] = b3;
            out[j + 4] = b4;
            out[j + 5] = b5;
            out[j + 6] = b6;
            out[j + 7] = b7;
        }
        for (; j < length; ++j, p += stride) out[j] = *p;
        return;
    }
    const bool paired = width <= kPairedSide && height <= kPairedSide;
#if defined(BZDECODE_LINE_SAMPLES_SSE2)
    if (kernel != VectorKernel::Scalar && paired && length >= 4) {
        // Each lane holds a sample's x (or y) in 16.16 fixed point, below
        // 2^31 within the view: its top 16 bits are the pixel's column (row).
        const int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
        const int32_t sx = static_cast<int32_t>(fdx), sy = static_cast<int32_t>(fdy);
        __m128i x = _mm_setr_epi32(x0, x0 + sx, x0 + 2 * sx, x0 + 3 * sx);
        __m128i y = _mm_setr_epi32(y0, y0 + sy, y0 + 2 * sy, y0 + 3 * sy);
        const __m128i stepX = _mm_set1_epi32(4 * sx), stepY = _mm_set1_epi32(4 * sy);
        const __m128i rowBits = _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
        // Low half of a lane multiplies the column by 1, the high half the row by the width.
        const __m128i weights = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(width) << 16) | 1u));
        alignas(16) int32_t at[4];
        for (; j + 4 <= length; j += 4) {
            const __m128i pairs = _mm_or_si128(_mm_srli_epi32(x, 16), _mm_and_si128(y, rowBits));
            _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(pairs, weights));
            // Every offset and sample read before anything is written: a
            // byte written could alias them, so the compiler would read them
            // again after each.
            const uint32_t a0 = static_cast<uint32_t>(at[0]), a1 = static_cast<uint32_t>(at[1]),
                           a2 = static_cast<uint32_t>(at[2]), a3 = static_cast<uint32_t>(at[3]);
            const uint8_t b0 = bar[a0], b1 = bar[a1], b2 = bar[a2], b3 = bar[a3];
            out[j] = b0;
            out[j + 1] = b1;
            out[j + 2] = b2;
            out[j + 3] = b3;
            x = _mm_add_epi32(x, stepX);
            y = _mm_add_epi32(y, stepY);
        }
    }
#endif
    (void)kernel;
    (void)paired;
    (void)height;
    int64_t px = fx + fdx * j, py = fy + fdy * j;
    for (; j < length; ++j) {
        out[j] = bar[static_cast<std::size_t>(py >> 16) * stride + static_cast<std::size_t>(px >> 16)];
        px += fdx;
        py += fdy;
    }
}

void GatherLineSamples(const uint8_t* bar, int64_t width, int64_t height, int64_t fx, int64_t fy, int64_t fdx,
                       int64_t fdy, int32_t length, uint8_t* out) {
    GatherLineSamplesWith(FastestKernel(), bar, width, height, fx, fy, fdx, fdy, length, out);
}

int32_t FindSampleChanges(const uint8_t* sample, int32_t length, int32_t first, int32_t* change) {
    int32_t n = 0;
    int32_t j = 1;
#if defined(BZDECODE_LINE_SAMPLES_SSE2)
    // Sixteen samples against their predecessors at a time; the changes are
    // the clear bits of the equality mask, taken lowest first.
    for (; j + 16 <= length; j += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + j));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + j - 1));
        uint32_t differ = ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) & 0xFFFFu;
        while (differ != 0) {
            change[n++] = first + j + LowestSetBit(differ);
            differ &= differ - 1;
        }
    }
#endif
    // Eight at a time where they all equal their predecessors (paper, the
    // inside of a wide bar): compared as two words, one a sample behind.
    for (; j + 8 <= length; j += 8) {
        uint64_t here, before;
        std::memcpy(&here, sample + j, sizeof here);
        std::memcpy(&before, sample + j - 1, sizeof before);
        if (here == before) continue;
        // Without a branch per sample: change[n] is written before
        // whether it counts is known (n is below j, so within room).
        for (int32_t k = j; k < j + 8; ++k) {
            change[n] = first + k;
            n += sample[k] != sample[k - 1];
        }
    }
    for (; j < length; ++j) {
        change[n] = first + j;
        n += sample[j] != sample[j - 1];
    }
    return n;
}

}  // namespace engine
}  // namespace bz
