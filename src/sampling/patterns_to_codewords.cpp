// Turns the data columns of the pattern matrix into the codeword sequence.
#include "sampling/patterns_to_codewords.h"

#include "sampling/codeword_table.h"

namespace bz {
namespace {

// The matrix and the sequence are kWorkArrayCapacity entries long, whatever
// the layout claims. A layout whose cells or data cells would not fit, or
// with a negative row or column count, is refused here: nothing is read
// or written, and the empty sequence it yields makes the decode fail
// later. (Segmentation already keeps real layouts far below this.)
bool LayoutFitsMatrix(const SymbolLayout& layout) {
    const int64_t rows = layout.rows;
    const int64_t columns = layout.columns;
    if (rows < 0 || columns < 0) return false;
    if (rows * columns > kWorkArrayCapacity) return false;
    if (columns > 4 && rows * (columns - 4) > kWorkArrayCapacity) return false;
    return true;
}

}  // namespace

int32_t PatternsToCodewords(const SymbolLayout* layout, const int32_t* patternMatrix,
                            uint32_t* codewords, int32_t* count) {
    if (count == nullptr) return 0;
    *count = 0;
    int32_t notFoundCount = 0;
    if (layout == nullptr || patternMatrix == nullptr || codewords == nullptr) return 0;
    if (!LayoutFitsMatrix(*layout)) return 0;

    const int32_t rows = layout->rows;
    const int32_t columns = layout->columns;
    // Columns 0 and 1 (start, left indicator) and the last two (right
    // indicator, stop) never enter the sequence.
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t clusterTable = r % 3;
        const int32_t* row = patternMatrix + r * columns;
        for (int32_t j = 2; j <= columns - 3; ++j) {
            const int32_t codeword = FindCodeword(clusterTable, row[j]);
            codewords[*count] = static_cast<uint32_t>(codeword);
            ++*count;
            if (codeword == kUnreadableCodeword) ++notFoundCount;
        }
    }
    return notFoundCount;
}

}  // namespace bz
