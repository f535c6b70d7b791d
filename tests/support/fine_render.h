// Test support: a libzint symbol drawn at fractional module widths and row
// heights (1.3 pixels per module, rows 2.6 pixels high), as a scanner or
// a camera averages the modules over its pixels, and 1-bit pictures made
// from that; pictures turned by quarter turns and joined side by side or
// one below another, as image tools join files.
#ifndef BZDECODE_TESTS_SUPPORT_FINE_RENDER_H
#define BZDECODE_TESTS_SUPPORT_FINE_RENDER_H

#include <cstdint>
#include <vector>

#include "support/grey_picture.h"
#include "support/zint_render.h"

namespace bztest {

struct FineRender {
    double moduleWidth = 2.0;  // pixels per module, above 0
    double rowModules = 3.0;   // a row's height in modules, above 0
    double quietModules = 2.0; // white modules around the symbol, 0 or more
    double tiltDegrees = 0.0;  // positive turns the symbol clockwise on screen
    bool oneBit = false;       // every pixel black (below 128) or white
};

// Draws symbol as render asks: each pixel the mean of 8 x 8 samples of the
// turned symbol, or, 1-bit, black where more than half of them are bar. The
// picture holds the turned symbol and its quiet zone.
GreyPicture RenderFine(const ZintSymbol& symbol, const FineRender& render);

// picture turned clockwise by quarterTurns x 90 degrees (any integer).
GreyPicture TurnQuarter(const GreyPicture& picture, int quarterTurns);

// The pictures one below another (vertical) or side by side, gap white
// pixels between each two; the narrower (lower) ones padded with white on
// the right (bottom).
GreyPicture JoinPictures(const std::vector<GreyPicture>& pictures, bool vertical, int gap);

}  // namespace bztest

#endif
