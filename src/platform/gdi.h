// The three device-context painting calls the display needs, and the
// bitmap description they take.
//
// On Windows these forward to the system's painting functions with the
// output handle of the host's device-context object (gdi_win32.cpp); this
// header names the handle's type without the system headers, so that the
// display code does not see their macros.
// Everywhere else they paint into the host's BzDeviceContext raster
// (gdi_software.cpp).
#ifndef BZDECODE_PLATFORM_GDI_H
#define BZDECODE_PLATFORM_GDI_H

#include <cstdint>

#include "bzdecode.h"

#ifdef _WIN32
struct HDC__;  // the system's HDC is HDC__* (its headers' STRICT handles)
#endif

namespace bz {

// Bitmap information header, 40 bytes, laid out as the platform expects.
struct BitmapInfoHeader {
    uint32_t size;           // 40
    int32_t width;           // pixels per row
    int32_t height;          // rows; negative when the top row comes first
    uint16_t planes;         // 1
    uint16_t bitCount;       // bits per pixel
    uint32_t compression;    // 0: uncompressed
    uint32_t sizeImage;      // 0 is allowed for uncompressed pixels
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;        // colour-table entries; 0 means all 256
    uint32_t clrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the information header is 40 bytes");

// One colour-table entry, in the platform's byte order.
struct RgbQuad {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};
static_assert(sizeof(RgbQuad) == 4, "a colour-table entry is 4 bytes");

// Header followed by a full 8-bit colour table.
struct BitmapInfo {
    BitmapInfoHeader header;
    RgbQuad colors[256];
};
static_assert(sizeof(BitmapInfo) == 40 + 256 * 4, "no padding after the header");

constexpr int kColorOnColor = 3;          // stretch mode: drop rows and columns
constexpr uint32_t kDibRgbColors = 0;     // colour table holds RGB values
constexpr uint32_t kSrcCopy = 0x00CC0020; // raster operation: replace

#ifdef _WIN32
using DeviceHandle = HDC__*;
#else
using DeviceHandle = BzDeviceContext*;
#endif

// The handle to paint through for the dc argument a host passed in.
DeviceHandle DeviceHandleOf(void* dc);

// Sets the stretch mode and returns the previous one, or 0 when refused.
int SetStretchBltMode(DeviceHandle dc, int mode);

// Scales the source rectangle of the bitmap into the destination rectangle.
// Returns the number of source rows, or 0 when refused.
int StretchDIBits(DeviceHandle dc, int xDest, int yDest, int destWidth, int destHeight,
                  int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BitmapInfo* info, uint32_t usage, uint32_t rop);

// Draws the source rectangle of the bitmap at its own size. Returns the
// number of scan lines given, or 0 when refused.
int SetDIBitsToDevice(DeviceHandle dc, int xDest, int yDest, uint32_t width, uint32_t height,
                      int xSrc, int ySrc, uint32_t startScan, uint32_t scanLines,
                      const void* bits, const BitmapInfo* info, uint32_t usage);

}  // namespace bz

#endif
