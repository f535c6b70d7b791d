// The AVX2 sampler of a turned row's span: four pixels a step, the source
// pixels read with plain loads, the terms in x from the frame's tables
// where it has them.
#include "geometry/rotation_span_avx2.h"

#ifdef BZDECODE_TURN_AVX2

#include <immintrin.h>

#include <cstddef>
#include <cstring>

namespace bz {

namespace {

// How far below the pixels it reads the kernel asks for the source.
constexpr std::size_t kPrefetchRows = 4;

// The four source pixels at each of four offsets, as one 32-bit word an
// offset: bytes p00, p10, p01, p11 from the low end. Plain loads, moved
// between vector and general registers in 64-bit halves where there are
// such registers: cheaper here than gathers. The upper pair is read as 16
// bits at the pixel's own offset, the lower pair as the last two bytes of
// the 32 bits two bytes before the pixel below, so that no load reaches
// past the picture (the pixel below and its right neighbour are in it).
__attribute__((target("avx2"), always_inline)) inline uint32_t FetchQuad(const uint8_t* pixels,
                                                                         std::size_t stride,
                                                                         uint32_t at) {
    uint16_t upper;
    uint32_t lower;
    std::memcpy(&upper, pixels + at, sizeof upper);
    std::memcpy(&lower, pixels + at + stride - 2, sizeof lower);
    return upper | (lower & 0xFFFF0000u);
}

// Asks for the source a few rows below offset at, which the next rows of
// a gentle turn will read soon after this one: along a row the source
// position climbs or falls a row every few pixels, so the pixels beneath
// are first read a few destination rows later, by when they would have
// left the cache or not yet come in. A hint only, and kept inside the
// picture.
__attribute__((target("avx2"), always_inline)) inline void Prefetch(const uint8_t* pixels,
                                                                    std::size_t size,
                                                                    uint32_t at,
                                                                    std::size_t stride) {
    const std::size_t ahead = at + kPrefetchRows * stride;
    _mm_prefetch(reinterpret_cast<const char*>(pixels + (ahead < size ? ahead : size - 1)),
                 _MM_HINT_T0);
}

// FetchQuad at each of the four offsets at (each one a pixel that
// interpolates), as the four 32-bit words of the result.
__attribute__((target("avx2"), always_inline)) inline __m128i FetchQuads(const uint8_t* pixels,
                                                                         std::size_t size,
                                                                         std::size_t stride,
                                                                         __m128i at) {
#if defined(__x86_64__)
    const uint64_t first = static_cast<uint64_t>(_mm_cvtsi128_si64(at));
    Prefetch(pixels, size, static_cast<uint32_t>(first), stride);
    const uint64_t second = static_cast<uint64_t>(_mm_extract_epi64(at, 1));
    const uint64_t low = FetchQuad(pixels, stride, static_cast<uint32_t>(first)) |
                         static_cast<uint64_t>(FetchQuad(pixels, stride, static_cast<uint32_t>(first >> 32))) << 32;
    const uint64_t high = FetchQuad(pixels, stride, static_cast<uint32_t>(second)) |
                          static_cast<uint64_t>(FetchQuad(pixels, stride, static_cast<uint32_t>(second >> 32))) << 32;
    return _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(low)), static_cast<long long>(high), 1);
#else
    const uint32_t first = static_cast<uint32_t>(_mm_cvtsi128_si32(at));
    Prefetch(pixels, size, first, stride);
    __m128i quads = _mm_cvtsi32_si128(static_cast<int>(FetchQuad(pixels, stride, first)));
    quads = _mm_insert_epi32(quads, static_cast<int>(FetchQuad(pixels, stride, static_cast<uint32_t>(_mm_extract_epi32(at, 1)))), 1);
    quads = _mm_insert_epi32(quads, static_cast<int>(FetchQuad(pixels, stride, static_cast<uint32_t>(_mm_extract_epi32(at, 2)))), 2);
    return _mm_insert_epi32(quads, static_cast<int>(FetchQuad(pixels, stride, static_cast<uint32_t>(_mm_extract_epi32(at, 3)))), 3);
#endif
}

// Four doubles a step, each lane computing what SourceX, SourceY and
// Interpolate compute, operation for operation. The terms in x come from the
// frame's column tables where it has them (kTabled), else are formed here.
// The integer parts are taken as doubles by rounding toward zero (the
// same values as converting the truncated integers back, 0 <= sx, sy <
// 2^31) and combined into the pixel offset in doubles (whole numbers below
// 2^31: exact; the picture's size is below 2^31, for 32-bit offsets), so
// that one conversion per step yields the offsets; FetchQuads reads the
// pixels there.
template <bool kTabled>
__attribute__((target("avx2"))) int32_t InterpolateTurned(const TurnFrame& frame,
                                                          double rowSin, double rowCos,
                                                          int32_t x, int32_t hi, uint8_t* out) {
    const uint8_t* pixels = frame.source.data;
    const std::size_t size = frame.source.size();
    const std::size_t stride = static_cast<std::size_t>(frame.source.width);
    const __m256d cosine = _mm256_set1_pd(frame.cosine);
    const __m256d sine = _mm256_set1_pd(frame.sine);
    const __m256d centreX = _mm256_set1_pd(frame.centreX);
    const __m256d centreY = _mm256_set1_pd(frame.centreY);
    const __m256d rowSins = _mm256_set1_pd(rowSin);
    const __m256d rowCoss = _mm256_set1_pd(rowCos);
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d strides = _mm256_set1_pd(static_cast<double>(frame.source.width));
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    // Each word's low byte, over the word and packed into the low 4 bytes.
    const __m128i spreadLow = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    const __m128i gatherLow = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // Whole numbers below 2^31: adding 4.0 keeps them exact.
    const double first = static_cast<double>(x);
    __m256d columns = _mm256_set_pd(first + 3.0, first + 2.0, first + 1.0, first);
    for (; hi - x >= 4; x += 4) {
        __m256d alongX;  // (x - cx) c
        __m256d alongY;  // (x - cx) s
        if (kTabled) {
            alongX = _mm256_loadu_pd(frame.columnCos + x);
            alongY = _mm256_loadu_pd(frame.columnSin + x);
        } else {
            const __m256d offset = _mm256_sub_pd(columns, centreX);
            columns = _mm256_add_pd(columns, four);
            alongX = _mm256_mul_pd(offset, cosine);
            alongY = _mm256_mul_pd(offset, sine);
        }
        const __m256d sx = _mm256_add_pd(_mm256_sub_pd(alongX, rowSins), centreX);
        const __m256d sy = _mm256_add_pd(_mm256_add_pd(alongY, rowCoss), centreY);
        const __m256d wholeX = _mm256_round_pd(sx, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d wholeY = _mm256_round_pd(sy, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d fx = _mm256_sub_pd(sx, wholeX);
        const __m256d fy = _mm256_sub_pd(sy, wholeY);
        const __m128i at = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(wholeY, strides), wholeX));
        const __m128i quads = FetchQuads(pixels, size, stride, at);
        // Where a pixel's four source pixels are one value p, every
        // difference is 0 and the weighting p + fx 0 + fy 0 + fx fy 0 is p
        // itself (0 <= fx, fy < 1: each product is +0): as on a plain
        // ground, four such pixels are their p00 bytes.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_shuffle_epi8(quads, spreadLow), quads)) == 0xFFFF) {
            const int32_t bytes = _mm_cvtsi128_si32(_mm_shuffle_epi8(quads, gatherLow));
            std::memcpy(out + x, &bytes, 4);
            continue;
        }
        const __m128i q00 = _mm_and_si128(quads, lowByte);
        const __m128i q10 = _mm_and_si128(_mm_srli_epi32(quads, 8), lowByte);
        const __m128i q01 = _mm_and_si128(_mm_srli_epi32(quads, 16), lowByte);
        const __m128i q11 = _mm_srli_epi32(quads, 24);
        const __m128i across = _mm_sub_epi32(q10, q00);
        const __m128i down = _mm_sub_epi32(q01, q00);
        const __m128i twist = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(q00, q10), q01), q11);
        const __m256d v = _mm256_add_pd(
            _mm256_add_pd(
                _mm256_add_pd(_mm256_cvtepi32_pd(q00), _mm256_mul_pd(fx, _mm256_cvtepi32_pd(across))),
                _mm256_mul_pd(fy, _mm256_cvtepi32_pd(down))),
            _mm256_mul_pd(_mm256_mul_pd(fx, fy), _mm256_cvtepi32_pd(twist)));
        // Truncated to 0 ... 255, so the saturating packs change nothing.
        const __m128i values = _mm256_cvttpd_epi32(v);
        const __m128i words = _mm_packs_epi32(values, values);
        const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(out + x, &bytes, 4);
    }
    return x;
}
}  // namespace

int32_t InterpolateByAvx2(const TurnFrame& frame, double rowSin, double rowCos, int32_t x,
                          int32_t hi, uint8_t* out) {
    return frame.columnCos != nullptr && frame.columnSin != nullptr
               ? InterpolateTurned<true>(frame, rowSin, rowCos, x, hi, out)
               : InterpolateTurned<false>(frame, rowSin, rowCos, x, hi, out);
}

}  // namespace bz

#endif
