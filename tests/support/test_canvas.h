// Test support: a device context for the display to paint into, whose
// pixels can be read back. Elsewhere it is a BzDeviceContext raster whose
// rows are wider than the picture area (stride > width); on Windows a
// memory device context holding a top-down 32-bit DIB section, handed to
// the library through an object of the device-context class's layout.
#ifndef BZDECODE_TESTS_SUPPORT_TEST_CANVAS_H
#define BZDECODE_TESTS_SUPPORT_TEST_CANVAS_H

#include <cstdint>
#include <memory>
#include <vector>

namespace bztest {

class TestCanvas {
public:
    // width x height pixels, all set to fill (0x00RRGGBB); the stretch mode
    // starts at kInitialStretchMode.
    TestCanvas(int32_t width, int32_t height, uint32_t fill);
    ~TestCanvas();
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    static constexpr int kInitialStretchMode = 1;  // black-on-white, not the display's

    // The dc argument for BzShowBarImage.
    void* dc();
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Pixels from one row to the next; at least width().
    int32_t stride() const { return stride_; }
    // stride() x height() pixels as 0x00RRGGBB, top row first, padding included.
    std::vector<uint32_t> Pixels() const;
    void Fill(uint32_t value);
    int StretchMode() const;
    void SetStretchMode(int mode);

private:
    struct Device;
    int32_t width_;
    int32_t height_;
    int32_t stride_;
    std::unique_ptr<Device> device_;
};

}  // namespace bztest

#endif
