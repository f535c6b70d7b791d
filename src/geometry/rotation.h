#ifndef BZDECODE_GEOMETRY_ROTATION_H
#define BZDECODE_GEOMETRY_ROTATION_H

#include <cstdint>

#include "core/grey_view.h"
#include "core/status.h"

namespace bz {

// Turns source about (centreX, centreY) by angle radians into destination
// (source.size() bytes; source's own pixels or a buffer apart from them),
// bilinear, white where there is no source. A turn in place needs a copy
// of the source; Failed, with destination untouched, when that cannot be
// had. The fastest kernel also takes a table of the terms in x (16 bytes a
// column), where it takes at most a quarter of the picture (or 1 MB), and
// without it goes on forming them row by row, to the same bytes; a picture
// under 16 columns with more rows than columns is turned a column at a
// time. A turn by sine 0 and cosine 1 about a centre of whole or half
// pixels needs no storage.
Status RotateImage(GreyView source, uint8_t* destination, double angle, double centreX,
                   double centreY);

// RotateImage with the angle given as its sine and cosine (from a table
// whose bits do not depend on the maths library); the same results when
// they are std::sin(angle) and std::cos(angle).
Status RotateImageBy(GreyView source, uint8_t* destination, double sine, double cosine,
                     double centreX, double centreY);

}  // namespace bz

#endif
