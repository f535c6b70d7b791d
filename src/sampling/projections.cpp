// The projections behind the row and column counts. Both are integer sums,
// so they are formed in whatever order reads the picture fastest: row by
// row, in narrow partial sums that cannot overflow and that the compiler
// turns into vector code, widened into the 64-bit profiles.
#include "sampling/projections.h"

#include <algorithm>
#include <cstddef>

namespace bz {

namespace {

// Partial sums of byte-sized terms stay in 16 bits for this many terms.
constexpr int32_t kTermsPer16Bits = 257;  // 255 x 257 = 65535

// Columns summed together on the stack (16 KB of column sums): a picture
// up to this wide is read in one sweep, row after row, as the processor
// streams memory best; a wider one in strips.
constexpr int32_t kStripColumns = 8192;

}  // namespace

uint32_t SumOfAbsoluteDifferences(const uint8_t* a, const uint8_t* b, int32_t count) {
    uint32_t sum = 0;
    for (int32_t x = 0; x < count; ++x) {
        const int32_t d = static_cast<int32_t>(a[x]) - static_cast<int32_t>(b[x]);
        sum += static_cast<uint32_t>(d < 0 ? -d : d);
    }
    return sum;
}

void FillProjections(GreyView picture, int64_t* rowProfile, int64_t* columnProfile) {
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    std::fill(rowProfile, rowProfile + height, int64_t{0});
    std::fill(columnProfile, columnProfile + width, int64_t{0});
    // One read of the picture, a strip of columns at a time: each line is
    // added into the strip's column sums (runs of kTermsPer16Bits lines in
    // 16 bits, eight columns per vector add, widened into the 64-bit sums)
    // and differenced against the line two above it, still in the cache,
    // for the row profile of the line between them. Both are sums of
    // integers, the same in any order.
    uint16_t run[kStripColumns];
    for (int32_t x0 = 0, columns = 0; x0 < width; x0 += columns) {
        columns = std::min(kStripColumns, width - x0);
        for (int32_t y0 = 0, lines = 0; y0 < height; y0 += lines) {
            lines = std::min(kTermsPer16Bits, height - y0);
            std::fill(run, run + columns, uint16_t{0});
            for (int32_t y = y0; y < y0 + lines; ++y) {
                const uint8_t* line = picture.row(y) + x0;
                for (int32_t i = 0; i < columns; ++i)
                    run[i] = static_cast<uint16_t>(run[i] + line[i]);
                if (y >= 2)
                    rowProfile[y - 1] +=
                        SumOfAbsoluteDifferences(line, picture.row(y - 2) + x0, columns);
            }
            for (int32_t i = 0; i < columns; ++i) columnProfile[x0 + i] += run[i];
        }
    }
    // The column profile is C[x - 1] - C[x + 1] of the plain column sums C,
    // which is the sum of the differences, exactly.
    int64_t left = columnProfile[0];  // C[x - 1] as x moves right
    columnProfile[0] = 0;
    for (int32_t x = 1; x < width - 1; ++x) {
        const int64_t here = columnProfile[x];
        columnProfile[x] = left - columnProfile[x + 1];
        left = here;
    }
    columnProfile[width - 1] = 0;
}

}  // namespace bz
