// The dark-run test in three directions: a run starts at a dark pixel and
// has at least 7 dark pixels among the ten that begin with it, counting only
// pixels inside the picture. A start pixel outside the picture is no run.
#include "geometry/dark_run.h"

#include <cstddef>

namespace bz {

namespace {

constexpr int32_t kRunWindow = 10;

// Dark pixels among the ten from `start`, stepping `step` bytes, where
// `pixelsLeft` pixels (the start one included) lie inside the picture that
// way.
int32_t DarkCount(const uint8_t* start, std::ptrdiff_t step, int32_t pixelsLeft) {
    int32_t dark = 0;
    // The whole window, the common case, as a loop of fixed length that
    // the compiler writes out; the rest only near the picture's edge.
    const int32_t count = pixelsLeft < kRunWindow ? pixelsLeft : kRunWindow;
    if (count == kRunWindow) {
        for (int32_t i = 0; i < kRunWindow; ++i) {
            if (start[i * step] < kDarkLimit) ++dark;
        }
        return dark;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (start[i * step] < kDarkLimit) ++dark;
    }
    return dark;
}

// The run test from `start`, as DarkCount reads it.
bool IsDarkRun(const uint8_t* start, std::ptrdiff_t step, int32_t pixelsLeft) {
    if (*start >= kDarkLimit) return false;
    return DarkCount(start, step, pixelsLeft) >= kRunMinimum;
}

}  // namespace

bool IsDarkRunDown(GreyView picture, int32_t x, int32_t y) {
    if (!picture.Contains(x, y)) return false;
    return IsDarkRun(picture.row(y) + x, picture.width, picture.height - y);
}

bool IsDarkRunUp(GreyView picture, int32_t x, int32_t y) {
    if (!picture.Contains(x, y)) return false;
    return IsDarkRun(picture.row(y) + x, -static_cast<std::ptrdiff_t>(picture.width), y + 1);
}

int32_t DarkCountDown(GreyView picture, int32_t x, int32_t y) {
    return DarkCount(picture.row(y) + x, picture.width, picture.height - y);
}

int32_t DarkCountUp(GreyView picture, int32_t x, int32_t y) {
    return DarkCount(picture.row(y) + x, -static_cast<std::ptrdiff_t>(picture.width), y + 1);
}

bool IsDarkRunRight(GreyView picture, int32_t x, int32_t y) {
    if (!picture.Contains(x, y)) return false;
    return IsDarkRun(picture.row(y) + x, 1, picture.width - x);
}

}  // namespace bz
