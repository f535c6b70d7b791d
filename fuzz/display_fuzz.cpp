// Painting with arbitrary picture sizes, positions, scales and rasters:
// nothing is written outside the host's raster, the record is only read,
// and the codes are the display's.
//
// Input: picture width and height (1 ... 64), raster width, height and
// stride padding, x and y, the scale's bits, then the pixels.
#include <cstring>
#include <vector>

#include "bzdecode.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    const int32_t width = in.In(-2, 64);
    const int32_t height = in.In(-2, 64);
    const int32_t rasterWidth = in.In(0, 96);
    const int32_t rasterHeight = in.In(0, 96);
    const int32_t padding = in.In(-2, 8);
    const int32_t x = static_cast<int16_t>(in.U16());
    const int32_t y = static_cast<int16_t>(in.U16());
    uint32_t scaleBits = static_cast<uint32_t>(in.U16()) | static_cast<uint32_t>(in.U16()) << 16;
    float scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    const size_t pixelCount = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 1;
    std::vector<uint8_t> pixels = in.Rest(pixelCount);
    const std::vector<uint8_t> original = pixels;

    const int32_t stride = rasterWidth + padding;
    // The raster is exactly as large as the host says it is, so a write past
    // it is caught.
    const size_t rasterPixels =
        stride > 0 && rasterHeight > 0 ? static_cast<size_t>(stride) * rasterHeight : 0;
    std::vector<uint32_t> raster(rasterPixels == 0 ? 1 : rasterPixels, 0x123456);
    BzDeviceContext dc{rasterPixels == 0 ? nullptr : raster.data(), rasterWidth, rasterHeight,
                       stride, 0};

    static BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels.data();
    record.width = width;
    record.height = height;
    static BzBarImage before;
    std::memcpy(&before, &record, sizeof record);
    const int result = BzShowBarImage(&record, &dc, x, y, scale);
    bzfuzz::Check(result == BzOk || result == BzErrImageSize || result == BzErrMemory,
                  "the display's codes");
    bzfuzz::Check(std::memcmp(&before, &record, sizeof record) == 0 && pixels == original,
                  "the display only reads the record");
    return 0;
}
