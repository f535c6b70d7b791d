#ifndef BZDECODE_IMAGE_DISPLAY_PAINT_H
#define BZDECODE_IMAGE_DISPLAY_PAINT_H

#include <cstdint>

namespace bz {

// Paints a grey picture (width x height bytes, top row first, no padding)
// into the host's device context dc at (x, y), scaled to destWidth x
// destHeight; when either destination size is 0 it is painted at its own
// size. Leaves the colour-on-colour stretch mode set on dc.
// Returns 1 (BzOk) once the picture was handed to the device context,
// 771 (BzErrImageSize) when its padded copy would not fit a signed 32-bit
// byte count, 768 (BzErrMemory) when its buffers cannot be had; nothing is
// painted in the last two cases.
int PaintGreyImage(void* dc, int32_t x, int32_t y, const uint8_t* pixels, int32_t width,
                   int32_t height, int32_t destWidth, int32_t destHeight);

}  // namespace bz

#endif
