#ifndef BZDECODE_API_SAMPLED_SYMBOL_DECODE_H
#define BZDECODE_API_SAMPLED_SYMBOL_DECODE_H

#include <cstdint>

#include "sampling/symbol_layout.h"

namespace bz {

// The decode after extraction: pattern matrix to codewords, level vote,
// error correction, checks of the length descriptor, and the bytes.
// codewords and corrected are 3000-entry work arrays. Writes data and
// dataLength only when it returns 1; 0 when the symbol cannot be read.
int32_t DecodeSampledSymbol(SymbolLayout* layout, const int32_t* patternMatrix,
                            uint32_t* codewords, uint32_t* corrected, uint8_t* data,
                            int32_t* dataLength);

}  // namespace bz

#endif
