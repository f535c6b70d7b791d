#ifndef BZDECODE_SAMPLING_PATTERNS_TO_CODEWORDS_H
#define BZDECODE_SAMPLING_PATTERNS_TO_CODEWORDS_H

#include <cstdint>

#include "sampling/symbol_layout.h"

namespace bz {

// Looks up the data columns of patternMatrix (rows x columns, row-major)
// into codewords, in reading order; count is set to the sequence length.
// Returns the number of patterns written as 929.
int32_t PatternsToCodewords(const SymbolLayout* layout, const int32_t* patternMatrix,
                            uint32_t* codewords, int32_t* count);

}  // namespace bz

#endif
