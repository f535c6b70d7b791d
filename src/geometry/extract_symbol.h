#ifndef BZDECODE_GEOMETRY_EXTRACT_SYMBOL_H
#define BZDECODE_GEOMETRY_EXTRACT_SYMBOL_H

#include <cstdint>

#include "sampling/symbol_layout.h"

namespace bz {

// Skew, rotation, borders, grid and patterns, in that order, on image
// (overwritten). 1 with layout and patternMatrix (3000 entries) filled;
// -1 when the stage gives up.
int32_t ExtractSymbol(uint8_t* image, int32_t width, int32_t height, SymbolLayout* layout,
                      int32_t* patternMatrix);

}  // namespace bz

#endif
