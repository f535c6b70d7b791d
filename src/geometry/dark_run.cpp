// The dark-run test in three directions: a run starts at a dark pixel and
// has at least 7 dark pixels among the ten that begin with it, counting only
// pixels inside the picture. A start pixel outside the picture is no run.
#include "geometry/dark_run.h"

#include <cstddef>

namespace bz {

namespace {

constexpr int32_t kRunWindow = 10;
constexpr int32_t kRunMinimum = 7;

bool InsidePicture(int32_t width, int32_t height, int32_t x, int32_t y) {
    return x >= 0 && x < width && y >= 0 && y < height;
}

const uint8_t* PixelAt(const uint8_t* image, int32_t width, int32_t x, int32_t y) {
    return image + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

// The run test from `start`, stepping `step` bytes, where `pixelsLeft`
// pixels (the start one included) lie inside the picture that way.
bool IsDarkRun(const uint8_t* start, std::ptrdiff_t step, int32_t pixelsLeft) {
    if (*start >= kDarkLimit) return false;
    const int32_t count = pixelsLeft < kRunWindow ? pixelsLeft : kRunWindow;
    int32_t dark = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (start[i * step] < kDarkLimit) ++dark;
    }
    return dark >= kRunMinimum;
}

}  // namespace

bool IsDarkRunDown(const uint8_t* image, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (!InsidePicture(width, height, x, y)) return false;
    return IsDarkRun(PixelAt(image, width, x, y), width, height - y);
}

bool IsDarkRunUp(const uint8_t* image, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (!InsidePicture(width, height, x, y)) return false;
    return IsDarkRun(PixelAt(image, width, x, y), -static_cast<std::ptrdiff_t>(width), y + 1);
}

bool IsDarkRunRight(const uint8_t* image, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (!InsidePicture(width, height, x, y)) return false;
    return IsDarkRun(PixelAt(image, width, x, y), 1, width - x);
}

}  // namespace bz
