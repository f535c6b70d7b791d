// SegmentSymbol: counts rows and codeword columns from two projections of
// the levelled picture and derives the module width and the row height.
#include "sampling/segmentation.h"

#include <algorithm>
#include <cstddef>

#include "core/memory.h"
#include "core/symbol_facts.h"
#include "sampling/peak_search.h"
#include "sampling/projections.h"

namespace bz {

namespace {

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

    // One scratch array holds both profiles, filled in one read of the
    // picture. Without it no count can be made: Failed, with the layout
    // untouched.
    const std::size_t rowCount = static_cast<std::size_t>(height);
    ScratchArray<int64_t> profiles(rowCount + static_cast<std::size_t>(width));
    if (!profiles) return Status::Failed;
    int64_t* const rowProfile = profiles.get();
    int64_t* const columnProfile = profiles.get() + rowCount;

    FillProjections(picture, rowProfile, columnProfile);
    EstimateRowCount(rowProfile, height, top, bottom, layout);
    EstimateColumnCount(columnProfile, width, left, right, layout);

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
