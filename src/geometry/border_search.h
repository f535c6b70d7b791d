#ifndef BZDECODE_GEOMETRY_BORDER_SEARCH_H
#define BZDECODE_GEOMETRY_BORDER_SEARCH_H

#include <cstdint>

#include "core/grey_view.h"

namespace bz {

// The coordinate most scan lines agree on (smallest among equals), 0 when
// no line has a hit or the scratch cannot be had.
int32_t FindLeftBorder(GreyView picture);
int32_t FindTopBorder(GreyView picture);
int32_t FindRightBorder(GreyView picture);
int32_t FindBottomBorder(GreyView picture);

// *left = FindLeftBorder(picture) and *right = FindRightBorder(picture),
// from one walk over the rows (each row read once from memory).
void FindLeftAndRightBorders(GreyView picture, int32_t* left, int32_t* right);

// FindTopBorder of `picture` when it is an unturned picture with its last
// row and column made white but for the bottom-right pixel (a turn by
// exactly 0), given TopEdgeProfile of the unturned picture (picture.width
// entries): the same result without walking the columns again.
int32_t FindTopBorderOfWhitenedEdges(GreyView picture, const int32_t* unturnedProfile);

}  // namespace bz

#endif
