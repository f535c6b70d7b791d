#ifndef BZDECODE_SAMPLING_SYMBOL_LAYOUT_H
#define BZDECODE_SAMPLING_SYMBOL_LAYOUT_H

#include <cstdint>

namespace bz {

// The located symbol's grid. Filled by SegmentSymbol (all but ecCount);
// ecCount is set by ReadErrorCorrectionLevel.
struct SymbolLayout {
    int32_t rows;       // symbol rows; -1 when no count was established
    int32_t columns;    // codeword columns incl. start, both indicators, stop
    int32_t ecCount;    // error-correction codewords (2 ... 512)
    float moduleWidth;  // pixels per module
    float rowHeight;    // pixels per symbol row
};

// Sizes of the working arrays that a decode lends to its stages.
constexpr int32_t kMatrixCapacity = 3000;     // pattern matrix, codeword sequence
constexpr int32_t kPositionCapacity = 200;    // column and row positions
// No legal PDF417 symbol exceeds these; larger layouts are refused.
constexpr int32_t kMaxSymbolRows = 90;
constexpr int32_t kMaxSymbolColumns = 34;     // 30 data columns + 4
constexpr int32_t kMaxSequenceLength = 928;   // codewords in the data columns

// The two fixed patterns of every row, as pattern numbers.
constexpr int32_t kStartPattern = 81111113;
constexpr int32_t kStopPattern = 711311121;

}  // namespace bz

#endif
