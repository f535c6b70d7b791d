// The interpolated span of a turned row, sampled one pixel at a time or
// four at a time with SSE2 or AVX2.
#include "geometry/rotation_span.h"

#include <cstddef>
#include <cstring>

#include "core/processor.h"
#include "core/truncate_pairs.h"
#include "geometry/rotation_span_avx2.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_TURN_SSE2 1
#endif

namespace bz {

namespace {

#ifdef BZDECODE_TURN_AVX2
// Pictures whose every pixel offset fits 32 bits, as the AVX2 kernel
// forms them.
constexpr std::size_t kLargestOffsetPicture = 2147483647;
#endif

#ifdef BZDECODE_TURN_SSE2
// Interpolates from column x on, four pixels a step, as two pairs of
// doubles, while four remain before hi; returns the first column left.
// Every lane computes what SourceX, SourceY and Interpolate compute,
// operation for operation.
int32_t InterpolateBySse2(const TurnFrame& frame, double rowSin, double rowCos, int32_t x,
                          int32_t hi, uint8_t* out) {
    const GreyView& source = frame.source;
    const std::size_t stride = static_cast<std::size_t>(source.width);
    const __m128d cosine = _mm_set1_pd(frame.cosine);
    const __m128d sine = _mm_set1_pd(frame.sine);
    const __m128d centreX = _mm_set1_pd(frame.centreX);
    const __m128d centreY = _mm_set1_pd(frame.centreY);
    const __m128d rowSins = _mm_set1_pd(rowSin);
    const __m128d rowCoss = _mm_set1_pd(rowCos);
    const __m128d two = _mm_set1_pd(2.0);
    // Whole numbers below 2^31: adding 2.0 keeps them exact.
    __m128d columns = _mm_set_pd(static_cast<double>(x) + 1.0, static_cast<double>(x));
    for (; hi - x >= 4; x += 4) {
        const __m128d columnsA = columns;
        const __m128d columnsB = _mm_add_pd(columns, two);
        columns = _mm_add_pd(columnsB, two);
        const __m128d offsetA = _mm_sub_pd(columnsA, centreX);
        const __m128d offsetB = _mm_sub_pd(columnsB, centreX);
        const __m128d sxA = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(offsetA, cosine), rowSins), centreX);
        const __m128d sxB = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(offsetB, cosine), rowSins), centreX);
        const __m128d syA = _mm_add_pd(_mm_add_pd(_mm_mul_pd(offsetA, sine), rowCoss), centreY);
        const __m128d syB = _mm_add_pd(_mm_add_pd(_mm_mul_pd(offsetB, sine), rowCoss), centreY);
        const __m128i ixA = TruncatePair(sxA);
        const __m128i ixB = TruncatePair(sxB);
        const __m128i iyA = TruncatePair(syA);
        const __m128i iyB = TruncatePair(syB);
        const __m128d fxA = _mm_sub_pd(sxA, _mm_cvtepi32_pd(ixA));
        const __m128d fxB = _mm_sub_pd(sxB, _mm_cvtepi32_pd(ixB));
        const __m128d fyA = _mm_sub_pd(syA, _mm_cvtepi32_pd(iyA));
        const __m128d fyB = _mm_sub_pd(syB, _mm_cvtepi32_pd(iyB));

        alignas(16) int32_t ix[4];
        alignas(16) int32_t iy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_unpacklo_epi64(ixA, ixB));
        _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_unpacklo_epi64(iyA, iyB));
        alignas(16) int32_t p00[4];
        alignas(16) int32_t p10[4];
        alignas(16) int32_t p01[4];
        alignas(16) int32_t p11[4];
        for (int lane = 0; lane < 4; ++lane) {
            const uint8_t* p = source.data + static_cast<std::size_t>(iy[lane]) * stride +
                               static_cast<std::size_t>(ix[lane]);
            p00[lane] = p[0];
            p10[lane] = p[1];
            p01[lane] = p[stride];
            p11[lane] = p[stride + 1];
        }
        const __m128i q00 = _mm_load_si128(reinterpret_cast<const __m128i*>(p00));
        const __m128i q10 = _mm_load_si128(reinterpret_cast<const __m128i*>(p10));
        const __m128i q01 = _mm_load_si128(reinterpret_cast<const __m128i*>(p01));
        const __m128i q11 = _mm_load_si128(reinterpret_cast<const __m128i*>(p11));
        const __m128i across = _mm_sub_epi32(q10, q00);
        const __m128i down = _mm_sub_epi32(q01, q00);
        const __m128i twist = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(q00, q10), q01), q11);

        // Lanes 0 and 1 are pair A, lanes 2 and 3 pair B.
        const auto high = [](__m128i v) { return _mm_srli_si128(v, 8); };
        const __m128d vA = _mm_add_pd(
            _mm_add_pd(_mm_add_pd(_mm_cvtepi32_pd(q00), _mm_mul_pd(fxA, _mm_cvtepi32_pd(across))),
                       _mm_mul_pd(fyA, _mm_cvtepi32_pd(down))),
            _mm_mul_pd(_mm_mul_pd(fxA, fyA), _mm_cvtepi32_pd(twist)));
        const __m128d vB = _mm_add_pd(
            _mm_add_pd(_mm_add_pd(_mm_cvtepi32_pd(high(q00)),
                                  _mm_mul_pd(fxB, _mm_cvtepi32_pd(high(across)))),
                       _mm_mul_pd(fyB, _mm_cvtepi32_pd(high(down)))),
            _mm_mul_pd(_mm_mul_pd(fxB, fyB), _mm_cvtepi32_pd(high(twist))));
        // Truncated to 0 ... 255, so the saturating packs change nothing.
        const __m128i values = _mm_unpacklo_epi64(TruncatePair(vA), TruncatePair(vB));
        const __m128i words = _mm_packs_epi32(values, values);
        const __m128i bytes = _mm_packus_epi16(words, words);
        const int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + x, &four, 4);
    }
    return x;
}
#endif

}  // namespace

void InterpolateSpan(const TurnFrame& frame, double rowSin, double rowCos, int32_t lo,
                     int32_t hi, VectorKernel kernel, uint8_t* out) {
    int32_t x = lo;
#ifdef BZDECODE_TURN_AVX2
    if (kernel == VectorKernel::Avx2 && frame.source.size() <= kLargestOffsetPicture)
        x = InterpolateByAvx2(frame, rowSin, rowCos, x, hi, out);
#endif
#ifdef BZDECODE_TURN_SSE2
    if (kernel != VectorKernel::Scalar) x = InterpolateBySse2(frame, rowSin, rowCos, x, hi, out);
#endif
    (void)kernel;  // a build without vectors has only the scalar form
    for (; x < hi; ++x)
        out[x] = Interpolate(frame.source, SourceX(frame, x, rowSin), SourceY(frame, x, rowCos));
}

void FillColumnTerms(const TurnFrame& frame, double* columnCos, double* columnSin) {
    for (int32_t x = 0; x < frame.source.width; ++x) {
        columnCos[x] = (x - frame.centreX) * frame.cosine;
        columnSin[x] = (x - frame.centreX) * frame.sine;
    }
}

}  // namespace bz
