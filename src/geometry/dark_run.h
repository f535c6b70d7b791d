#ifndef BZDECODE_GEOMETRY_DARK_RUN_H
#define BZDECODE_GEOMETRY_DARK_RUN_H

#include <cstdint>

namespace bz {

constexpr uint8_t kDarkLimit = 155;  // a pixel below this is dark

// True when (x, y) is dark and at least 7 of the ten pixels starting there
// in the test's direction, counting only those inside the picture, are dark.
// A start pixel outside the picture is no run.
bool IsDarkRunDown(const uint8_t* image, int32_t width, int32_t height, int32_t x, int32_t y);
bool IsDarkRunUp(const uint8_t* image, int32_t width, int32_t height, int32_t x, int32_t y);
bool IsDarkRunRight(const uint8_t* image, int32_t width, int32_t height, int32_t x, int32_t y);

}  // namespace bz

#endif
