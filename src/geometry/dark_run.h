#ifndef BZDECODE_GEOMETRY_DARK_RUN_H
#define BZDECODE_GEOMETRY_DARK_RUN_H

#include <cstdint>

#include "core/grey_view.h"

namespace bz {

constexpr uint8_t kDarkLimit = 155;  // a pixel below this is dark
constexpr int32_t kRunMinimum = 7;   // dark pixels a run needs among its ten

// True when (x, y) is dark and at least 7 of the ten pixels starting there
// in the test's direction, counting only those inside the picture, are dark.
// A start pixel outside the picture is no run.
bool IsDarkRunDown(GreyView picture, int32_t x, int32_t y);
bool IsDarkRunUp(GreyView picture, int32_t x, int32_t y);
bool IsDarkRunRight(GreyView picture, int32_t x, int32_t y);

// How many of the ten pixels from (x, y) down (up), counting only those
// inside the picture, are dark: the count the run test compares with
// kRunMinimum, for scans that learn from a failed test which starts after
// it must fail too. (x, y) lies inside the picture.
int32_t DarkCountDown(GreyView picture, int32_t x, int32_t y);
int32_t DarkCountUp(GreyView picture, int32_t x, int32_t y);

}  // namespace bz

#endif
