// The projections behind the row and column counts. Both are integer sums,
// so they are formed in whatever order reads the picture fastest: row by
// row, in narrow partial sums that cannot overflow and that the compiler
// turns into vector code, widened into the 64-bit profiles.
#include "sampling/projections.h"

#include <algorithm>
#include <cstddef>

namespace bz {

namespace {

// Partial sums of byte-sized terms stay in 32 (16) bits for this many terms.
constexpr int32_t kTermsPer32Bits = int32_t{1} << 24;  // 255 x 2^24 < 2^32
constexpr int32_t kTermsPer16Bits = 257;               // 255 x 257 = 65535

// Columns summed together on the stack by the column profile (8 KB).
constexpr int32_t kStripColumns = 4096;

// sum of |a[x] - b[x]| over x in [0, count), count <= kTermsPer32Bits.
uint32_t SumOfAbsoluteDifferences(const uint8_t* a, const uint8_t* b, int32_t count) {
    uint32_t sum = 0;
    for (int32_t x = 0; x < count; ++x) {
        const int32_t d = static_cast<int32_t>(a[x]) - static_cast<int32_t>(b[x]);
        sum += static_cast<uint32_t>(d < 0 ? -d : d);
    }
    return sum;
}

// columnSums[i] += sum of I(x0 + i, y) over all lines, for i in
// [0, columns): runs of kTermsPer16Bits lines are summed in 16 bits (eight
// columns per vector add), then widened into the 64-bit sums.
void AddColumnSums(GreyView picture, int32_t x0, int32_t columns, int64_t* columnSums) {
    uint16_t run[kStripColumns];
    for (int32_t y0 = 0, lines = 0; y0 < picture.height; y0 += lines) {
        lines = std::min(kTermsPer16Bits, picture.height - y0);
        std::fill(run, run + columns, uint16_t{0});
        for (int32_t y = y0; y < y0 + lines; ++y) {
            const uint8_t* line = picture.row(y) + x0;
            for (int32_t i = 0; i < columns; ++i)
                run[i] = static_cast<uint16_t>(run[i] + line[i]);
        }
        for (int32_t i = 0; i < columns; ++i) columnSums[i] += run[i];
    }
}

}  // namespace

void FillRowProfile(GreyView picture, int64_t* profile) {
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    profile[0] = 0;
    profile[height - 1] = 0;
    for (int32_t y = 1; y < height - 1; ++y) {
        const uint8_t* above = picture.row(y - 1);
        const uint8_t* below = picture.row(y + 1);
        int64_t sum = 0;
        for (int32_t x = 0; x < width; x += kTermsPer32Bits) {
            const int32_t count = std::min(kTermsPer32Bits, width - x);
            sum += SumOfAbsoluteDifferences(below + x, above + x, count);
        }
        profile[y] = sum;
    }
}

void FillColumnProfile(GreyView picture, int64_t* profile) {
    const int32_t width = picture.width;
    // First the plain column sums C[x]; the profile is then C[x - 1] - C[x + 1],
    // which is the sum of the differences, exactly.
    std::fill(profile, profile + width, int64_t{0});
    for (int32_t x0 = 0, columns = 0; x0 < width; x0 += columns) {
        columns = std::min(kStripColumns, width - x0);
        AddColumnSums(picture, x0, columns, profile + x0);
    }
    int64_t left = profile[0];  // C[x - 1] as x moves right
    profile[0] = 0;
    for (int32_t x = 1; x < width - 1; ++x) {
        const int64_t here = profile[x];
        profile[x] = left - profile[x + 1];
        left = here;
    }
    profile[width - 1] = 0;
}

}  // namespace bz
