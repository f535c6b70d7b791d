// The projective map from the unit square to a quadrilateral: a symbol
// seen in perspective is sampled in its own (rectified) frame.
#ifndef BZDECODE_READER_HOMOGRAPHY_H
#define BZDECODE_READER_HOMOGRAPHY_H

#include "reader/geometry_types.h"

namespace bz {
namespace engine {

struct Homography {
    // Row-major 3 x 3; (u, v, 1) maps to (m0 u + m1 v + m2, m3 u + m4 v + m5) / (m6 u + m7 v + m8).
    double m[9];

    Point Map(double u, double v) const {
        const double w = m[6] * u + m[7] * v + m[8];
        return Point{(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
    }
};

// The map that takes (0, 0), (1, 0), (1, 1), (0, 1) to quad's top-left,
// top-right, bottom-right and bottom-left corners. False when three of the
// corners are (nearly) on one line, which no symbol outline is.
bool HomographyFromUnitSquare(const Quad& quad, Homography* map);

}  // namespace engine
}  // namespace bz

#endif
