// The interpolated span of a turned row, sampled one pixel at a time or
// four at a time with SSE2 or AVX2.
#include "geometry/rotation_span.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_TURN_SSE2 1
#endif
// AVX2 only as a path chosen at run time, compiled for that one function.
#if defined(BZDECODE_TURN_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define BZDECODE_TURN_AVX2 1
#endif

namespace bz {

namespace {

// Pictures whose every pixel offset fits 32 bits, as the AVX2 kernel
// forms them.
constexpr std::size_t kLargestOffsetPicture = 2147483647;
// How far below the pixels it reads the AVX2 kernel asks for the source.
constexpr std::size_t kPrefetchRows = 4;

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
        const __m128i ixA = _mm_cvttpd_epi32(sxA);
        const __m128i ixB = _mm_cvttpd_epi32(sxB);
        const __m128i iyA = _mm_cvttpd_epi32(syA);
        const __m128i iyB = _mm_cvttpd_epi32(syB);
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
        const __m128i values = _mm_unpacklo_epi64(_mm_cvttpd_epi32(vA), _mm_cvttpd_epi32(vB));
        const __m128i words = _mm_packs_epi32(values, values);
        const __m128i bytes = _mm_packus_epi16(words, words);
        const int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + x, &four, 4);
    }
    return x;
}
#endif

#ifdef BZDECODE_TURN_AVX2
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

// As InterpolateBySse2, four doubles a step. The terms in x come from the
// frame's column tables where it has them (kTabled), else are formed here.
// The integer parts are taken as doubles by rounding toward zero (the
// same values as converting the truncated integers back, 0 <= sx, sy <
// 2^31) and combined into the pixel offset in doubles (whole numbers below
// 2^31: exact; the picture's size is below 2^31, for 32-bit offsets), so
// that one conversion per step yields the offsets; FetchQuads reads the
// pixels there.
template <bool kTabled>
__attribute__((target("avx2"))) int32_t InterpolateByAvx2(const TurnFrame& frame,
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
#endif

}  // namespace

void InterpolateSpan(const TurnFrame& frame, double rowSin, double rowCos, int32_t lo,
                     int32_t hi, SpanKernel kernel, uint8_t* out) {
    int32_t x = lo;
#ifdef BZDECODE_TURN_AVX2
    if (kernel == SpanKernel::Avx2 && frame.source.size() <= kLargestOffsetPicture)
        x = frame.columnCos != nullptr && frame.columnSin != nullptr
                ? InterpolateByAvx2<true>(frame, rowSin, rowCos, x, hi, out)
                : InterpolateByAvx2<false>(frame, rowSin, rowCos, x, hi, out);
#endif
#ifdef BZDECODE_TURN_SSE2
    if (kernel != SpanKernel::Scalar) x = InterpolateBySse2(frame, rowSin, rowCos, x, hi, out);
#endif
    for (; x < hi; ++x)
        out[x] = Interpolate(frame.source, SourceX(frame, x, rowSin), SourceY(frame, x, rowCos));
}

void FillColumnTerms(const TurnFrame& frame, double* columnCos, double* columnSin) {
    for (int32_t x = 0; x < frame.source.width; ++x) {
        columnCos[x] = (x - frame.centreX) * frame.cosine;
        columnSin[x] = (x - frame.centreX) * frame.sine;
    }
}

bool CanRun(SpanKernel kernel) {
    switch (kernel) {
        case SpanKernel::Scalar:
            return true;
        case SpanKernel::Sse2:
#ifdef BZDECODE_TURN_SSE2
            return true;
#else
            return false;
#endif
        case SpanKernel::Avx2:
#ifdef BZDECODE_TURN_AVX2
            // Idempotent; needed where this runs before the runtime's own
            // constructors have filled in the processor's features.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") != 0;
#else
            return false;
#endif
    }
    return false;
}

SpanKernel FastestSpanKernel() {
    if (CanRun(SpanKernel::Avx2)) return SpanKernel::Avx2;
    if (CanRun(SpanKernel::Sse2)) return SpanKernel::Sse2;
    return SpanKernel::Scalar;
}

}  // namespace bz
