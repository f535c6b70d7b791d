// The projections behind the row and column counts. Both are integer sums,
// so they are formed in whatever order reads the picture fastest: a line's
// differences in vector-friendly 32-bit pieces, and the column sums row by
// row in narrow partial sums that cannot overflow and that the compiler
// turns into vector code, widened into 64 bits.
#include "sampling/projections.h"

#include <algorithm>
#include <cstddef>

namespace bz {

namespace {

// Partial sums of byte-sized terms stay in 16 bits for this many terms.
constexpr int32_t kTermsPer16Bits = 257;  // 255 x 257 = 65535

// Columns summed together on the stack (16 KB of partial sums); a wider
// range is summed in strips.
constexpr int32_t kStripColumns = 8192;

// sum over the whole width of |I(x, y + 1) - I(x, y - 1)|, y inside.
int64_t LineChange(GreyView picture, int32_t y) {
    const uint8_t* below = picture.row(y + 1);
    const uint8_t* above = picture.row(y - 1);
    int64_t sum = 0;
    for (int32_t x = 0; x < picture.width; x += kSadTermLimit) {
        const int32_t count = std::min(kSadTermLimit, picture.width - x);
        sum += SumOfAbsoluteDifferences(below + x, above + x, count);
    }
    return sum;
}

// sums[i] = sum over all lines of I(x0 + i, y), for `columns` columns from
// x0 (at most kStripColumns), inside the picture.
void ColumnSums(GreyView picture, int32_t x0, int32_t columns, int64_t* sums) {
    std::fill(sums, sums + columns, int64_t{0});
    uint16_t run[kStripColumns];
    for (int32_t y0 = 0, lines = 0; y0 < picture.height; y0 += lines) {
        lines = std::min(kTermsPer16Bits, picture.height - y0);
        std::fill(run, run + columns, uint16_t{0});
        for (int32_t y = y0; y < y0 + lines; ++y) {
            const uint8_t* line = picture.row(y) + x0;
            for (int32_t i = 0; i < columns; ++i) run[i] = static_cast<uint16_t>(run[i] + line[i]);
        }
        for (int32_t i = 0; i < columns; ++i) sums[i] += run[i];
    }
}

}  // namespace

uint32_t SumOfAbsoluteDifferences(const uint8_t* a, const uint8_t* b, int32_t count) {
    uint32_t sum = 0;
    for (int32_t x = 0; x < count; ++x) {
        const int32_t d = static_cast<int32_t>(a[x]) - static_cast<int32_t>(b[x]);
        sum += static_cast<uint32_t>(d < 0 ? -d : d);
    }
    return sum;
}

template <typename T>
void RowProfileRange(GreyView picture, int64_t from, int64_t to, T* out) {
    for (int64_t y = from; y < to; ++y) {
        const bool edge = y == 0 || y == picture.height - 1;
        out[y - from] = edge ? 0 : static_cast<T>(LineChange(picture, static_cast<int32_t>(y)));
    }
}

template <typename T>
void ColumnProfileRange(GreyView picture, int64_t from, int64_t to, T* out) {
    // Sample x is C[x - 1] - C[x + 1] of the plain column sums C, which is
    // the sum of the differences, exactly; the first and last columns are
    // 0. The sums are taken a strip at a time, each strip reaching one
    // column to either side of its samples.
    const int64_t width = picture.width;
    int64_t sums[kStripColumns];
    for (int64_t x0 = from; x0 < to;) {
        // Samples x0 ... x1 - 1 need the sums of columns x0 - 1 ... x1.
        const int64_t x1 = std::min(to, x0 + (kStripColumns - 2));
        const int64_t lo = std::max<int64_t>(x0 - 1, 0);
        const int64_t hi = std::min(x1 + 1, width);
        ColumnSums(picture, static_cast<int32_t>(lo), static_cast<int32_t>(hi - lo), sums);
        for (int64_t x = x0; x < x1; ++x) {
            const bool edge = x == 0 || x == width - 1;
            out[x - from] = edge ? 0 : static_cast<T>(sums[x - 1 - lo] - sums[x + 1 - lo]);
        }
        x0 = x1;
    }
}

template void RowProfileRange(GreyView, int64_t, int64_t, int32_t*);
template void RowProfileRange(GreyView, int64_t, int64_t, int64_t*);
template void ColumnProfileRange(GreyView, int64_t, int64_t, int32_t*);
template void ColumnProfileRange(GreyView, int64_t, int64_t, int64_t*);

}  // namespace bz
