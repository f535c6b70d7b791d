// The picture at twice its size, for symbols whose modules are too fine
// for the locator's scan lines and the grid sampler (under about 1.6
// pixels): bars of one module then span two to four pixels.
#ifndef BZDECODE_READER_UPSAMPLE_H
#define BZDECODE_READER_UPSAMPLE_H

#include <cstdint>
#include <vector>

#include "core/grey_view.h"

namespace bz {
namespace engine {

// A picture the engine made, packed rows.
struct OwnedPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    GreyView view() const { return GreyView{pixels.data(), width, height}; }
};

// picture at twice the width and height, interpolated linearly between
// pixel centres, so that the point (x, y) of the picture is (2x, 2y) of
// the result. Empty (sizes 0) when the result would have more than
// 2^31 - 1 pixels or the picture has none.
OwnedPicture UpsampleTwice(GreyView picture);

}  // namespace engine
}  // namespace bz

#endif
