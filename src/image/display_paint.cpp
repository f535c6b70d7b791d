// Wraps a grey picture as an 8-bit bitmap with a grey colour table and
// paints it through the device context.
#include "image/display_paint.h"

#include <cstddef>
#include <cstring>

#include "core/memory.h"
#include "bzdecode.h"
#include "platform/gdi.h"

namespace bz {
namespace {

void DescribeGreyBitmap(BitmapInfo* info, int32_t width, int32_t height) {
    BitmapInfoHeader& header = info->header;
    header.size = sizeof(BitmapInfoHeader);
    header.width = width;
    header.height = -height;  // rows are given top row first
    header.planes = 1;
    header.bitCount = 8;
    header.compression = 0;
    header.sizeImage = 0;
    header.xPelsPerMeter = 0;
    header.yPelsPerMeter = 0;
    header.clrUsed = 0;
    header.clrImportant = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t level = static_cast<uint8_t>(i);
        info->colors[i] = RgbQuad{level, level, level, 0};
    }
}

// The picture's rows at `stride` bytes apart, the bytes between a row's
// end and the stride 0. Rows already a multiple of 4 wide are the picture
// itself; rows narrower than 16 are copied byte by byte, which spares a
// picture of a billion short rows a call for each.
void CopyPadded(const uint8_t* pixels, int32_t width, int32_t height, std::size_t stride,
                uint8_t* copy) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t rows = static_cast<std::size_t>(height);
    if (stride == w) {
        std::memcpy(copy, pixels, w * rows);
        return;
    }
    std::memset(copy, 0, stride * rows);
    constexpr std::size_t kNarrow = 16;
    for (std::size_t row = 0; row < rows; ++row) {
        const uint8_t* from = pixels + row * w;
        uint8_t* to = copy + row * stride;
        if (w < kNarrow) {
            for (std::size_t i = 0; i < w; ++i) to[i] = from[i];
        } else {
            std::memcpy(to, from, w);
        }
    }
}

}  // namespace

int PaintGreyImage(void* dc, int32_t x, int32_t y, const uint8_t* pixels, int32_t width,
                   int32_t height, int32_t destWidth, int32_t destHeight) {
    // Bitmap rows are padded to a multiple of 4 bytes. The copy's size is
    // kept within a signed 32-bit byte count, the platform's limit for a
    // bitmap; 64-bit arithmetic keeps this check from overflowing.
    const int64_t stride = (static_cast<int64_t>(width) + 3) / 4 * 4;
    const int64_t copySize = stride * height;
    if (width <= 0 || height <= 0 || copySize > INT32_MAX) return BzErrImageSize;

    ScratchArray<BitmapInfo> info(1);
    if (!info) return BzErrMemory;
    ScratchArray<uint8_t> copy(static_cast<std::size_t>(copySize));
    if (!copy) return BzErrMemory;

    DescribeGreyBitmap(info.get(), width, height);
    CopyPadded(pixels, width, height, static_cast<std::size_t>(stride), copy.get());

    // The outcome of the painting calls is not examined: the host sees the
    // result on its device, not in our return value. The calls are qualified
    // so that on Windows the system's functions of the same names, found
    // through the handle's type, do not compete with ours.
    const DeviceHandle device = DeviceHandleOf(dc);
    bz::SetStretchBltMode(device, kColorOnColor);
    if (destWidth != 0 && destHeight != 0) {
        bz::StretchDIBits(device, x, y, destWidth, destHeight, 0, 0, width, height,
                          copy.get(), info.get(), kDibRgbColors, kSrcCopy);
    } else {
        bz::SetDIBitsToDevice(device, x, y, static_cast<uint32_t>(width),
                              static_cast<uint32_t>(height), 0, 0, 0,
                              static_cast<uint32_t>(height), copy.get(), info.get(),
                              kDibRgbColors);
    }
    return BzOk;
}

}  // namespace bz
