#ifndef BZDECODE_SAMPLING_SEGMENTATION_H
#define BZDECODE_SAMPLING_SEGMENTATION_H

#include <cstddef>

#include "core/borders.h"
#include "core/grey_view.h"
#include "core/status.h"
#include "sampling/symbol_layout.h"

namespace bz {

// Counts rows and codeword columns from projections of the levelled
// picture within borders and fills rows, columns, moduleWidth, rowHeight.
// Failed when no grid was found or the grid is larger than any legal
// symbol (rows and columns may then hold what the counts gave), or, with
// the layout untouched, when the picture is empty or the profile's storage
// cannot be had.
// The profiles hold at most an eighth of the picture (and never less than
// 4 MB) at once, whatever its shape.
Status SegmentSymbol(GreyView picture, Borders borders, SymbolLayout* layout);

// SegmentSymbol with the profiles held within storageBytes, so that tests
// can reach the profiles made pass by pass on small pictures; the same
// results whatever storageBytes is.
Status SegmentSymbolWithin(GreyView picture, Borders borders, SymbolLayout* layout,
                           std::size_t storageBytes);

}  // namespace bz

#endif
