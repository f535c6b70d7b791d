// Twice the size by linear interpolation: the centre of output pixel 2i
// lies a quarter pixel before source pixel i's, that of 2i + 1 a quarter
// after, so each output is 3/4 of its own source pixel and 1/4 of the
// neighbour on that side (the border pixel itself at the picture's edge).
// Rows first into 4x fixed point, then columns, rounded once at the end.
#include "reader/upsample.h"

#include <cstddef>

namespace bz {
namespace engine {

OwnedPicture UpsampleTwice(GreyView picture) {
    OwnedPicture out;
    if (picture.size() == 0) return out;
    const int64_t width = int64_t{2} * picture.width, height = int64_t{2} * picture.height;
    if (width * height > INT32_MAX) return out;
    const std::size_t w = static_cast<std::size_t>(width);
    // Each source row widened, in quarters of a grey level.
    std::vector<uint16_t> wide(w * static_cast<std::size_t>(picture.height));
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.row(y);
        uint16_t* dst = wide.data() + static_cast<std::size_t>(y) * w;
        const int32_t last = picture.width - 1;
        for (int32_t x = 0; x < picture.width; ++x) {
            const int32_t before = row[x > 0 ? x - 1 : 0], after = row[x < last ? x + 1 : last];
            dst[2 * x] = static_cast<uint16_t>(3 * row[x] + before);
            dst[2 * x + 1] = static_cast<uint16_t>(3 * row[x] + after);
        }
    }
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.pixels.resize(w * static_cast<std::size_t>(height));
    const int32_t last = picture.height - 1;
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint16_t* here = wide.data() + static_cast<std::size_t>(y) * w;
        const uint16_t* above = wide.data() + static_cast<std::size_t>(y > 0 ? y - 1 : 0) * w;
        const uint16_t* below = wide.data() + static_cast<std::size_t>(y < last ? y + 1 : last) * w;
        uint8_t* top = out.pixels.data() + static_cast<std::size_t>(2 * y) * w;
        uint8_t* bottom = top + w;
        for (std::size_t x = 0; x < w; ++x) {
            // Sixteenths of a grey level, rounded half up.
            top[x] = static_cast<uint8_t>((3 * here[x] + above[x] + 8) >> 4);
            bottom[x] = static_cast<uint8_t>((3 * here[x] + below[x] + 8) >> 4);
        }
    }
    return out;
}

}  // namespace engine
}  // namespace bz
