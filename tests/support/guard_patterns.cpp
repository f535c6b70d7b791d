#include "support/guard_patterns.h"

#include <algorithm>
#include <cstddef>

namespace bztest {

namespace {

// Bar and space widths in modules, bar first.
constexpr int kStart[] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int kStop[] = {7, 1, 1, 3, 1, 1, 1, 2, 1};

// Draws one pattern's bars into row y from x (in pixels); returns the x
// after it. Stops at the picture's right side.
int32_t DrawPattern(const int* widths, int count, int32_t module, int32_t x, int32_t width,
                    uint8_t* row) {
    for (int i = 0; i < count; ++i) {
        const int32_t end = std::min(width, x + widths[i] * module);
        if (i % 2 == 0)
            for (int32_t p = std::max(0, x); p < end; ++p) row[p] = 0;
        x += widths[i] * module;
    }
    return x;
}

}  // namespace

GreyPicture RepeatedGuardPatterns(int32_t width, int32_t height, const GuardPatternLayout& layout) {
    GreyPicture picture;
    if (width <= 0 || height <= 0 || layout.module <= 0 || layout.bandHeight <= 0 ||
        layout.bandGap < 0 || layout.patternGap < 0)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
    // One row of patterns, then copied into every row of every band.
    std::vector<uint8_t> row(static_cast<std::size_t>(width), 255);
    const int32_t gap = layout.patternGap * layout.module;
    // A start pattern ends in a space of 3 modules, which only the bar
    // after it bounds: its stop follows at once, and the gap after that.
    for (int32_t x = gap; x < width;) {
        x = DrawPattern(kStart, 8, layout.module, x, width, row.data());
        if (x >= width) break;
        x = DrawPattern(kStop, 9, layout.module, x, width, row.data()) + gap;
    }
    const int32_t period = layout.bandHeight + layout.bandGap;
    for (int32_t y = layout.bandGap; y < height; ++y) {
        if ((y - layout.bandGap) % period >= layout.bandHeight) continue;
        std::copy(row.begin(), row.end(),
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return picture;
}

}  // namespace bztest
