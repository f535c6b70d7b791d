// Turns a grey picture about a centre by inverse mapping: every destination
// pixel samples the source at its position turned by +angle, bilinearly.
#include "geometry/rotation.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/memory.h"

namespace bz {

namespace {
constexpr uint8_t kWhite = 255;
}

Status RotateImage(GreyView source, uint8_t* destination, double angle, double centreX,
                   double centreY) {
    return RotateImageBy(source, destination, std::sin(angle), std::cos(angle), centreX,
                         centreY);
}

Status RotateImageBy(GreyView picture, uint8_t* destination, double sine, double cosine,
                     double centreX, double centreY) {
    const uint8_t* source = picture.data;
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    const double s = sine;
    const double c = cosine;

    const std::size_t pixelCount = picture.size();
    // The result is built apart, so source and destination may be one buffer.
    ScratchArray<uint8_t> work(pixelCount);
    if (!work) return Status::Failed;
    if (pixelCount == 0) return Status::Ok;  // an empty picture has nothing to turn
    std::memset(work.get(), kWhite, pixelCount);

    const double lastColumn = width - 1;
    const double lastRow = height - 1;
    for (int32_t y = 0; y < height; ++y) {
        const double rowSin = (y - centreY) * s;
        const double rowCos = (y - centreY) * c;
        uint8_t* out = work.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            const double sx = (x - centreX) * c - rowSin + centreX;
            const double sy = (x - centreX) * s + rowCos + centreY;
            // The range tests come first, so no out-of-range (or NaN)
            // position is ever converted to an integer. Positions less than a
            // pixel left of or above the picture stay white, like the rest of
            // the outside, rather than being extrapolated from the edge.
            if (sx >= 0.0 && sx < lastColumn && sy >= 0.0 && sy < lastRow) {
                const int32_t ix = static_cast<int32_t>(sx);
                const int32_t iy = static_cast<int32_t>(sy);
                const double fx = sx - ix;
                const double fy = sy - iy;
                const uint8_t* p = source +
                                   static_cast<std::size_t>(iy) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(ix);
                const int32_t p00 = p[0];
                const int32_t p10 = p[1];
                const int32_t p01 = p[width];
                const int32_t p11 = p[width + 1];
                const double v = p00 + fx * (p10 - p00) + fy * (p01 - p00) +
                                 fx * fy * (p00 - p10 - p01 + p11);
                // Truncated, not rounded; v stays within (-1, 256) so the
                // integer is 0 ... 255.
                out[x] = static_cast<uint8_t>(static_cast<int32_t>(v));
            } else if (sx >= lastColumn && sx < width && sy >= lastRow && sy < height) {
                out[x] = source[pixelCount - 1];
            }
        }
    }

    std::memcpy(destination, work.get(), pixelCount);
    return Status::Ok;
}

}  // namespace bz
