/*
 * Produces synthetic grey test pictures, where 0 is black and 255 is white. Drawing works
 * backwards from the output: each destination pixel is sampled on a fine grid, and each sample is
 * rotated back into symbol space and looked up in the module matrix. Turning and joining instead
 * copy finished pixels forward to new positions, so they add no further blur. The functions share
 * no state, and each returns a new picture, so they can be chained in any order.
 */
#include "support/fine_render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bztest {

namespace {
// M_PI is POSIX, not C++: MinGW's <cmath> lacks it unless asked.
constexpr double kPi = 3.14159265358979323846;
}  // namespace

GreyPicture RenderFine(const ZintSymbol& symbol, const FineRender& render) {
    const double mw = render.moduleWidth;
    const double rh = render.rowModules * mw;
    const double quiet = render.quietModules * mw;
    const double w = symbol.widthModules * mw + 2 * quiet;
    const double h = symbol.rows * rh + 2 * quiet;
    const double a = render.tiltDegrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    GreyPicture out;
    // Bounding box of the rotated rectangle; fabs keeps it right when the sine or cosine is
    // negative. Untilted, 10 modules at 1.3 pixels with a quiet zone of 2 modules give 13 + 5.2 =
    // 18.2, so 19 pixels.
    out.width = static_cast<int32_t>(std::ceil(std::fabs(w * c) + std::fabs(h * s)));
    out.height = static_cast<int32_t>(std::ceil(std::fabs(w * s) + std::fabs(h * c)));
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 255);
    // Rotation is about the picture's centre, so the slack from rounding up is split evenly
    // between opposite sides.
    const double ocx = out.width / 2.0, ocy = out.height / 2.0;
    // Whether the symbol's point (u, v), in pixels from its outer top-left
    // corner, is a bar module.
    auto bar = [&](double u, double v) {
        // Must come before the casts, which truncate toward zero: -0.4 would otherwise land in
        // column 0 and smear the edge bars into the quiet zone.
        if (u < 0 || v < 0) return false;
        const int col = static_cast<int>(u / mw), row = static_cast<int>(v / rh);
        if (row >= symbol.rows || col >= symbol.widthModules) return false;
        return symbol.modules[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] != 0;
    };
    constexpr int kSamples = 8;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int dark = 0;
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    // Samples sit at the centres of an 8 x 8 grid of subcells, at offsets 0.0625
                    // to 0.9375 within the pixel.
                    const double dx = x + (i + 0.5) / kSamples - ocx;
                    const double dy = y + (j + 0.5) / kSamples - ocy;
                    // Clockwise on screen (y down): source = R(-a) * destination.
                    const double u = dx * c + dy * s + w / 2.0 - quiet;
                    // Subtracting quiet puts the origin at the symbol's own corner, so quiet zone
                    // samples fall outside the matrix and count as white.
                    const double v = -dx * s + dy * c + h / 2.0 - quiet;
                    if (bar(u, v)) ++dark;
                }
            }
            // 1-bit: black where more than half the pixel is bar, so that
            // bars neither grow nor shrink on average.
            const int all = kSamples * kSamples;
            // An exact tie, 32 of 64, stays white. In grey, 16 dark samples give 255 * 48 / 64 =
            // 191.25, stored as 191.
            const uint8_t value = render.oneBit ? (2 * dark > all ? 0 : 255)
                                                : static_cast<uint8_t>(std::lround(255.0 * (all - dark) / all));
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = value;
        }
    }
    return out;
}

GreyPicture TurnQuarter(const GreyPicture& picture, int quarterTurns) {
    // C++ remainders keep the dividend's sign, so the second step brings negatives into 0 to 3: -1
    // becomes 3.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    GreyPicture out;
    const bool swap = turns % 2 == 1;
    out.width = swap ? picture.height : picture.width;
    out.height = swap ? picture.width : picture.height;
    // No fill colour is needed, since the mapping below is one to one and writes every pixel.
    out.pixels.resize(picture.pixels.size());
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            int32_t ox = x, oy = y;
            if (turns == 1) {
                // The top row becomes the right column: in a picture 3 wide and 2 high, (0, 0)
                // moves to (1, 0).
                ox = picture.height - 1 - y;
                oy = x;
            } else if (turns == 2) {
                ox = picture.width - 1 - x;
                oy = picture.height - 1 - y;
            } else if (turns == 3) {
                ox = y;
                oy = picture.width - 1 - x;
            }
            out.pixels[static_cast<std::size_t>(oy) * out.width + ox] =
                picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
        }
    }
    return out;
}

GreyPicture JoinPictures(const std::vector<GreyPicture>& pictures, bool vertical, int gap) {
    GreyPicture out;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const GreyPicture& p = pictures[k];
        // The gap counts only before the second and later pictures; heights 10 and 20 with gap 5
        // make 35.
        const int between = k == 0 ? 0 : gap;
        if (vertical) {
            out.width = std::max(out.width, p.width);
            out.height += between + p.height;
        } else {
            out.height = std::max(out.height, p.height);
            out.width += between + p.width;
        }
    }
    // This white fill is what shows in the gaps and beside smaller pictures, as the copy below
    // never touches them.
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 255);
    int32_t at = 0;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const GreyPicture& p = pictures[k];
        // Has to mirror the size sum above, or the copy would run past the buffer.
        if (k > 0) at += gap;
        for (int32_t y = 0; y < p.height; ++y) {
            for (int32_t x = 0; x < p.width; ++x) {
                const int32_t ox = vertical ? x : at + x, oy = vertical ? at + y : y;
                out.pixels[static_cast<std::size_t>(oy) * out.width + ox] =
                    p.pixels[static_cast<std::size_t>(y) * p.width + x];
            }
        }
        at += vertical ? p.height : p.width;
    }
    return out;
}

}  // namespace bztest
