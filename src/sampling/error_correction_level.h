#ifndef BZDECODE_SAMPLING_ERROR_CORRECTION_LEVEL_H
#define BZDECODE_SAMPLING_ERROR_CORRECTION_LEVEL_H

#include <cstdint>

#include "core/status.h"
#include "sampling/symbol_layout.h"

namespace bz {

// Lets the row indicators vote for the error-correction level; when Ok sets
// layout->ecCount to 2^(level + 1). Failed when no indicator gave a usable
// level (ecCount untouched).
Status ReadErrorCorrectionLevel(SymbolLayout* layout, const int32_t* patternMatrix);

}  // namespace bz

#endif
