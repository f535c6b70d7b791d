#ifndef BZDECODE_SAMPLING_ERROR_CORRECTION_LEVEL_H
#define BZDECODE_SAMPLING_ERROR_CORRECTION_LEVEL_H

#include <cstdint>

#include "sampling/symbol_layout.h"

namespace bz {

// Lets the row indicators vote for the error-correction level; on 1 sets
// layout->ecCount to 2^(level + 1). 0 when no indicator gave a usable level
// (ecCount untouched).
int32_t ReadErrorCorrectionLevel(SymbolLayout* layout, const int32_t* patternMatrix);

}  // namespace bz

#endif
