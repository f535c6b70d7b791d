#ifndef BZDECODE_SAMPLING_SYMBOL_LAYOUT_H
#define BZDECODE_SAMPLING_SYMBOL_LAYOUT_H

#include <cstdint>

#include "core/limits.h"
#include "core/symbol_facts.h"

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

}  // namespace bz

#endif
