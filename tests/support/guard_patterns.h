// Test support: pictures that repeat the start and stop patterns over and
// over, the worst the reader engine's locator meets: every pattern is a
// fitted edge, and every start edge faces every stop edge ahead of it.
#ifndef BZDECODE_TESTS_SUPPORT_GUARD_PATTERNS_H
#define BZDECODE_TESTS_SUPPORT_GUARD_PATTERNS_H

#include <cstdint>

#include "support/grey_picture.h"

namespace bztest {

struct GuardPatternLayout {
    int32_t module = 2;      // pixels per module
    int32_t bandHeight = 24; // pixels: each band is a row of patterns this tall
    int32_t bandGap = 16;    // white pixels between bands (more than the locator joins across)
    int32_t patternGap = 4;  // white modules after each stop pattern (a start meets its stop)
};

// A white width x height picture filled with bands of start and stop
// patterns in turn (each start touching its stop, as in a symbol of no
// columns), black bars on white, upright. Empty when a size is not
// positive.
GreyPicture RepeatedGuardPatterns(int32_t width, int32_t height,
                                  const GuardPatternLayout& layout = GuardPatternLayout());

}  // namespace bztest

#endif
