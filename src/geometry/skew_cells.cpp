// The skew vote's cells, four points a step in vectors where the processor
// has them.
#include "geometry/skew_cells.h"

#include "core/processor.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_SKEW_SSE2 1
#endif
// Where the compiler can build a function for AVX2 alone, chosen at run time.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define BZDECODE_SKEW_AVX2 1
#endif

namespace bz {

namespace {

// Cell of point (x, y) at one line angle, or noVote: d = trunc(y sin +
// x cos + 0.5) counts when 0 <= d < distanceCount, which holds exactly when
// -1 < sum < distanceCount.
inline int32_t CellOf(int32_t x, int32_t y, const SineCosine& line, double limit,
                      int32_t noVote) {
    // Rounds half up for non-negative sums; truncation toward zero.
    const double sum = y * line.sine + x * line.cosine + 0.5;
    return sum > -1.0 && sum < limit ? static_cast<int32_t>(sum) : noVote;
}

#ifdef BZDECODE_SKEW_SSE2
// Four truncated sums d to cells: d where 0 <= d < noVote (cellCount holds
// noVote in each lane), else noVote.
inline void StoreCells(__m128i d, __m128i cellCount, int32_t* cells) {
    const __m128i votes =
        _mm_and_si128(_mm_cmpgt_epi32(d, _mm_set1_epi32(-1)), _mm_cmplt_epi32(d, cellCount));
    const __m128i cell = _mm_or_si128(_mm_and_si128(votes, d), _mm_andnot_si128(votes, cellCount));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), cell);
}

// Points i, i + 1, ... four a step while four remain, each lane computing
// what CellOf computes; returns the first point left. A sum beyond the
// 32-bit range converts to INT32_MIN, which, like the exact truncation of
// any other sum at or below -1 or at or above the limit, falls outside
// 0 ... noVote - 1.
int32_t CellsBySse2(const int32_t* xs, const int32_t* ys, int32_t i, int32_t n,
                    const SineCosine& line, int32_t noVote, int32_t* cells) {
    const __m128d sine = _mm_set1_pd(line.sine);
    const __m128d cosine = _mm_set1_pd(line.cosine);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128i cellCount = _mm_set1_epi32(noVote);
    for (; n - i >= 4; i += 4) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i));
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
        const auto high = [](__m128i v) { return _mm_srli_si128(v, 8); };
        const __m128d sumA = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(y), sine),
                                                   _mm_mul_pd(_mm_cvtepi32_pd(x), cosine)),
                                        half);
        const __m128d sumB = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(high(y)), sine),
                                                   _mm_mul_pd(_mm_cvtepi32_pd(high(x)), cosine)),
                                        half);
        StoreCells(_mm_unpacklo_epi64(_mm_cvttpd_epi32(sumA), _mm_cvttpd_epi32(sumB)),
                   cellCount, cells + i);
    }
    return i;
}
#endif

#ifdef BZDECODE_SKEW_AVX2
// As CellsBySse2, four points a vector of doubles:
// every lane the same operations in the same order. Returns how many of the
// n points it did (a multiple of 4).
__attribute__((target("avx2"))) int32_t CellsOfByAvx2(const int32_t* xs, const int32_t* ys,
                                                     int32_t n, const SineCosine& line,
                                                     int32_t noVote, int32_t* cells) {
    const __m256d sine = _mm256_set1_pd(line.sine);
    const __m256d cosine = _mm256_set1_pd(line.cosine);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m128i cellCount = _mm_set1_epi32(noVote);
    int32_t i = 0;
    for (; n - i >= 4; i += 4) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i));
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
        const __m256d sum =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(y), sine),
                                        _mm256_mul_pd(_mm256_cvtepi32_pd(x), cosine)),
                          half);
        StoreCells(_mm256_cvttpd_epi32(sum), cellCount, cells + i);
    }
    return i;
}
#endif

}  // namespace

void CellsOf(VectorKernel kernel, const int32_t* xs, const int32_t* ys, int32_t n,
             const SineCosine& line, double limit, int32_t noVote, int32_t* cells) {
    int32_t i = 0;
#ifdef BZDECODE_SKEW_AVX2
    if (kernel == VectorKernel::Avx2 && CanRun(VectorKernel::Avx2))
        i = CellsOfByAvx2(xs, ys, n, line, noVote, cells);
#endif
#ifdef BZDECODE_SKEW_SSE2
    if (kernel != VectorKernel::Scalar) i = CellsBySse2(xs, ys, i, n, line, noVote, cells);
#endif
    (void)kernel;
    for (; i < n; ++i) cells[i] = CellOf(xs[i], ys[i], line, limit, noVote);
}

}  // namespace bz
