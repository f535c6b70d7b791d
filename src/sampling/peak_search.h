#ifndef BZDECODE_SAMPLING_PEAK_SEARCH_H
#define BZDECODE_SAMPLING_PEAK_SEARCH_H

#include <cstdint>

#include "sampling/symbol_layout.h"

namespace bz {

// Peak searches over a profile; they write layout->rows / layout->columns
// (-1 when no count was established). Profile sums are 64-bit: a line of a
// wide picture can sum to more than 32 bits hold.
void EstimateRowCount(const int64_t* rowProfile, int32_t height, int32_t top, int32_t bottom,
                      SymbolLayout* layout);
void EstimateColumnCount(const int64_t* columnProfile, int32_t width, int32_t left,
                         int32_t right, SymbolLayout* layout);

// Whether n peak centres are spaced as symbol rows / codeword columns are.
bool IsRowSpacingRegular(const int32_t* centres, int32_t n);
bool IsColumnSpacingRegular(const int32_t* centres, int32_t n);

}  // namespace bz

#endif
