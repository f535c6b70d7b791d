#ifndef BZDECODE_SAMPLING_PATTERN_MEASUREMENT_H
#define BZDECODE_SAMPLING_PATTERN_MEASUREMENT_H

#include <cstdint>

#include "core/grey_view.h"
#include "core/status.h"
#include "sampling/edge_pattern.h"
#include "sampling/symbol_layout.h"

namespace bz {

// Replaces picture by its horizontal edge image and fills rows x columns
// entries of patternMatrix. Failed (nothing touched) when 17 x moduleWidth
// is 1000 or more, or when the layout has more rows or columns than the
// position arrays or more cells than the matrix hold. Allocates nothing.
Status MeasurePatterns(GreyImage picture, const int32_t* rowPositions,
                       const int32_t* columnPositions, const SymbolLayout* layout,
                       int32_t* patternMatrix);

// destination(x, y) = |source(x, y) - source(x - 1, y)|, column 0 = 0, for
// source.size() bytes; destination may be source's own pixels. Always Ok:
// each pixel is read before it is written over, no allocation.
Status ComputeHorizontalEdges(GreyView source, uint8_t* destination);

}  // namespace bz

#endif
