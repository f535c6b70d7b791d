#ifndef BZDECODE_GEOMETRY_LEVEL_SYMBOL_H
#define BZDECODE_GEOMETRY_LEVEL_SYMBOL_H

#include "core/borders.h"
#include "core/grey_view.h"
#include "core/status.h"

namespace bz {

// Measures the skew of the symbol's top edge, turns picture (in place) so
// that the edge is level, and finds the four borders in the levelled
// picture. Failed, with picture and borders untouched, when the skew vote's
// storage cannot be had. A turn that cannot get its storage leaves the
// picture as it was and is not a failure.
Status LevelSymbol(GreyImage picture, Borders* borders);

}  // namespace bz

#endif
