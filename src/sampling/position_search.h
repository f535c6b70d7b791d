#ifndef BZDECODE_SAMPLING_POSITION_SEARCH_H
#define BZDECODE_SAMPLING_POSITION_SEARCH_H

#include <cstdint>

#include "core/borders.h"
#include "core/grey_view.h"
#include "sampling/symbol_layout.h"

namespace bz {

// Place every codeword column / row of the layout, starting from the left /
// top border; write layout->columns / layout->rows entries (at most
// kPositionCapacity) of columnPositions / rowPositions.
void FindColumnPositions(GreyView picture, Borders borders, const SymbolLayout* layout,
                         int32_t* columnPositions);
void FindRowPositions(GreyView picture, Borders borders, const SymbolLayout* layout,
                      int32_t* rowPositions);

}  // namespace bz

#endif
