#ifndef BZDECODE_SAMPLING_SEGMENTATION_H
#define BZDECODE_SAMPLING_SEGMENTATION_H

#include <cstdint>

#include "sampling/symbol_layout.h"

namespace bz {

// Counts rows and codeword columns from projections of the levelled
// picture and fills rows, columns, moduleWidth, rowHeight. 1 on success,
// -1 when no grid was found or the grid is larger than any legal symbol.
int32_t SegmentSymbol(const uint8_t* image, int32_t width, int32_t height, int32_t left,
                      int32_t top, int32_t right, int32_t bottom, SymbolLayout* layout);

// Peak searches over a profile; they write layout->rows / layout->columns
// (-1 when no count was established). Profile sums are 64-bit: a line of a
// wide picture can sum to more than 32 bits hold.
void EstimateRowCount(const int64_t* rowProfile, int32_t height, int32_t top, int32_t bottom,
                      SymbolLayout* layout);
void EstimateColumnCount(const int64_t* columnProfile, int32_t width, int32_t left,
                         int32_t right, SymbolLayout* layout);

bool IsRowSpacingRegular(const int32_t* centres, int32_t n);
bool IsColumnSpacingRegular(const int32_t* centres, int32_t n);

// Place every codeword column / row; write layout->columns / layout->rows
// entries (at most kPositionCapacity). Always 1.
int32_t FindColumnPositions(const uint8_t* image, int32_t width, int32_t height, int32_t left,
                            int32_t top, const SymbolLayout* layout, int32_t* columnPositions);
int32_t FindRowPositions(const uint8_t* image, int32_t width, int32_t height, int32_t left,
                         int32_t top, const SymbolLayout* layout, int32_t* rowPositions);

}  // namespace bz

#endif
