#ifndef BZDECODE_GEOMETRY_LEVEL_SYMBOL_H
#define BZDECODE_GEOMETRY_LEVEL_SYMBOL_H

#include "core/borders.h"
#include "core/grey_view.h"
#include "core/status.h"
#include "geometry/trig_tables.h"

namespace bz {

// Measures the skew of the symbol's top edge in source, writes source
// turned so that the edge is level into levelled (the same size; source's
// own pixels or a buffer apart from them), and finds the four borders in
// the levelled picture. Failed, with levelled and borders untouched, when
// the skew vote's storage cannot be had (a levelled picture apart from the
// source lends the vote its bytes before the turn, so there the vote needs
// storage of its own only when its block is larger than the picture). A
// turn in place that cannot get its storage leaves the picture as it was
// and is not a failure. When turn
// is not null it receives the sine and cosine the picture was turned by
// (about its centre, as RotateImageBy turns), so that levelled coordinates
// can be mapped back.
Status LevelSymbol(GreyView source, GreyImage levelled, Borders* borders,
                   SineCosine* turn = nullptr);

// LevelSymbol with the picture levelled in place.
inline Status LevelSymbol(GreyImage picture, Borders* borders, SineCosine* turn = nullptr) {
    return LevelSymbol(picture.view(), picture, borders, turn);
}

}  // namespace bz

#endif
