#include "reader/fine_texture.h"

#include <cstddef>
#include <vector>

#include "reader/line_samples.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_FINE_TEXTURE_SSE2 1
#endif

namespace bz {
namespace engine {
namespace {

// Lines every this many pixels: enough of them cross a small symbol.
constexpr int32_t kLineStep = 4;
// Runs this long or shorter are a fine module's.
constexpr int32_t kShortRun = 2;

struct RunCount {
    int64_t runs = 0;
    int64_t shortRuns = 0;
};

// Adds the runs of the `length` samples at s to count: a run ends where
// a sample's being 0 or not differs from the one before it, and at the
// end. Sixteen samples against their predecessors at a time, where the
// processor has SSE2.
void CountRuns(const uint8_t* s, int32_t length, RunCount* count) {
    if (length <= 0) return;
    int32_t start = 0;
    auto end = [&](int32_t i) {
        ++count->runs;
        count->shortRuns += i - start <= kShortRun;
        start = i;
    };
    int32_t i = 1;
#if defined(BZDECODE_FINE_TEXTURE_SSE2)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 1));
        uint32_t differ = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, zero)) ^
                                                _mm_movemask_epi8(_mm_cmpeq_epi8(before, zero)));
        while (differ != 0) {
            end(i + LowestSetBit(differ));
            differ &= differ - 1;
        }
    }
#endif
    for (; i < length; ++i)
        if ((s[i] != 0) != (s[i - 1] != 0)) end(i);
    end(length);
}

double Share(const RunCount& count) {
    return count.runs > 0 ? static_cast<double>(count.shortRuns) / static_cast<double>(count.runs) : 0.0;
}

}  // namespace

double ShortRunShare(const BinaryImage& binary) {
    const std::size_t width = static_cast<std::size_t>(binary.width > 0 ? binary.width : 0);
    const std::size_t height = static_cast<std::size_t>(binary.height > 0 ? binary.height : 0);
    if (width == 0 || height == 0 || binary.bar.size() < width * height) return 0.0;
    RunCount rows, columns;
    for (std::size_t y = 0; y < height; y += kLineStep)
        CountRuns(binary.bar.data() + y * width, binary.width, &rows);
    // A column's samples gathered first, so that its runs are found as a row's.
    std::vector<uint8_t> column(height);
    for (std::size_t x = 0; x < width; x += kLineStep) {
        const uint8_t* p = binary.bar.data() + x;
        for (std::size_t y = 0; y < height; ++y, p += width) column[y] = *p;
        CountRuns(column.data(), binary.height, &columns);
    }
    const double a = Share(rows), b = Share(columns);
    return a > b ? a : b;
}

}  // namespace engine
}  // namespace bz
