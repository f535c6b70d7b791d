// Reads the error-correction level from the row indicators that carry it:
// the left indicator of every cluster-3 row (rows 1, 4, 7, ...) and the
// right indicator of every cluster-6 row (rows 2, 5, 8, ...) both hold
// 30 * (r / 3) + 3 * level + (rows - 1) % 3. Each one gives an estimate
// of the level, and the estimates vote.
#include "sampling/error_correction_level.h"

#include "core/symbol_facts.h"
#include "sampling/codeword_table.h"

namespace bz {
namespace {

constexpr int32_t kLevelCount = kMaxEcLevel + 1;
constexpr int32_t kEstimateCapacity = 200;  // fixed local list of estimates

// Only layouts whose cells fit the kWorkArrayCapacity-entry matrix are read,
// and only when both indicator columns lie inside a row (columns >= 2);
// anything else yields no level. A layout that fits can still have more
// indicator rows than the estimate list holds (up to 1000 for 1500 rows of
// 2 columns): estimates beyond the list's 200 are not collected. Beyond
// row 92 an intact indicator cannot carry a level anyway (its value would
// exceed 928), so only absurd layouts reach that limit.
bool LayoutFitsMatrix(const SymbolLayout& layout) {
    const int64_t rows = layout.rows;
    const int64_t columns = layout.columns;
    if (rows < 0 || columns < 2) return false;
    if (rows * columns > kWorkArrayCapacity) return false;
    if (rows * (columns - 4) > kWorkArrayCapacity) return false;
    return true;
}

// Division truncates toward zero: an indicator one or two below its row's
// base value still estimates level 0.
int32_t LevelEstimate(int32_t value, int32_t row, int32_t rowsRemainder) {
    return (value - 30 * (row / 3) - rowsRemainder) / 3;
}

}  // namespace

Status ReadErrorCorrectionLevel(SymbolLayout* layout, const int32_t* patternMatrix) {
    if (layout == nullptr || patternMatrix == nullptr) return Status::Failed;
    if (!LayoutFitsMatrix(*layout)) return Status::Failed;

    const int32_t rows = layout->rows;
    const int32_t columns = layout->columns;
    if (rows < 2) return Status::Failed;
    const int32_t rowsRemainder = (rows - 1) % 3;

    int32_t estimates[kEstimateCapacity];
    int32_t estimateCount = 0;
    for (int32_t r = 1; r < rows && estimateCount < kEstimateCapacity; r += 3) {
        const int32_t value = FindCodeword(1, patternMatrix[r * columns + 1]);
        estimates[estimateCount++] = LevelEstimate(value, r, rowsRemainder);
    }
    for (int32_t r = 2; r < rows && estimateCount < kEstimateCapacity; r += 3) {
        const int32_t value = FindCodeword(2, patternMatrix[r * columns + columns - 2]);
        estimates[estimateCount++] = LevelEstimate(value, r, rowsRemainder);
    }

    int32_t votes[kLevelCount] = {};
    for (int32_t i = 0; i < estimateCount; ++i) {
        const int32_t e = estimates[i];
        if (e >= 0 && e < kLevelCount) ++votes[e];
    }

    // Most votes wins; a later level must beat the choice strictly, so
    // ties go to the lowest level.
    int32_t level = 0;
    for (int32_t candidate = 1; candidate < kLevelCount; ++candidate)
        if (votes[candidate] > votes[level]) level = candidate;
    if (votes[level] == 0) return Status::Failed;

    layout->ecCount = CheckCountOfLevel(level);
    return Status::Ok;
}

}  // namespace bz
