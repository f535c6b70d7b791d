// A C++ host that paints as a class-library program does: BzShowBarImage
// gets a pointer to the host's device-context object, here a class shaped
// like the class library's (a polymorphic base, then the output handle as
// its first data member), holding a memory device context with a 32-bit
// DIB section whose pixels are read back and checked. The same is done
// through the header's BzCDCLayout, as a host without the class library
// would.
//
//   cdc_host picture.bmp expected-payload-file
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bzdecode.h"

namespace {

class ObjectBase {  // the class library's root class has a virtual table
public:
    virtual ~ObjectBase() = default;
};

class DeviceContextObject : public ObjectBase {
public:
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;
    virtual int Describe() const { return 0; }
};

struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    bool Open(int w, int h) {
        width = w;
        height = h;
        BITMAPINFO info;
        std::memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dc == nullptr || bitmap == nullptr) return false;
        pixels = static_cast<uint32_t*>(bits);
        previous = SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i) pixels[i] = 0x00123456;
        return true;
    }
    ~Canvas() {
        if (previous != nullptr) SelectObject(dc, previous);
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
    }
};

// The picture at scale (1 or an integer factor, or 0: own size) painted at
// (x, y) must show grey g at each of its pixels and leave the rest alone.
bool Painted(const Canvas& canvas, const BzBarImage& record, int x, int y, int factor) {
    GdiFlush();
    for (int cy = 0; cy < canvas.height; ++cy) {
        for (int cx = 0; cx < canvas.width; ++cx) {
            const int px = (cx - x) / factor;
            const int py = (cy - y) / factor;
            const bool inside = cx >= x && cy >= y && px < record.width && py < record.height;
            const uint32_t want =
                inside ? record.image[py * record.width + px] * 0x010101u : 0x00123456u;
            const uint32_t got = canvas.pixels[cy * canvas.width + cx] & 0x00FFFFFFu;
            if (got != want) {
                std::fprintf(stderr, "pixel (%d, %d): %06x, expected %06x\n", cx, cy,
                             static_cast<unsigned>(got), static_cast<unsigned>(want));
                return false;
            }
        }
    }
    return GetStretchBltMode(canvas.dc) == COLORONCOLOR;
}

BzBarImage record;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    BzPDF417Init(&record);
    if (BzLoadBmpfile(argv[1], &record) != BzOk || BzPDF417Decode(&record) != BzOk) return 1;
    std::FILE* file = std::fopen(argv[2], "rb");
    if (file == nullptr) return 2;
    unsigned char expected[BZ_DATA_CAPACITY + 1];
    const size_t length = std::fread(expected, 1, sizeof expected, file);
    std::fclose(file);
    if (static_cast<size_t>(record.dataLength) != length ||
        std::memcmp(record.data, expected, length) != 0)
        return 1;

    int failures = 0;
    {
        Canvas canvas;
        if (!canvas.Open(2 * record.width + 10, 2 * record.height + 10)) return 1;
        DeviceContextObject object;
        object.m_hDC = canvas.dc;
        // The layout the library relies on: the handle right after the
        // virtual-table pointer.
        BzCDCLayout seen;
        std::memcpy(&seen, static_cast<const void*>(&object), sizeof seen);
        if (seen.hDC != canvas.dc) return 1;
        if (BzShowBarImage(&record, &object, 3, 4, 2.0f) != BzOk ||
            !Painted(canvas, record, 3, 4, 2)) {
            std::fprintf(stderr, "class-shaped object, scale 2: wrong picture\n");
            ++failures;
        }
    }
    {
        Canvas canvas;
        if (!canvas.Open(record.width + 7, record.height + 5)) return 1;
        BzCDCLayout layout = {nullptr, canvas.dc};
        if (BzShowBarImage(&record, &layout, 5, 2, 0.0f) != BzOk ||
            !Painted(canvas, record, 5, 2, 1)) {
            std::fprintf(stderr, "BzCDCLayout, own size: wrong picture\n");
            ++failures;
        }
    }
    BzPDF417MemoryFree(&record);
    if (failures == 0) std::printf("painted through the device-context object\n");
    return failures == 0 ? 0 : 1;
}
