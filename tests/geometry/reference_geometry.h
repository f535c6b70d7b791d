// The straightforward forms of the skew vote, the turn and the levelling,
// kept in the test build so that the library's faster forms can be compared
// with them output for output.
#ifndef BZDECODE_TESTS_GEOMETRY_REFERENCE_GEOMETRY_H
#define BZDECODE_TESTS_GEOMETRY_REFERENCE_GEOMETRY_H

#include <cstdint>
#include <vector>

#include "core/borders.h"
#include "core/grey_view.h"
#include "geometry/trig_tables.h"

namespace bztest {

// The vote into the full accumulator of distanceCount x 3600 counters and a
// scan of every cell, distance outer, angle inner, strictly greater
// replacing. Returns the winning count (0 when nothing was voted) and
// writes the winning angle in degrees and its index. No allocation failure:
// the counters live in a std::vector.
int32_t ReferenceEstimateSkew(const int32_t* profile, int32_t width, int32_t height,
                              double* angle, int32_t* angleIndex);

// The per-pixel bilinear loop into a white working picture, copied into
// the result: source turned by (sine, cosine) about (centreX, centreY).
std::vector<uint8_t> ReferenceRotate(bz::GreyView source, double sine, double cosine,
                                     double centreX, double centreY);

// What levelling makes of a picture: the vote on its top-edge profile, the
// turn from the table, the turned picture and its four borders.
struct ReferenceLevelled {
    int32_t votes = 0;
    int32_t angleIndex = 0;
    double degrees = 0.0;
    bz::SineCosine turn{};
    std::vector<uint8_t> pixels;
    bz::Borders borders{};
};
ReferenceLevelled ReferenceLevel(bz::GreyView picture);

// The four borders of a picture as it is, left, top, right, bottom.
bz::Borders ReferenceBorders(bz::GreyView picture);

}  // namespace bztest

#endif
