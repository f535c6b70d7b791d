#include "support/picture_flips.h"

#include <cstddef>

namespace bztest {

GreyPicture FlippedLeftRight(const GreyPicture& p) {
    GreyPicture out = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            out.pixels[static_cast<size_t>(y) * p.width + x] =
                p.pixels[static_cast<size_t>(y) * p.width + (p.width - 1 - x)];
    return out;
}

}  // namespace bztest
