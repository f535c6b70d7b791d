// Windows: the painting calls go straight to the system, through the
// output handle of the host's device-context object. The object is read
// through the layout the public header states (BzCDCLayout), so no class
// library headers are needed.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <type_traits>

#include "platform/gdi.h"

namespace bz {

// The checks stop the build if handle type, structure sizes or constants drift from the system's,
// which lets the functions below pass their arguments on unconverted. A caller first gets a handle
// from DeviceHandleOf and then gives it to the painting calls, whose results come back unchanged.
static_assert(std::is_same<DeviceHandle, HDC>::value, "our handle type is the system's HDC");
// Only sizes are compared, so the field order in gdi.h must be kept matching by hand.
static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER),
              "our header has the system's layout");
static_assert(sizeof(RgbQuad) == sizeof(RGBQUAD), "our colour entry has the system's layout");
// BITMAPINFO itself declares a single colour entry, so the expected size is summed instead: 40 +
// 256 * 4 = 1064 bytes.
static_assert(sizeof(BitmapInfo) == sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD),
              "our bitmap description has the system's layout");
static_assert(kDibRgbColors == DIB_RGB_COLORS && kSrcCopy == SRCCOPY &&
                  kColorOnColor == COLORONCOLOR,
              "our constants are the system's");

// Reads through dc unchecked, so it must not be null; BzShowBarImage returns BzErrNoDC before
// getting here. The handle remains the host's and is not released here.
DeviceHandle DeviceHandleOf(void* dc) {
    return static_cast<HDC>(static_cast<const BzCDCLayout*>(dc)->hDC);
}

// Without the leading :: the call would match this function and the system's equally well and be
// ambiguous.
int SetStretchBltMode(DeviceHandle dc, int mode) { return ::SetStretchBltMode(dc, mode); }

int StretchDIBits(DeviceHandle dc, int xDest, int yDest, int destWidth, int destHeight,
                  int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BitmapInfo* info, uint32_t usage, uint32_t rop) {
    return ::StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                           srcHeight, bits, reinterpret_cast<const BITMAPINFO*>(info), usage,
                           rop);
}

int SetDIBitsToDevice(DeviceHandle dc, int xDest, int yDest, uint32_t width, uint32_t height,
                      int xSrc, int ySrc, uint32_t startScan, uint32_t scanLines,
                      const void* bits, const BitmapInfo* info, uint32_t usage) {
    return ::SetDIBitsToDevice(dc, xDest, yDest, width, height, xSrc, ySrc, startScan,
                               scanLines, bits, reinterpret_cast<const BITMAPINFO*>(info),
                               usage);
}

}  // namespace bz

#endif
