// Painting into the host's BzDeviceContext raster where the system has no
// device contexts of its own. Only what the display uses is provided:
// uncompressed 8-bit bitmaps with a full RGB colour table, stored top row
// first (negative height) or bottom row first, painted with the replace
// operation.
//
// Scaling picks the nearest source pixel: destination pixel k (counted from
// the destination origin along one axis, 0 <= k < |destination size|) takes
// source pixel floor((k + 0.5) * source size / |destination size|). This
// drops whole rows and columns when shrinking and repeats them when
// enlarging; every stretch mode paints this way.
//
// A negative destination size mirrors the picture along that axis: the
// rectangle then covers origin + size + 1 .. origin, and source pixel 0
// lands on the origin.
//
// Destination pixels outside the raster are skipped, and the loops only
// visit pixels inside it, so a huge destination costs no more than the
// raster. A raster with null pixels, a size that is not positive, a stride
// smaller than its width, or more pixels than can be addressed takes no
// paint; nor does a bitmap description other than the above, a source
// rectangle that is empty or leaves the bitmap, or a destination size of 0.
#ifndef _WIN32

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"

namespace bz {
namespace {

constexpr int kFirstStretchMode = 1;
constexpr int kLastStretchMode = 4;

bool UsableRaster(const BzDeviceContext* dc) {
    if (dc == nullptr || dc->pixels == nullptr) return false;
    if (dc->width <= 0 || dc->height <= 0 || dc->stride < dc->width) return false;
    const uint64_t pixelCount = static_cast<uint64_t>(dc->stride) * static_cast<uint64_t>(dc->height);
    return pixelCount <= static_cast<uint64_t>(PTRDIFF_MAX) / sizeof(uint32_t);
}

bool UsableBitmap(const BitmapInfo* info, uint32_t usage) {
    if (info == nullptr || usage != kDibRgbColors) return false;
    const BitmapInfoHeader& header = info->header;
    return header.size == sizeof(BitmapInfoHeader) && header.planes == 1 &&
           header.bitCount == 8 && header.compression == 0 && header.width > 0 &&
           header.height != 0 && header.height != INT32_MIN &&
           (header.clrUsed == 0 || header.clrUsed == 256);
}

int64_t BitmapRows(const BitmapInfoHeader& header) {
    return header.height < 0 ? -static_cast<int64_t>(header.height) : header.height;
}

// Source rectangle in bitmap coordinates: from the top-left corner for a
// top-row-first bitmap, from the bottom-left corner otherwise.
struct SourceRect {
    int64_t x;
    int64_t y;
    int64_t width;
    int64_t height;
};

bool InsideBitmap(const BitmapInfoHeader& header, const SourceRect& source) {
    return source.width > 0 && source.height > 0 && source.x >= 0 && source.y >= 0 &&
           source.x + source.width <= header.width &&
           source.y + source.height <= BitmapRows(header);
}

// The part of one destination axis that falls inside the raster:
// destination pixels first <= k < end, at raster position origin + step * k.
struct VisibleSpan {
    int64_t origin;
    int64_t step;
    int64_t first;
    int64_t end;
};

VisibleSpan ClipAxis(int64_t origin, int64_t size, int64_t rasterSize) {
    VisibleSpan span{origin, size > 0 ? 1 : -1, 0, 0};
    const int64_t count = size > 0 ? size : -size;
    if (size > 0) {
        span.first = origin < 0 ? -origin : 0;
        span.end = rasterSize - origin < count ? rasterSize - origin : count;
    } else {
        span.first = origin - rasterSize + 1 > 0 ? origin - rasterSize + 1 : 0;
        span.end = origin + 1 < count ? origin + 1 : count;
    }
    return span;
}

// floor((k + 0.5) * sourceSize / destCount) in exact integers. With k and
// the sizes below 2^31 the product stays below 2^63.
int64_t NearestSource(int64_t k, int64_t sourceSize, int64_t destCount) {
    return ((2 * k + 1) * sourceSize) / (2 * destCount);
}

void PaintBitmap(BzDeviceContext* dc, int64_t xDest, int64_t yDest, int64_t destWidth,
                 int64_t destHeight, const SourceRect& source, const uint8_t* bits,
                 const BitmapInfo& info) {
    const BitmapInfoHeader& header = info.header;
    const int64_t rows = BitmapRows(header);
    const int64_t strideBytes = (static_cast<int64_t>(header.width) + 3) / 4 * 4;
    const bool topRowFirst = header.height < 0;
    // Source row of the rectangle's top edge, counted from the picture's top.
    const int64_t sourceTop = topRowFirst ? source.y : rows - (source.y + source.height);

    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const RgbQuad& entry = info.colors[i];
        colours[i] = static_cast<uint32_t>(entry.red) << 16 |
                     static_cast<uint32_t>(entry.green) << 8 | entry.blue;
    }

    const int64_t destColumns = destWidth > 0 ? destWidth : -destWidth;
    const int64_t destRows = destHeight > 0 ? destHeight : -destHeight;
    const VisibleSpan across = ClipAxis(xDest, destWidth, dc->width);
    const VisibleSpan down = ClipAxis(yDest, destHeight, dc->height);
    for (int64_t k = down.first; k < down.end; ++k) {
        const int64_t pictureRow = sourceTop + NearestSource(k, source.height, destRows);
        const int64_t storedRow = topRowFirst ? pictureRow : rows - 1 - pictureRow;
        const uint8_t* sourceRow = bits + storedRow * strideBytes;
        uint32_t* rasterRow = dc->pixels + (down.origin + down.step * k) * dc->stride;
        for (int64_t j = across.first; j < across.end; ++j) {
            const int64_t column = source.x + NearestSource(j, source.width, destColumns);
            rasterRow[across.origin + across.step * j] = colours[sourceRow[column]];
        }
    }
}

}  // namespace

DeviceHandle DeviceHandleOf(void* dc) { return static_cast<BzDeviceContext*>(dc); }

// The previous mode is returned as stored; a raster the host never painted
// into may hold 0 there.
int SetStretchBltMode(DeviceHandle dc, int mode) {
    if (dc == nullptr || mode < kFirstStretchMode || mode > kLastStretchMode) return 0;
    const int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

int StretchDIBits(DeviceHandle dc, int xDest, int yDest, int destWidth, int destHeight,
                  int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BitmapInfo* info, uint32_t usage, uint32_t rop) {
    if (!UsableRaster(dc) || bits == nullptr || !UsableBitmap(info, usage)) return 0;
    if (rop != kSrcCopy || destWidth == 0 || destHeight == 0) return 0;
    const SourceRect source{xSrc, ySrc, srcWidth, srcHeight};
    if (!InsideBitmap(info->header, source)) return 0;
    PaintBitmap(dc, xDest, yDest, destWidth, destHeight, source,
                static_cast<const uint8_t*>(bits), *info);
    return srcHeight;
}

// Only whole bitmaps are taken (first scan line 0, every scan line given);
// the source rectangle may be any part of them.
int SetDIBitsToDevice(DeviceHandle dc, int xDest, int yDest, uint32_t width, uint32_t height,
                      int xSrc, int ySrc, uint32_t startScan, uint32_t scanLines,
                      const void* bits, const BitmapInfo* info, uint32_t usage) {
    if (!UsableRaster(dc) || bits == nullptr || !UsableBitmap(info, usage)) return 0;
    if (startScan != 0 || scanLines != BitmapRows(info->header)) return 0;
    if (width > INT32_MAX || height > INT32_MAX) return 0;
    const SourceRect source{xSrc, ySrc, width, height};
    if (!InsideBitmap(info->header, source)) return 0;
    PaintBitmap(dc, xDest, yDest, width, height, source, static_cast<const uint8_t*>(bits),
                *info);
    return static_cast<int>(scanLines);
}

}  // namespace bz

#endif
