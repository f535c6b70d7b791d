// Square-to-quadrilateral map in closed form (the standard construction:
// an affine map when the quad is a parallelogram, otherwise the projective
// terms from the two diagonals' deviation).
#include "reader/homography.h"

#include <cmath>
#include <initializer_list>

namespace bz {
namespace engine {

bool HomographyFromUnitSquare(const Quad& quad, Homography* map) {
    const double x0 = quad.topLeft.x, y0 = quad.topLeft.y;
    const double x1 = quad.topRight.x, y1 = quad.topRight.y;
    const double x2 = quad.bottomRight.x, y2 = quad.bottomRight.y;
    const double x3 = quad.bottomLeft.x, y3 = quad.bottomLeft.y;

    const double dx1 = x1 - x2, dy1 = y1 - y2;
    const double dx2 = x3 - x2, dy2 = y3 - y2;
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    const double det = dx1 * dy2 - dx2 * dy1;
    const double scale = std::fabs(x1 - x0) + std::fabs(y1 - y0) + std::fabs(x3 - x0) +
                         std::fabs(y3 - y0) + 1.0;
    if (!(std::fabs(det) > 1e-9 * scale * scale)) return false;

    const double g = (sx * dy2 - dx2 * sy) / det;
    const double h = (dx1 * sy - sx * dy1) / det;
    double* m = map->m;
    m[0] = x1 - x0 + g * x1;
    m[1] = x3 - x0 + h * x3;
    m[2] = x0;
    m[3] = y1 - y0 + g * y1;
    m[4] = y3 - y0 + h * y3;
    m[5] = y0;
    m[6] = g;
    m[7] = h;
    m[8] = 1.0;
    // Every corner of the square must land in front of the projection.
    for (const double w : {1.0, 1.0 + g, 1.0 + g + h, 1.0 + h})
        if (!(w > 1e-9)) return false;
    return true;
}

}  // namespace engine
}  // namespace bz
