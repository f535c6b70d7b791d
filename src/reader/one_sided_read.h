// A symbol read from one guard pattern's edge and the row indicator beside
// it, where the locator found no edge to pair it with: a compact PDF417
// symbol (no stop pattern, a one-module stop bar), or a PDF417 symbol whose
// other side is cut off or covered. The indicator alone gives the rows,
// the data columns and the level, and so where the symbol's far side is.
#ifndef BZDECODE_READER_ONE_SIDED_READ_H
#define BZDECODE_READER_ONE_SIDED_READ_H

#include <cstdint>

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/geometry_types.h"
#include "reader/locate.h"

namespace bz {
namespace engine {

// The layout a row indicator gives: every line across it votes for the
// part its cluster carries.
struct SideLayout {
    int32_t rows = 0;
    int32_t dataColumns = 0;
    int32_t ecLevel = 0;
};

// Reads the layout from the row indicator beside edge (the left one for a
// start edge, the right one for a stop edge) in binary, the view in which
// edge was found (lightOnDark: its bars are the light ink). False where the
// indicators read do not agree on a legal layout.
bool ReadSideLayout(GreyView picture, const BinaryImage& binary, bool lightOnDark, const LoneEdge& edge,
                    SideLayout* layout);

// Reads the symbol that edge belongs to, as one of the formats asked for
// (bzreader::FormatFlag values): from a start edge a compact symbol where
// a one-module stop bar closes its rows where the left indicator says,
// else a PDF417 symbol whose right part is lost; from a stop edge a PDF417
// symbol whose left part is lost. Missing codewords are erasures; bytes
// come only where the correction vouches for them. A symbol seen from
// behind is read as mirrored. onlyWhereLost: a PDF417 symbol only where
// its other side's guard pattern does not show where the layout puts it
// (where it shows, the symbol is whole and a scan that fits that side
// reads it in its own outline). Stops at the budget. True with *result
// filled (path Engine, the symbol's corners as the indicator places them,
// possibly outside the picture).
bool ReadFromLoneEdge(GreyView picture, const BinaryImage& binary, bool lightOnDark, const LoneEdge& edge,
                      uint32_t formats, bool onlyWhereLost, const Budget& budget, bzreader::ReadResult* result);

}  // namespace engine
}  // namespace bz

#endif
