// Windows: the painting calls go straight to the system, through the
// output handle of the host's device-context object.
#ifdef _WIN32

#include <afxwin.h>

#include "platform/gdi.h"

namespace bz {

static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER),
              "our header has the system's layout");
static_assert(sizeof(RgbQuad) == sizeof(RGBQUAD), "our colour entry has the system's layout");

DeviceHandle DeviceHandleOf(void* dc) { return static_cast<CDC*>(dc)->m_hDC; }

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
