// SegmentSymbol: counts rows and codeword columns from two projections of
// the levelled picture and derives the module width and the row height.
#include "sampling/segmentation.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "core/memory.h"
#include "sampling/peak_search.h"

namespace bz {

namespace {

// P[y] = sum over the whole width of |I(x, y + 1) - I(x, y - 1)|; the first
// and last lines are 0. Peaks where one symbol row gives way to the next.
void FillRowProfile(const uint8_t* image, int32_t width, int32_t height, int64_t* profile) {
    profile[0] = 0;
    profile[height - 1] = 0;
    for (int32_t y = 1; y < height - 1; ++y) {
        const uint8_t* above = image + static_cast<std::size_t>(y - 1) * width;
        const uint8_t* below = image + static_cast<std::size_t>(y + 1) * width;
        int64_t sum = 0;
        for (int32_t x = 0; x < width; ++x) sum += std::abs(below[x] - above[x]);
        profile[y] = sum;
    }
}

// Q[x] = sum over all lines of I(x - 1, y) - I(x + 1, y); the first and last
// columns are 0. Large where many lines turn from light to dark at x.
void FillColumnProfile(const uint8_t* image, int32_t width, int32_t height, int64_t* profile) {
    std::fill(profile, profile + width, 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* line = image + static_cast<std::size_t>(y) * width;
        for (int32_t x = 1; x < width - 1; ++x) profile[x] += line[x - 1] - line[x + 1];
    }
}

// No legal symbol is larger; the refusal also keeps the position arrays,
// the pattern matrix and the codeword sequence within their capacities.
bool IsLegalGrid(int32_t rows, int32_t columns) {
    if (rows > kMaxSymbolRows || columns > kMaxSymbolColumns) return false;
    return static_cast<int64_t>(rows) * (columns - 4) <= kMaxSequenceLength;
}

}  // namespace

Status SegmentSymbol(GreyView picture, Borders borders, SymbolLayout* layout) {
    const uint8_t* image = picture.data;
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    const int32_t left = borders.left;
    const int32_t top = borders.top;
    const int32_t right = borders.right;
    const int32_t bottom = borders.bottom;
    if (image == nullptr || layout == nullptr || width <= 0 || height <= 0) return Status::Failed;

    // One scratch array serves both profiles in turn. Without it no count
    // can be made: Failed, with the layout untouched.
    ScratchArray<int64_t> profile(static_cast<std::size_t>(std::max(width, height)));
    if (!profile) return Status::Failed;

    FillRowProfile(image, width, height, profile.get());
    EstimateRowCount(profile.get(), height, top, bottom, layout);
    FillColumnProfile(image, width, height, profile.get());
    EstimateColumnCount(profile.get(), width, left, right, layout);

    if (layout->columns <= 0 || layout->rows <= 0) return Status::Failed;
    if (!IsLegalGrid(layout->rows, layout->columns)) return Status::Failed;

    // The symbol is 17 modules per column plus one for the stop pattern's
    // final bar.
    const int64_t symbolWidth = static_cast<int64_t>(right) - left + 1;
    const int64_t symbolHeight = static_cast<int64_t>(bottom) - top + 1;
    const int64_t widthInModules = 17 * static_cast<int64_t>(layout->columns) + 1;
    layout->moduleWidth =
        static_cast<float>(static_cast<double>(symbolWidth) / static_cast<double>(widthInModules));
    layout->rowHeight =
        static_cast<float>(static_cast<double>(symbolHeight) / static_cast<double>(layout->rows));
    return Status::Ok;
}

}  // namespace bz
