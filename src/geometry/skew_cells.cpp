// The skew vote's cells, four points a step in vectors where the processor
// has them.
#include "geometry/skew_cells.h"

#include "core/processor.h"
#include "core/truncate_pairs.h"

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

// Cell of point (x, y) at one line angle, numbered from range.first, or
// range.none: d = trunc(y sin + x cos + 0.5) is a cell when -1 < sum <
// limit (so 0 <= d < limit), and kept when first <= d <= last.
inline int32_t CellOf(int32_t x, int32_t y, const SineCosine& line, const CellRange& range) {
    // Rounds half up for non-negative sums; truncation toward zero.
    const double sum = y * line.sine + x * line.cosine + 0.5;
    if (!(sum > -1.0 && sum < range.limit)) return range.none;
    const int32_t d = static_cast<int32_t>(sum);
    return d >= range.first && d <= range.last ? d - range.first : range.none;
}

#ifdef BZDECODE_SKEW_SSE2
// The range's constants, one per lane.
struct CellLanes {
    __m128i beforeFirst;  // first - 1
    __m128i afterLast;    // last + 1
    __m128i first;
    __m128i none;
};

inline CellLanes LanesOf(const CellRange& range) {
    return CellLanes{_mm_set1_epi32(range.first - 1), _mm_set1_epi32(range.last + 1),
                     _mm_set1_epi32(range.first), _mm_set1_epi32(range.none)};
}

// Four truncated sums d to cells: d - first where first <= d <= last, else
// none. Every d of a sum at or beyond the limit is beyond last, and every
// d of a sum at or below -1 below first (first is 0 or more), so the two
// comparisons alone decide what CellOf decides.
inline void StoreCells(__m128i d, const CellLanes& lanes, int32_t* cells) {
    const __m128i votes = _mm_and_si128(_mm_cmpgt_epi32(d, lanes.beforeFirst),
                                        _mm_cmplt_epi32(d, lanes.afterLast));
    const __m128i kept = _mm_sub_epi32(d, lanes.first);
    const __m128i cell =
        _mm_or_si128(_mm_and_si128(votes, kept), _mm_andnot_si128(votes, lanes.none));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), cell);
}

// Points i, i + 1, ... four a step while four remain, each lane computing
// what CellOf computes; returns the first point left. A sum beyond the
// 32-bit range converts to INT32_MIN, which, like the exact truncation of
// any other sum at or below -1 or at or above the limit, falls outside
// first ... last.
int32_t CellsBySse2(const int32_t* xs, const int32_t* ys, int32_t i, int32_t n,
                    const SineCosine& line, const CellRange& range, int32_t* cells) {
    const __m128d sine = _mm_set1_pd(line.sine);
    const __m128d cosine = _mm_set1_pd(line.cosine);
    const __m128d half = _mm_set1_pd(0.5);
    const CellLanes lanes = LanesOf(range);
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
        StoreCells(_mm_unpacklo_epi64(TruncatePair(sumA), TruncatePair(sumB)), lanes,
                   cells + i);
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
                                                     const CellRange& range, int32_t* cells) {
    const __m256d sine = _mm256_set1_pd(line.sine);
    const __m256d cosine = _mm256_set1_pd(line.cosine);
    const __m256d half = _mm256_set1_pd(0.5);
    const CellLanes lanes = LanesOf(range);
    int32_t i = 0;
    for (; n - i >= 4; i += 4) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i));
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
        const __m256d sum =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(y), sine),
                                        _mm256_mul_pd(_mm256_cvtepi32_pd(x), cosine)),
                          half);
        StoreCells(_mm256_cvttpd_epi32(sum), lanes, cells + i);
    }
    return i;
}
#endif

}  // namespace

void CellsOf(VectorKernel kernel, const int32_t* xs, const int32_t* ys, int32_t n,
             const SineCosine& line, const CellRange& range, int32_t* cells) {
    int32_t i = 0;
#ifdef BZDECODE_SKEW_AVX2
    if (kernel == VectorKernel::Avx2 && CanRun(VectorKernel::Avx2))
        i = CellsOfByAvx2(xs, ys, n, line, range, cells);
#endif
#ifdef BZDECODE_SKEW_SSE2
    if (kernel != VectorKernel::Scalar) i = CellsBySse2(xs, ys, i, n, line, range, cells);
#endif
    (void)kernel;
    for (; i < n; ++i) cells[i] = CellOf(xs[i], ys[i], line, range);
}

}  // namespace bz
