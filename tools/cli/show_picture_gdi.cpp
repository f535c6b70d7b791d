// Windows: the display paints with GDI into a memory device context that
// holds a DIB section of the raster's size; the painted pixels are then
// copied back into the raster.
#ifdef _WIN32

#include <windows.h>

#include <cstring>

#include "show_picture.h"

namespace bzcli {

namespace {

// A memory device context with a top-down 32-bit DIB section selected into
// it (none for an empty raster), released in the right order.
class MemoryCanvas {
public:
    MemoryCanvas() : dc_(CreateCompatibleDC(nullptr)) {}
    ~MemoryCanvas() {
        if (previous_ != nullptr) SelectObject(dc_, previous_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC dc() const { return dc_; }
    uint32_t* bits() const { return bits_; }

    bool MakeBitmap(int32_t width, int32_t height) {
        BITMAPINFO info;
        std::memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first, as in the raster
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap_ == nullptr || bits == nullptr) return false;
        previous_ = SelectObject(dc_, bitmap_);
        if (previous_ == nullptr || previous_ == HGDI_ERROR) {
            previous_ = nullptr;
            return false;
        }
        bits_ = static_cast<uint32_t*>(bits);
        return true;
    }

private:
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace

int PaintIntoRaster(BzBarImage* record, float scale, Raster* raster, std::string* detail) {
    MemoryCanvas canvas;
    if (canvas.dc() == nullptr) {
        *detail = "cannot make a memory device context";
        return BzErrNoDC;
    }
    const size_t count = raster->pixels.size();
    if (count > 0) {
        if (!canvas.MakeBitmap(raster->width, raster->height)) {
            *detail = "cannot make a " + std::to_string(raster->width) + " x " +
                      std::to_string(raster->height) + " bitmap to paint into";
            return BzErrMemory;
        }
        // A 32-bit DIB pixel is blue, green, red and an unused byte, which
        // read as one little-endian word is the raster's 0x00RRGGBB.
        std::memcpy(canvas.bits(), raster->pixels.data(), count * sizeof(uint32_t));
    }
    // What the library expects in place of the host's device-context
    // object: the handle after a (never read) virtual-table pointer.
    BzCDCLayout layout = {nullptr, canvas.dc()};
    const int result = BzShowBarImage(record, &layout, 0, 0, scale);
    if (count > 0) {
        GdiFlush();  // every queued drawing reaches the bits before they are read
        const uint32_t* bits = canvas.bits();
        for (size_t i = 0; i < count; ++i) raster->pixels[i] = bits[i] & 0x00FFFFFFu;
    }
    return result;
}

}  // namespace bzcli

#endif
