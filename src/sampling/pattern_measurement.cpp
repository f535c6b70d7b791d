// Reads the bar-space pattern of every codeword off the levelled picture:
// a horizontal edge image, summed over each row's lines into one edge
// profile per codeword, whose nine strongest edges (edge_pattern) give
// eight widths.
#include "core/symbol_facts.h"
#include "sampling/pattern_measurement.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "sampling/truncation.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_EDGES_SSE2 1
#endif

namespace bz {

namespace {

// Sums of byte-sized terms stay in 32 bits for this many terms.
constexpr int64_t kLinesPer32Bits = int64_t{1} << 24;  // 255 x 2^24 < 2^32

// Pixels to spare on either side of a codeword's window: a third of a
// module, by the single-precision value of one third (6.0 gives 2).
int64_t WindowMargin(float moduleWidth) {
    if (static_cast<double>(moduleWidth) < 3.0) return 0;
    return std::max<int64_t>(1, TruncClamped(static_cast<double>(moduleWidth) *
                                             0.3333333432674408));
}

// The grid must fit the position arrays and the matrix; segmentation keeps
// real symbols far inside, so this refuses only layouts made elsewhere.
bool LayoutFitsCapacities(const SymbolLayout& layout) {
    if (layout.rows > kPositionCapacity || layout.columns > kPositionCapacity) return false;
    const int64_t cells =
        static_cast<int64_t>(std::max(layout.rows, 0)) * std::max(layout.columns, 0);
    return cells <= kWorkArrayCapacity;
}

// profile[k] = sum of E(x0 + k, y) over lines [yFrom, yTo), for k in
// [0, length); columns outside the picture add nothing. The lines are added
// in 32-bit partial sums, which cannot overflow and which the compiler
// turns into vector code.
void SumEdgeWindow(const uint8_t* edges, int32_t width, int64_t x0, int32_t length,
                   int64_t yFrom, int64_t yTo, int64_t* profile) {
    std::fill(profile, profile + length, 0);
    const int64_t kFrom = std::max<int64_t>(0, -x0);
    const int64_t kTo = std::min<int64_t>(length, static_cast<int64_t>(width) - x0);
    if (kFrom >= kTo) return;
    const int32_t count = static_cast<int32_t>(kTo - kFrom);
    uint32_t partial[kEdgeProfileCapacity];
    for (int64_t y0 = yFrom, lines = 0; y0 < yTo; y0 += lines) {
        lines = std::min<int64_t>(kLinesPer32Bits, yTo - y0);
        std::fill(partial, partial + count, 0u);
        for (int64_t y = y0; y < y0 + lines; ++y) {
            const uint8_t* line = edges + static_cast<std::size_t>(y) * width + (x0 + kFrom);
            for (int32_t k = 0; k < count; ++k) partial[k] += line[k];
        }
        for (int32_t k = 0; k < count; ++k) profile[kFrom + k] += partial[k];
    }
}

// Columns one row's windows may span together and still be summed at once
// (8 KB on the stack); a wider row is summed window by window.
constexpr int64_t kRowSpanCapacity = 2048;

// rowSums[x - from] = sum of E(x, y) over lines [yFrom, yTo), for x in
// [from, to), to - from at most kRowSpanCapacity, within the picture, and
// yTo - yFrom at most kLinesPer32Bits.
void SumRowSpan(const uint8_t* edges, int32_t width, int64_t from, int64_t to, int64_t yFrom,
                int64_t yTo, uint32_t* rowSums) {
    const int32_t count = static_cast<int32_t>(to - from);
    std::fill(rowSums, rowSums + count, 0u);
    for (int64_t y = yFrom; y < yTo; ++y) {
        const uint8_t* line = edges + static_cast<std::size_t>(y) * width + from;
        for (int32_t k = 0; k < count; ++k) rowSums[k] += line[k];
    }
}

// The window of SumEdgeWindow, taken from one row's sums over [from, to),
// which hold every column of the window that lies in the picture.
void WindowFromRowSums(const uint32_t* rowSums, int64_t from, int32_t width, int64_t x0,
                       int32_t length, uint32_t* window) {
    const int64_t kFrom = std::min<int64_t>(length, std::max<int64_t>(0, -x0));
    const int64_t kTo = std::max(kFrom, std::min<int64_t>(length, static_cast<int64_t>(width) - x0));
    std::fill(window, window + kFrom, 0u);
    for (int64_t k = kFrom; k < kTo; ++k) window[k] = rowSums[x0 + k - from];
    std::fill(window + kTo, window + length, 0u);
}

// |a - b|, in the form the compiler turns into byte-wide vector code.
uint8_t ByteDistance(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::max(a, b) - std::min(a, b));
}

}  // namespace

Status ComputeHorizontalEdges(GreyView source, uint8_t* destination) {
    const std::size_t count = source.size();
    if (count == 0) return Status::Ok;
    const uint8_t* in = source.data;
    // Rows follow one another without padding, so the picture is taken as
    // one line of `count` pixels, differenced left to right; the only
    // differences that cross from one row into the next land on column 0,
    // which is cleared afterwards. One pass over the whole picture spares
    // every row its own loop set-up and its own short tail. Each step reads
    // its pixels before writing over them and keeps the last pixel it read
    // as the next one's left neighbour, so that destination may be source
    // itself.
    uint8_t before = in[0];
    std::size_t x = 0;
#ifdef BZDECODE_EDGES_SSE2
    if (count >= 16) {
        __m128i previous = _mm_set1_epi8(static_cast<char>(before));
        for (; count - x >= 16; x += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            // The sixteen left neighbours: the last pixel of the step
            // before, then the first fifteen of this one.
            const __m128i left =
                _mm_or_si128(_mm_slli_si128(here, 1), _mm_srli_si128(previous, 15));
            const __m128i distance =
                _mm_or_si128(_mm_subs_epu8(here, left), _mm_subs_epu8(left, here));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), distance);
            previous = here;
        }
        before = static_cast<uint8_t>(_mm_cvtsi128_si32(_mm_srli_si128(previous, 15)));
    }
#endif
    for (; x < count; ++x) {
        const uint8_t here = in[x];
        destination[x] = ByteDistance(here, before);
        before = here;
    }
    const std::size_t width = static_cast<std::size_t>(source.width);
    for (std::size_t row = 0; row < count; row += width) destination[row] = 0;
    return Status::Ok;
}

Status MeasurePatterns(GreyImage picture, const int32_t* rowPositions,
                       const int32_t* columnPositions, const SymbolLayout* layout,
                       int32_t* patternMatrix) {
    uint8_t* image = picture.data;
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    const int64_t lineCount = TruncClamped(static_cast<double>(layout->rowHeight));
    // A codeword 1000 pixels wide or more would not fit the edge profile
    // (a module width that is not a number is refused too).
    if (!(17.0 * static_cast<double>(layout->moduleWidth) < 1000.0)) return Status::Failed;
    if (!LayoutFitsCapacities(*layout)) return Status::Failed;
    if (ComputeHorizontalEdges(picture.view(), image) != Status::Ok) return Status::Failed;
    const int64_t margin = WindowMargin(layout->moduleWidth);

    int64_t profile[kEdgeProfileCapacity];
    uint32_t window[kEdgeProfileCapacity];
    uint32_t rowSums[kRowSpanCapacity];
    const int32_t rows = layout->rows;
    const int32_t columns = layout->columns;
    // From m pixels before column j's first bar to m pixels past the next
    // column's first bar; a window wider than the profile keeps its first
    // 1000 columns.
    const auto windowStart = [&](int32_t j) {
        return static_cast<int64_t>(columnPositions[j]) - margin;
    };
    const auto windowLength = [&](int32_t j) {
        const int64_t span = static_cast<int64_t>(columnPositions[j + 1]) - columnPositions[j] +
                             2 * margin + 1;
        return static_cast<int32_t>(
            std::max<int64_t>(0, std::min<int64_t>(span, kEdgeProfileCapacity)));
    };
    // The columns of the picture that some window of a row reaches: the
    // windows sit side by side, so their lines are summed once for the whole
    // row, which spares each narrow window its own loops. The sums are the
    // same integers either way.
    int64_t spanFrom = width, spanTo = 0;
    for (int32_t j = 1; j < columns - 1; ++j) {
        spanFrom = std::min(spanFrom, std::max<int64_t>(0, windowStart(j)));
        spanTo = std::max(spanTo, std::min<int64_t>(width, windowStart(j) + windowLength(j)));
    }
    for (int32_t i = 0; i < rows; ++i) {
        const int64_t yFrom = std::max<int64_t>(rowPositions[i], 0);
        const int64_t yTo = std::min<int64_t>(static_cast<int64_t>(rowPositions[i]) + lineCount,
                                              height);
        const bool wholeRow = spanFrom < spanTo && spanTo - spanFrom <= kRowSpanCapacity &&
                              yTo - yFrom <= kLinesPer32Bits;
        if (wholeRow) SumRowSpan(image, width, spanFrom, spanTo, yFrom, yTo, rowSums);
        for (int32_t j = 0; j < columns; ++j) {
            int32_t* entry = patternMatrix + static_cast<std::size_t>(i) * columns + j;
            if (j == 0) {
                *entry = kStartPattern;
                continue;
            }
            if (j == columns - 1) {
                *entry = kStopPattern;
                continue;
            }
            const int64_t x0 = windowStart(j);
            const int32_t length = windowLength(j);
            if (wholeRow) {
                WindowFromRowSums(rowSums, spanFrom, width, x0, length, window);
                *entry = PatternFromSums(window, length, layout);
            } else {
                SumEdgeWindow(image, width, x0, length, yFrom, yTo, profile);
                *entry = PatternFromEdgeProfile(profile, length, layout);
            }
        }
    }
    return Status::Ok;
}

}  // namespace bz
