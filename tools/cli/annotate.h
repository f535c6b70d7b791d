// --annotate: a picture with what the reader found drawn on it, for a
// person to see where each symbol was read and which way round.
#ifndef BZDECODE_TOOLS_CLI_ANNOTATE_H
#define BZDECODE_TOOLS_CLI_ANNOTATE_H

#include <cstdint>
#include <vector>

#include "bzreader.h"

namespace bzcli {

// 8-bit RGB, 3 bytes a pixel, width x height, top row first, no padding.
struct RgbPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The colours drawn: the outline and corner marks, and the numbers (the
// corners' order and the symbols' indices).
constexpr uint8_t kOutlineColour[3] = {255, 0, 0};
constexpr uint8_t kLabelColour[3] = {0, 64, 255};

// The grey picture (width x height bytes, rows stride bytes apart) as
// RGB, with each symbol's outline (the four corners joined in order), a
// square mark on each corner, the corners' order (0 top-left in reading
// order, then clockwise) beside them and the symbol's index in the
// engine's order at its centre. The numbers are drawn first, so that the
// outline colour lies on every corner's own pixel whatever overlaps it.
// Line widths and number sizes grow with the picture. Corners outside the
// picture are drawn as far as the picture reaches. False when the picture
// is too large to hold in RGB.
bool AnnotatePicture(const uint8_t* grey, int32_t width, int32_t height, int32_t stride,
                     const std::vector<bzreader::ReadResult>& symbols, RgbPicture* out);

}  // namespace bzcli

#endif
