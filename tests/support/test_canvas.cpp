/*
 * Gives tests a surface to paint on and read back, with one of two backends chosen by _WIN32: a
 * GDI bitmap or a plain vector. Each constructor makes the pixels, fills them and sets the
 * starting stretch mode. dc() returns a pointer into Device, so it is good only while the canvas
 * lives. Painting through that pointer, Fill and Pixels all work on the same memory.
 */
#include "support/test_canvas.h"

#include <cstring>

#include "bzdecode.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace bztest {

#ifdef _WIN32

// bits points into memory that belongs to bitmap, so it ends with the bitmap and is not freed by
// itself.
struct TestCanvas::Device {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
    BzCDCLayout object{nullptr, nullptr};
};

// A 32-bit DIB's rows need no padding: its stride is its width.
TestCanvas::TestCanvas(int32_t width, int32_t height, uint32_t fill)
    : width_(width), height_(height), stride_(width), device_(new Device) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    device_->dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    device_->bitmap = CreateDIBSection(device_->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    device_->bits = static_cast<uint32_t*>(bits);
    if (device_->bitmap != nullptr) device_->previous = SelectObject(device_->dc, device_->bitmap);
    device_->object.hDC = device_->dc;
    Fill(fill);
    SetStretchMode(kInitialStretchMode);
}

TestCanvas::~TestCanvas() {
    // GDI does not delete a bitmap that is still selected into a device context, so the earlier
    // object goes back in first.
    if (device_->previous != nullptr) SelectObject(device_->dc, device_->previous);
    if (device_->bitmap != nullptr) DeleteObject(device_->bitmap);
    if (device_->dc != nullptr) DeleteDC(device_->dc);
}

void* TestCanvas::dc() { return &device_->object; }

std::vector<uint32_t> TestCanvas::Pixels() const {
    GdiFlush();  // painting may be batched
    std::vector<uint32_t> pixels(static_cast<size_t>(stride_) * height_, 0);
    if (device_->bits == nullptr) return pixels;
    // GDI does not define the top byte of a 32-bit pixel, so it is masked off to let colours
    // compare equal.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = device_->bits[i] & 0x00FFFFFFu;
    return pixels;
}

void TestCanvas::Fill(uint32_t value) {
    // Painting still queued would otherwise land on top of the new fill.
    GdiFlush();
    if (device_->bits == nullptr) return;
    for (size_t i = 0; i < static_cast<size_t>(stride_) * height_; ++i) device_->bits[i] = value;
}

int TestCanvas::StretchMode() const { return GetStretchBltMode(device_->dc); }

void TestCanvas::SetStretchMode(int mode) { SetStretchBltMode(device_->dc, mode); }

#else

struct TestCanvas::Device {
    std::vector<uint32_t> raster;
    BzDeviceContext context{};
};

// Three pixels of padding after every row show any write past the width.
TestCanvas::TestCanvas(int32_t width, int32_t height, uint32_t fill)
    : width_(width), height_(height), stride_(width + 3), device_(new Device) {
    // A 10 x 4 canvas has stride 13 and holds 52 values.
    device_->raster.assign(static_cast<size_t>(stride_) * height_, fill);
    device_->context = BzDeviceContext{device_->raster.data(), width, height, stride_,
                                       kInitialStretchMode};
}

TestCanvas::~TestCanvas() = default;

void* TestCanvas::dc() { return &device_->context; }

std::vector<uint32_t> TestCanvas::Pixels() const { return device_->raster; }

void TestCanvas::Fill(uint32_t value) {
    // The size stays the same, so the vector keeps its buffer and the pointer held in context
    // stays valid.
    device_->raster.assign(device_->raster.size(), value);
}

int TestCanvas::StretchMode() const { return device_->context.stretchMode; }

void TestCanvas::SetStretchMode(int mode) { device_->context.stretchMode = mode; }

#endif

}  // namespace bztest
