#ifndef BZDECODE_GEOMETRY_ROTATION_H
#define BZDECODE_GEOMETRY_ROTATION_H

#include <cstdint>

namespace bz {

// Turns source about (centreX, centreY) by angle radians into destination
// (may be the same buffer), bilinear, white where there is no source.
// 1, or -1 with destination untouched when the working picture cannot be had.
int32_t RotateImage(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                    double angle, double centreX, double centreY);

// RotateImage with the angle given as its sine and cosine (from a table
// whose bits do not depend on the maths library); the same results when
// they are std::sin(angle) and std::cos(angle).
int32_t RotateImageBy(const uint8_t* source, int32_t width, int32_t height,
                      uint8_t* destination, double sine, double cosine, double centreX,
                      double centreY);

}  // namespace bz

#endif
