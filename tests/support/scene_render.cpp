// libzint is not part of the Windows test build; there this file is empty.
#if __has_include(<zint.h>)
#include "support/scene_render.h"
#include "support/scene_parts.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>  // after <cstdio>: it uses FILE

namespace bztest {

namespace {

// Makes grey test pictures with barcodes in them, keeps a record of what each one holds, and
// scores a reader's output against that record. MakeScene seeds one SceneRandom and hands it to a
// scene builder. A typical builder encodes a symbol, turns it into a ModuleGrid, places it with
// PlacementQuad, sizes a canvas to the result and paints it with DrawAt. Noise or camera effects
// come after the painting, and the corners recorded as truth are those of the bare grid. The steps
// share the one stream of random draws, so adding, dropping or moving a draw changes what is drawn
// after it in the scene.
constexpr double kPi = 3.14159265358979323846;

// x = (a u + b v + c) / (g u + h v + 1), y = (d u + e v + f) / (...): the
// unit square onto a quadrilateral, (0,0) to corner 0 and on round.
struct Projective {
    // Row by row the coefficients a to h of the formula above, then the constant term of the
    // denominator. The defaults are the identity map.
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // Solves for the eight coefficients directly. Corners run top left, top right, bottom right,
    // bottom left for an upright grid. A rectangle 100 by 50 with its top left at (10, 20) gives
    // {100, 0, 10, 0, 50, 20, 0, 0, 1}, which sends (0.5, 0.5) to (60, 45). Corners 1, 2 and 3
    // must not lie on one line, or the determinant used for a non-parallelogram is zero.
    static Projective SquareTo(const Quad& q) {
        const double x0 = q.corners[0].x, y0 = q.corners[0].y;
        const double x1 = q.corners[1].x, y1 = q.corners[1].y;
        const double x2 = q.corners[2].x, y2 = q.corners[2].y;
        const double x3 = q.corners[3].x, y3 = q.corners[3].y;
        const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
        const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
        double g = 0.0, h = 0.0;
        // Both sums are zero when the quadrilateral is a parallelogram. The map is then affine, so
        // g and h stay zero and the division is skipped.
        if (dx3 != 0.0 || dy3 != 0.0) {
            const double den = dx1 * dy2 - dx2 * dy1;
            g = (dx3 * dy2 - dx2 * dy3) / den;
            h = (dx1 * dy3 - dx3 * dy1) / den;
        }
        Projective p;
        const double values[9] = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0,
                                  y1 - y0 + g * y1, y3 - y0 + h * y3, y0,
                                  g,                h,                1.0};
        std::copy(values, values + 9, p.m);
        return p;
    }

    // For the rectangle of 100 by 50 at (10, 20) the last entry is 5000, not 1. Mapping (60, 45)
    // back gives (3000 - 500) / 5000 = 0.5 across and (4500 - 2000) / 5000 = 0.5 down, since the
    // common factor cancels in Map's division.
    Projective Inverse() const {
        const double* a = m;
        Projective r;
        r.m[0] = a[4] * a[8] - a[5] * a[7];
        r.m[1] = a[2] * a[7] - a[1] * a[8];
        r.m[2] = a[1] * a[5] - a[2] * a[4];
        r.m[3] = a[5] * a[6] - a[3] * a[8];
        r.m[4] = a[0] * a[8] - a[2] * a[6];
        r.m[5] = a[2] * a[3] - a[0] * a[5];
        r.m[6] = a[3] * a[7] - a[4] * a[6];
        r.m[7] = a[1] * a[6] - a[0] * a[7];
        r.m[8] = a[0] * a[4] - a[1] * a[3];
        return r;  // the adjugate: a multiple of the inverse, which is enough
    }

    ScenePoint Map(double u, double v) const {
        // m[8] has to be read here rather than taken as 1, because Inverse leaves a different
        // value in it.
        const double w = m[6] * u + m[7] * v + m[8];
        return {(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
    }
};

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

double Square(double v) { return v * v; }

uint8_t ClampGrey(double v) {
    return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, v))));
}

// 71 characters and the closing NUL, so sizeof is 72 and the last index to draw is sizeof - 2 =
// 70. Drawing up to sizeof - 1 would put NUL bytes into payloads meant as text.
const char kTextAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;-/+*";

}  // namespace

std::string RandomPayload(SceneRandom& random, int length) {
    std::string payload;
    // Drawn once before the loop, so a payload is of one kind throughout. Arbitrary bytes may
    // include zero, so the payload must be handled with its length, not as a C string.
    const int kind = random.Between(0, 2);  // text, digits, arbitrary bytes
    for (int k = 0; k < length; ++k) {
        if (kind == 0)
            payload.push_back(kTextAlphabet[random.Between(0, sizeof kTextAlphabet - 2)]);
        else if (kind == 1)
            payload.push_back(static_cast<char>('0' + random.Between(0, 9)));
        else
            payload.push_back(static_cast<char>(random.Between(0, 255)));
    }
    return payload;
}

namespace {

// Unlike RandomPayload this takes no draw for the kind, so it uses one draw a character and no
// more.
std::string RandomText(SceneRandom& random, int length) {
    std::string text;
    for (int k = 0; k < length; ++k)
        text.push_back(kTextAlphabet[random.Between(0, sizeof kTextAlphabet - 2)]);
    return text;
}

std::string RandomDigits(SceneRandom& random, int length) {
    std::string digits;
    for (int k = 0; k < length; ++k) digits.push_back(static_cast<char>('0' + random.Between(0, 9)));
    return digits;
}

struct Tones {
    uint8_t ground;  // the canvas
    uint8_t ink;     // dark modules (light ones when light on dark)
    uint8_t paper;   // light modules and quiet zone
};

// Dark lies in 0 to 60 and light in 190 to 255, so ink and paper differ by at least 130 before
// noise. Ground and paper come out equal here, which lets a label merge into its canvas;
// PhotoScene overrides the ground for a cluttered one. Both greys are drawn in the same order
// whichever way round they are used.
Tones RandomTones(SceneRandom& random, bool lightOnDark) {
    const uint8_t dark = static_cast<uint8_t>(random.Between(0, 60));
    const uint8_t light = static_cast<uint8_t>(random.Between(190, 255));
    if (lightOnDark) return {dark, light, dark};
    return {light, dark, light};
}

// Offsets of the four corners, in [-fraction, fraction).
void RandomOffsets(SceneRandom& random, double fraction, double offsets[8]) {
    // Even entries are x offsets and odd ones y offsets, as fractions of the grid's width and
    // height; PlacementQuad scales them. A fraction of zero takes no draws at all.
    for (int i = 0; i < 8; ++i) offsets[i] = fraction > 0.0 ? random.Uniform(-fraction, fraction) : 0.0;
}

// The distance from (cx, cy) to the farthest corner, so a circle of this radius about the point
// holds the whole quadrilateral, however it is turned.
double QuadRadius(const Quad& quad, double cx, double cy) {
    double r = 0.0;
    for (const ScenePoint& p : quad.corners) r = std::max(r, std::hypot(p.x - cx, p.y - cy));
    return r;
}

// The upright box around the corners. It also bounds everything inside the quadrilateral, which is
// why callers can size a canvas or a pixel loop from it.
void Bounds(const Quad& quad, double* minX, double* minY, double* maxX, double* maxY) {
    *minX = *maxX = quad.corners[0].x;
    *minY = *maxY = quad.corners[0].y;
    for (const ScenePoint& p : quad.corners) {
        *minX = std::min(*minX, p.x);
        *maxX = std::max(*maxX, p.x);
        *minY = std::min(*minY, p.y);
        *maxY = std::max(*maxY, p.y);
    }
}

// Rows and data columns are taken from the encoded symbol, since the encoder may settle them,
// while payload and level come from the request. quad must be the grid's own outline without the
// quiet zone. The truth's format and quiet zone keep their defaults here.
TrueSymbol TruthOf(const SymbolRequest& request, const ZintSymbol& symbol, const Quad& quad,
                   const Placement& placement) {
    TrueSymbol truth;
    truth.payload = request.payload;
    truth.corners = quad;
    truth.rows = symbol.rows;
    truth.dataColumns = symbol.dataColumns;
    truth.ecLevel = request.ecLevel;
    truth.angleDegrees = placement.angleDegrees;
    truth.moduleWidth = placement.moduleWidth;
    return truth;
}

// One symbol alone on a canvas with margins of margin pixels and more.
struct SingleSymbolStyle {
    // With the defaults the symbol is upright, dark on light and undistorted. Equal minimum and
    // maximum angles mean the angle is fixed and takes no draw.
    SymbolChoice choice;
    double minModule = 2.0, maxModule = 4.0;
    double minAngle = 0.0, maxAngle = 0.0;
    double perspective = 0.0;
    bool lightOnDark = false;
    bool mirrored = false;  // flipped left-right, as seen from behind
};

// The grid flipped left-right: every row read backwards, the stop pattern
// first.
ModuleGrid Mirror(const ModuleGrid& grid) {
    // The copy brings the size and row height along, and the loop then overwrites each module.
    // With three columns, column 0 takes 2, column 1 keeps its own and column 2 takes 0.
    ModuleGrid out = grid;
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column)
            out.modules[static_cast<size_t>(row) * grid.columns + column] =
                grid.At(row, grid.columns - 1 - column);
    return out;
}

// Places the symbol twice with the same offsets: first with its quiet zone to learn the extent,
// then, once the centre is known, without it for drawing and for the truth. Both calls must see
// the same module width, angle and offsets, or the canvas would not fit what is drawn.
Scene SingleSymbolScene(SceneRandom& random, const SingleSymbolStyle& style) {
    Scene scene;
    scene.lightOnDark = style.lightOnDark;
    SymbolRequest request;
    ZintSymbol symbol;
    std::string error;
    // A failed encoding gives a scene without symbols and without a drawn picture, so callers
    // should expect that result.
    if (!RandomPdf417(random, style.choice, &request, &symbol, &error)) return scene;
    const ModuleGrid upright = GridOf(symbol, random.Uniform(3.0, 4.0));
    const ModuleGrid grid = style.mirrored ? Mirror(upright) : upright;

    Placement placement;
    placement.moduleWidth = random.Uniform(style.minModule, style.maxModule);
    placement.angleDegrees =
        style.maxAngle > style.minAngle ? random.Uniform(style.minAngle, style.maxAngle) : style.minAngle;
    placement.perspective = style.perspective;
    placement.quietZone = random.Between(2, 4);
    double offsets[8];
    RandomOffsets(random, style.perspective, offsets);
    // Placed about the centre a fresh Placement has, which the shift below takes to be (0, 0).
    const Quad outer = PlacementQuad(grid, placement, offsets, placement.quietZone);
    double minX, minY, maxX, maxY;
    Bounds(outer, &minX, &minY, &maxX, &maxY);
    const int left = random.Between(4, 40), right = random.Between(4, 40);
    const int top = random.Between(4, 40), bottom = random.Between(4, 40);
    const int width = static_cast<int>(std::ceil(maxX - minX)) + left + right;
    const int height = static_cast<int>(std::ceil(maxY - minY)) + top + bottom;
    // Moves the leftmost point of the quiet zone to x = left. If the outline spans -50 to 50 and
    // left is 10, the centre becomes 60 and the outline spans 10 to 110, with the right margin
    // after it.
    placement.centerX = left - minX;
    placement.centerY = top - minY;

    const Tones tones = RandomTones(random, style.lightOnDark);
    SceneCanvas canvas(width, height, tones.ground);
    const Quad quad = PlacementQuad(grid, placement, offsets, 0);
    canvas.DrawAt(grid, quad, placement.quietZone, tones.ink, tones.paper);
    canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    // Takes the pixels out of the canvas, which must not be drawn on after this.
    scene.picture = std::move(canvas.picture());
    if (style.mirrored) {
        // The start pattern's edge is the grid's right side now; row 0
        // stays on top.
        Quad reading;
        // Swapping left and right in each row of corners makes corner 0 the place where the
        // symbol's own reading starts, so the truth follows the symbol and not the flipped grid.
        reading.corners[0] = quad.corners[1];
        reading.corners[1] = quad.corners[0];
        reading.corners[2] = quad.corners[3];
        reading.corners[3] = quad.corners[2];
        scene.symbols.push_back(TruthOf(request, symbol, reading, placement));
    } else {
        scene.symbols.push_back(TruthOf(request, symbol, quad, placement));
    }
    return scene;
}

// Draws two to four small symbols in shared tones. They are encoded and measured first, then
// centres are sought by rejection sampling, and nothing is painted until a complete arrangement is
// found.
Scene SeveralSymbolsScene(SceneRandom& random) {
    Scene scene;
    const int count = random.Between(2, 4);
    struct Item {
        SymbolRequest request;
        ZintSymbol symbol;
        ModuleGrid grid;
        Placement placement;
        double offsets[8];
        double radius;
    };
    std::vector<Item> items(count);
    SymbolChoice choice;
    choice.maxLength = 60;
    choice.minColumns = 2;
    choice.maxColumns = 5;
    choice.maxEcLevel = 4;
    double area = 0.0;
    for (Item& item : items) {
        std::string error;
        // One failed encoding gives up the whole scene, as a partial one would not hold the count
        // that was drawn.
        if (!RandomPdf417(random, choice, &item.request, &item.symbol, &error)) return Scene();
        item.grid = GridOf(item.symbol, random.Uniform(3.0, 4.0));
        item.placement.moduleWidth = random.Uniform(2.0, 3.0);
        item.placement.angleDegrees = random.Uniform(-10.0, 10.0);
        item.placement.quietZone = random.Between(2, 4);
        // A fraction of zero fills the offsets with zeros: these symbols are turned but not
        // distorted.
        RandomOffsets(random, 0.0, item.offsets);
        // Measured from (0, 0), where the placement's centre still is at this point. The radius
        // stays valid when the centre moves.
        item.radius = QuadRadius(PlacementQuad(item.grid, item.placement, item.offsets,
                                               item.placement.quietZone), 0.0, 0.0);
        // Each symbol counts as a square around its circle with 4 pixels to spare on each side.
        // Two symbols of radius 46 give 2 x 100 x 100 = 20000, so the first canvas tried is about
        // 141 high and 176 wide.
        area += (2 * item.radius + 8) * (2 * item.radius + 8);
    }
    // Centres far enough apart that the circles around the symbols and their
    // quiet zones stay clear of one another; the canvas grows until they fit.
    double side = std::sqrt(area);
    for (;;) {
        const int width = static_cast<int>(side * 1.25), height = static_cast<int>(side);
        bool placed = true;
        // placed says whether the latest symbol found room. The loop stops at the first that did
        // not, and the next, larger canvas starts again from symbol 0.
        for (int i = 0; i < count && placed; ++i) {
            Item& item = items[i];
            placed = false;
            for (int attempt = 0; attempt < 300 && !placed; ++attempt) {
                // Keeps the circle at least 4 pixels inside the canvas. When the canvas is too
                // small for that there is no range to draw from, and the attempts end at once.
                const double low = item.radius + 4;
                if (width - low <= low || height - low <= low) break;
                const double x = random.Uniform(low, width - low);
                const double y = random.Uniform(low, height - low);
                bool clear = true;
                // Compares with symbols before i alone, because those after it have no centre for
                // this canvas yet. The circles must be at least 6 pixels apart.
                for (int j = 0; j < i && clear; ++j)
                    clear = std::hypot(x - items[j].placement.centerX, y - items[j].placement.centerY) >=
                            item.radius + items[j].radius + 6;
                if (clear) {
                    item.placement.centerX = x;
                    item.placement.centerY = y;
                    placed = true;
                }
            }
        }
        if (placed) {
            const Tones tones = RandomTones(random, false);
            SceneCanvas canvas(width, height, tones.ground);
            for (Item& item : items) {
                const Quad quad = PlacementQuad(item.grid, item.placement, item.offsets, 0);
                canvas.DrawAt(item.grid, quad, item.placement.quietZone, tones.ink, tones.paper);
                scene.symbols.push_back(TruthOf(item.request, item.symbol, quad, item.placement));
            }
            canvas.AddNoise(random.Uniform(0.0, 6.0), random);
            scene.picture = std::move(canvas.picture());
            return scene;
        }
        // Growing by 15 % each time ends the loop, since some size must leave enough free room for
        // the attempts to succeed.
        side *= 1.15;
    }
}

// MicroPDF417's data columns from its width in modules (row address
// patterns of 10 modules, codewords of 17, a stop bar of 1).
int MicroColumns(int widthModules) {
    // One or two data columns come with two row address patterns, three or four with three: 38 = 2
    // x 10 + 17 + 1, 55 = 2 x 10 + 34 + 1, 82 = 3 x 10 + 51 + 1 and 99 = 3 x 10 + 68 + 1. Any
    // other width gives 0.
    switch (widthModules) {
    case 38: return 1;
    case 55: return 2;
    case 82: return 3;
    case 99: return 4;
    default: return 0;
    }
}

// A code of another kind (or, for MicroPdf417AnyAngle, a MicroPDF417
// symbol), turned by any angle, on a canvas of its own.
Scene OtherCodeScene(SceneRandom& random, SceneCategory category) {
    ModuleGrid grid;
    std::string error;
    std::string microPayload;
    bool ok = false;
    // Random data may be more than a code can hold, so up to eight fresh draws are tried. The
    // payload kept for the truth is that of the last attempt, which is the one that succeeded.
    for (int attempt = 0; attempt < 8 && !ok; ++attempt) {
        switch (category) {
        case SceneCategory::NoSymbolQr:
            // The trailing argument is zint's first option, which for QR codes is the error
            // correction level from 1 to 4.
            ok = EncodeZintGrid(BARCODE_QRCODE, RandomText(random, random.Between(1, 80)), 1.0,
                                &grid, &error, random.Between(1, 4));
            break;
        case SceneCategory::NoSymbolDataMatrix:
            ok = EncodeZintGrid(BARCODE_DATAMATRIX, RandomText(random, random.Between(1, 80)), 1.0,
                                &grid, &error);
            break;
        case SceneCategory::NoSymbolAztec:
            ok = EncodeZintGrid(BARCODE_AZTEC, RandomText(random, random.Between(1, 80)), 1.0,
                                &grid, &error);
            break;
        case SceneCategory::MicroPdf417AnyAngle:
            // The payload is kept inside the call, so that the draws come
            // in the order they always came.
            ok = EncodeZintGrid(BARCODE_MICROPDF417,
                                microPayload = RandomText(random, random.Between(1, 60)), 2.0,
                                &grid, &error, -1, random.Between(0, 4));
            break;
        // NoSymbolLinear is what MakeScene sends here. The four kinds of plain bars get a random
        // bar height; the two stacked kinds have a fixed row height.
        default: {  // 1-D and stacked 1-D codes
            switch (random.Between(0, 5)) {
            case 0:
                ok = EncodeZintGrid(BARCODE_CODE128, RandomText(random, random.Between(1, 30)),
                                    random.Uniform(20.0, 50.0), &grid, &error);
                break;
            case 1:
                ok = EncodeZintGrid(BARCODE_CODE39, RandomDigits(random, random.Between(1, 20)),
                                    random.Uniform(20.0, 50.0), &grid, &error);
                break;
            case 2:
                // Twelve digits, to which the encoder adds the thirteenth, the check digit. ITF-14
                // below takes thirteen for the same reason.
                ok = EncodeZintGrid(BARCODE_EANX, RandomDigits(random, 12),
                                    random.Uniform(30.0, 60.0), &grid, &error);
                break;
            case 3:
                ok = EncodeZintGrid(BARCODE_ITF14, RandomDigits(random, 13),
                                    random.Uniform(20.0, 40.0), &grid, &error);
                break;
            case 4:
                ok = EncodeZintGrid(BARCODE_CODE16K, RandomText(random, random.Between(1, 40)),
                                    8.0, &grid, &error);
                break;
            default:
                ok = EncodeZintGrid(BARCODE_CODABLOCKF, RandomText(random, random.Between(1, 60)),
                                    10.0, &grid, &error);
                break;
            }
        }
        }
    }
    Scene scene;
    // All attempts failed: the scene has neither symbols nor a drawn picture.
    if (!ok) return scene;
    Placement placement;
    placement.moduleWidth = random.Uniform(2.0, 4.0);
    placement.angleDegrees = random.Uniform(0.0, 360.0);
    placement.quietZone = random.Between(2, 6);
    double offsets[8];
    // About half of the scenes are distorted, by up to 5 % of the grid's size a corner. The others
    // stay exact rectangles.
    RandomOffsets(random, random.Chance(0.5) ? 0.05 : 0.0, offsets);
    const Quad outer = PlacementQuad(grid, placement, offsets, placement.quietZone);
    double minX, minY, maxX, maxY;
    Bounds(outer, &minX, &minY, &maxX, &maxY);
    const int margin = random.Between(4, 40);
    const int width = static_cast<int>(std::ceil(maxX - minX)) + 2 * margin;
    const int height = static_cast<int>(std::ceil(maxY - minY)) + 2 * margin;
    placement.centerX = margin - minX;
    placement.centerY = margin - minY;
    const bool lightOnDark = random.Chance(0.2);
    const Tones tones = RandomTones(random, lightOnDark);
    SceneCanvas canvas(width, height, tones.ground);
    const Quad quad = PlacementQuad(grid, placement, offsets, 0);
    canvas.DrawAt(grid, quad, placement.quietZone, tones.ink, tones.paper);
    canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    scene.picture = std::move(canvas.picture());
    // MicroPDF417 is the one kind recorded as a symbol. For the rest the list stays empty, so
    // whatever a reader reports from them scores as wrong.
    if (category == SceneCategory::MicroPdf417AnyAngle) {
        TrueSymbol truth;
        truth.payload = microPayload;
        truth.format = ZintFamily::Micro;
        truth.corners = quad;
        truth.rows = grid.rows;
        // EncodeZintGrid returns the modules alone, so the columns are worked back from the width.
        truth.dataColumns = MicroColumns(grid.columns);
        truth.angleDegrees = placement.angleDegrees;
        truth.moduleWidth = placement.moduleWidth;
        truth.quietZone = placement.quietZone;
        scene.symbols.push_back(truth);
        scene.lightOnDark = lightOnDark;
    }
    return scene;
}

// Lines of glyph-sized blobs made of strokes, as a page of small print.
Scene TextScene(SceneRandom& random) {
    // Glyphs are laid out on an upright page and each end point is then turned about the middle of
    // the canvas, so the lines of text tilt together by up to 10 degrees. Parts turned off the
    // canvas are clipped by the drawing calls.
    const int width = random.Between(300, 700), height = random.Between(200, 500);
    const Tones tones = RandomTones(random, random.Chance(0.15));
    SceneCanvas canvas(width, height, tones.ground);
    const double angle = random.Uniform(-10.0, 10.0) * kPi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double cx = width / 2.0, cy = height / 2.0;
    auto turned = [&](double x, double y, double* tx, double* ty) {
        *tx = cx + (x - cx) * c - (y - cy) * s;
        *ty = cy + (x - cx) * s + (y - cy) * c;
    };
    const double glyph = random.Uniform(7.0, 18.0);
    const double stroke = std::max(1.0, glyph * random.Uniform(0.1, 0.2));
    const double lineStep = glyph * random.Uniform(1.3, 2.0);
    for (double y = random.Uniform(4.0, 20.0); y + glyph < height - 4; y += lineStep) {
        double x = random.Uniform(4.0, 30.0);
        const double end = width - random.Uniform(4.0, 60.0);
        while (x < end) {
            // A word of one to nine glyphs. The gap after it is wider than the gap between glyphs,
            // as it is added on top of that.
            const int letters = random.Between(1, 9);
            for (int k = 0; k < letters && x < end; ++k) {
                const double w = glyph * random.Uniform(0.35, 0.8);
                // A glyph: one to three strokes out of verticals, bars and a
                // diagonal, some reaching above or below the line.
                const int strokes = random.Between(1, 3);
                for (int n = 0; n < strokes; ++n) {
                    double x0, y0, x1, y1;
                    switch (random.Between(0, 3)) {
                    case 0: {  // vertical
                        const double sx = x + random.Uniform(0.0, w);
                        const double rise = random.Chance(0.2) ? glyph * 0.35 : 0.0;
                        turned(sx, y - rise, &x0, &y0);
                        turned(sx, y + glyph, &x1, &y1);
                        break;
                    }
                    case 1: {  // horizontal
                        const double sy = y + random.Uniform(0.0, glyph);
                        turned(x, sy, &x0, &y0);
                        turned(x + w, sy, &x1, &y1);
                        break;
                    }
                    case 2:  // diagonal
                        turned(x, y + glyph, &x0, &y0);
                        turned(x + w, y, &x1, &y1);
                        break;
                    default: {  // bowl
                        double tx, ty;
                        turned(x + w / 2, y + glyph * 0.6, &tx, &ty);
                        // A ring made of a disc of ink with a smaller disc of paper on top. With w
                        // = 6 and stroke = 1.5 the radii are 3 and 1.5. When the stroke is at
                        // least half the width the inner radius is zero, FillDisc draws nothing
                        // and a solid dot remains.
                        canvas.FillDisc(tx, ty, w / 2, tones.ink);
                        canvas.FillDisc(tx, ty, std::max(0.0, w / 2 - stroke), tones.paper);
                        // Goes on to the next stroke, past the Line call below, because a bowl
                        // sets no end points for it.
                        continue;
                    }
                    }
                    canvas.Line(x0, y0, x1, y1, stroke, tones.ink);
                }
                x += w + random.Uniform(1.0, 3.0);
            }
            x += glyph * random.Uniform(0.4, 0.9);
        }
    }
    canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    Scene scene;
    scene.picture = std::move(canvas.picture());
    return scene;
}

// Rectangles, lines, discs and groups of stripes of many widths (bar-like,
// without any code's structure), in many greys, then noise.
Scene ClutterScene(SceneRandom& random) {
    // Each item picks its own grey and position, and later ones cover earlier ones. Shapes may
    // reach beyond the canvas, where they are clipped.
    const int width = random.Between(200, 700), height = random.Between(200, 600);
    SceneCanvas canvas(width, height, static_cast<uint8_t>(random.Between(0, 255)));
    const int items = random.Between(10, 60);
    for (int i = 0; i < items; ++i) {
        const uint8_t grey = static_cast<uint8_t>(random.Between(0, 255));
        const double x = random.Uniform(0, width), y = random.Uniform(0, height);
        switch (random.Between(0, 3)) {
        case 0:
            canvas.FillRectangle(x, y, random.Uniform(2, width / 2.0), random.Uniform(2, height / 2.0),
                                 random.Uniform(0, 180), grey);
            break;
        case 1:
            canvas.Line(x, y, random.Uniform(0, width), random.Uniform(0, height),
                        random.Uniform(1, 6), grey);
            break;
        case 2:
            canvas.FillDisc(x, y, random.Uniform(2, 60), grey);
            break;
        default: {
            const double angle = random.Uniform(0, 180);
            const double a = angle * kPi / 180.0;
            const double length = random.Uniform(20, 150);
            const int stripes = random.Between(5, 40);
            // How far the stripes have advanced from (x, y) in the direction of the angle. Even
            // stripes are painted and odd ones are left as gaps. Widths 3, 2 and 4 give bars from
            // 0 to 3 and from 5 to 9, centred at 1.5 and 7.
            double along = 0.0;
            for (int k = 0; k < stripes; ++k) {
                const double w = random.Uniform(1.0, 8.0);
                if (k % 2 == 0)
                    canvas.FillRectangle(x + (along + w / 2) * std::cos(a), y + (along + w / 2) * std::sin(a),
                                         w, length, angle, grey);
                along += w;
            }
            break;
        }
        }
    }
    canvas.AddNoise(random.Uniform(0.0, 20.0), random);
    Scene scene;
    scene.picture = std::move(canvas.picture());
    return scene;
}


// ---- Photo-like scenes ----------------------------------------------------

}  // namespace

// Light falling off across the picture to 55 % of what it was: either a
// straight gradient in some direction or a vignette about a point near the
// middle, darkest at the farthest corner.
void FallOff(GreyPicture& picture, SceneRandom& random) {
    const double w = picture.width, h = picture.height;
    const bool vignette = random.Chance(0.5);
    // The angle and the centre are drawn whichever shape was picked, so the draws that follow do
    // not depend on the choice.
    const double a = random.Uniform(0.0, 2.0 * kPi);
    const double cx = w * random.Uniform(0.3, 0.7), cy = h * random.Uniform(0.3, 0.7);
    const double dx = std::cos(a), dy = std::sin(a);
    // The span of x dx + y dy over the picture's corners.
    const double p[4] = {0.0, w * dx, h * dy, w * dx + h * dy};
    // The gradient is scaled between these, so t runs from 0 at one extreme corner to 1 at the
    // opposite one.
    const double low = *std::min_element(p, p + 4), high = *std::max_element(p, p + 4);
    // The farthest corner from the vignette's centre. Dividing by it keeps t at 1 or below over
    // the whole picture.
    double far = 0.0;
    for (double x : {0.0, w})
        for (double y : {0.0, h}) far = std::max(far, std::hypot(x - cx, y - cy));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            double t;
            // Pixel centres are used, hence the halves. Squaring keeps the middle nearly flat and
            // lets the light drop faster towards the corners.
            if (vignette) t = Square(std::hypot(x + 0.5 - cx, y + 0.5 - cy) / far);
            else t = ((x + 0.5) * dx + (y + 0.5) * dy - low) / std::max(1e-9, high - low);
            uint8_t& pixel = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            // Scales between 1 and 0.55. A pixel of 200 at t = 0.5 becomes 200 x 0.775 = 155.
            pixel = ClampGrey(pixel * (1.0 - 0.45 * std::min(1.0, std::max(0.0, t))));
        }
    }
}

// A separable Gaussian blur, edges repeated outwards.
void GaussianBlur(GreyPicture& picture, double sigma) {
    if (sigma <= 0.0) return;
    // Three sigmas each way hold nearly all of the curve's weight. A sigma of 0.5 gives a radius
    // of 2 and five weights; the minimum of 1 keeps a neighbour on each side for tiny sigmas.
    const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0.0;
    for (int k = -radius; k <= radius; ++k) sum += kernel[k + radius] = std::exp(-0.5 * Square(k / sigma));
    // Weights that sum to 1 leave an even area at its own grey. Without this the cut-off tails
    // would darken or brighten the picture.
    for (double& weight : kernel) weight /= sum;
    const int w = picture.width, h = picture.height;
    // The result of the horizontal pass, kept unrounded so that rounding to a byte happens once,
    // at the end.
    std::vector<double> across(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0.0;
            for (int k = -radius; k <= radius; ++k)
                v += kernel[k + radius] *
                     picture.pixels[static_cast<size_t>(y) * w + std::min(w - 1, std::max(0, x + k))];
            across[static_cast<size_t>(y) * w + x] = v;
        }
    // The vertical pass reads from across alone, so it can write into the picture in place.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0.0;
            for (int k = -radius; k <= radius; ++k)
                v += kernel[k + radius] * across[static_cast<size_t>(std::min(h - 1, std::max(0, y + k))) * w + x];
            picture.pixels[static_cast<size_t>(y) * w + x] = ClampGrey(v);
        }
}

// Seeded Gaussian noise (Box and Muller's pairs from the scene's draws).
void GaussianNoise(GreyPicture& picture, double sigma, SceneRandom& random) {
    // Each pair of uniform draws yields two independent normal values, the cosine part for one
    // pixel and the sine part for the next. With an odd number of pixels the last sine part is
    // dropped.
    for (size_t i = 0; i < picture.pixels.size(); i += 2) {
        // Uniform(0, 1) can return 0 but stays below 1. Taking it from 1 keeps the logarithm's
        // argument above zero.
        const double r = sigma * std::sqrt(-2.0 * std::log(1.0 - random.Uniform(0.0, 1.0)));
        const double a = random.Uniform(0.0, 2.0 * kPi);
        picture.pixels[i] = ClampGrey(picture.pixels[i] + r * std::cos(a));
        if (i + 1 < picture.pixels.size())
            picture.pixels[i + 1] = ClampGrey(picture.pixels[i + 1] + r * std::sin(a));
    }
}

// Through libjpeg-turbo and back, as a camera or a web page would store
// the picture. The integer DCT both ways, so every build gives the same
// bytes.
void JpegRoundTrip(GreyPicture& picture, int quality) {
    // The standard handler ends the process on a fatal error, so no return codes are checked here.
    // The structure is set up again for the decoder, which is possible because the encoder is
    // destroyed first.
    jpeg_error_mgr errors;
    jpeg_compress_struct out;
    out.err = jpeg_std_error(&errors);
    jpeg_create_compress(&out);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes the library allocate one and grow it as needed. The
    // pointer and size are final after jpeg_finish_compress, and the memory is then ours to free.
    jpeg_mem_dest(&out, &buffer, &size);
    out.image_width = static_cast<JDIMENSION>(picture.width);
    out.image_height = static_cast<JDIMENSION>(picture.height);
    out.input_components = 1;
    out.in_color_space = JCS_GRAYSCALE;
    // Needs the input colour space set first, and resets the other parameters, so quality and DCT
    // method have to follow it.
    jpeg_set_defaults(&out);
    jpeg_set_quality(&out, quality, TRUE);
    out.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&out, TRUE);
    while (out.next_scanline < out.image_height) {
        // Points straight into the picture, whose rows lie end to end without padding. The library
        // advances next_scanline with each row written.
        JSAMPROW row = &picture.pixels[static_cast<size_t>(out.next_scanline) * picture.width];
        jpeg_write_scanlines(&out, &row, 1);
    }
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);

    jpeg_decompress_struct in;
    in.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, buffer, size);
    jpeg_read_header(&in, TRUE);
    in.out_color_space = JCS_GRAYSCALE;
    // Has to come after jpeg_read_header, which puts the decoding parameters at their defaults,
    // and before decompression starts.
    in.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&in);
    while (in.output_scanline < in.output_height) {
        // Decoded rows overwrite the original pixels. This fits because the stream holds the same
        // width and height and one component a pixel.
        JSAMPROW row = &picture.pixels[static_cast<size_t>(in.output_scanline) * picture.width];
        jpeg_read_scanlines(&in, &row, 1);
    }
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    // The decoder reads from this buffer without copying it, so it can be released only once
    // decoding is over.
    std::free(buffer);
}

// Marks around a label: lines of text-like glyphs, ruled lines and a few
// blocks, in greys darker and lighter than the ground.
void DrawGroundClutter(SceneCanvas& canvas, SceneRandom& random) {
    // Takes the size from the canvas and places marks without regard to one another. It has to run
    // before the label is drawn, or the marks would lie over the symbol.
    const double w = canvas.picture().width, h = canvas.picture().height;
    const int textLines = random.Between(4, 14);
    for (int line = 0; line < textLines; ++line) {
        const uint8_t grey = static_cast<uint8_t>(random.Between(0, 80));
        const double glyph = random.Uniform(5.0, 16.0);
        const double stroke = std::max(1.0, glyph * random.Uniform(0.1, 0.2));
        const double y = random.Uniform(0.0, h);
        // A line may begin a little left of the canvas and run past its right side, so text is cut
        // by the edge as on a picture of part of a page.
        double x = random.Uniform(-20.0, w * 0.6);
        const double end = x + random.Uniform(w * 0.2, w);
        while (x < end) {
            const double box = glyph * random.Uniform(0.5, 0.8);
            const int strokes = random.Between(1, 3);
            // Each stroke joins two random points in the glyph's box. That gives the density of
            // print without readable shapes.
            for (int s = 0; s < strokes; ++s)
                canvas.Line(x + random.Uniform(0.0, box), y + random.Uniform(0.0, glyph),
                            x + random.Uniform(0.0, box), y + random.Uniform(0.0, glyph), stroke, grey);
            x += box + random.Uniform(1.0, 3.0);
            if (random.Chance(0.2)) x += glyph * random.Uniform(0.4, 0.9);
        }
    }
    const int rules = random.Between(2, 8);
    for (int k = 0; k < rules; ++k)
        canvas.Line(random.Uniform(0.0, w), random.Uniform(0.0, h), random.Uniform(0.0, w),
                    random.Uniform(0.0, h), random.Uniform(1.0, 4.0),
                    static_cast<uint8_t>(random.Between(0, 255)));
    const int blocks = random.Between(0, 3);
    for (int k = 0; k < blocks; ++k)
        canvas.FillRectangle(random.Uniform(0.0, w), random.Uniform(0.0, h), random.Uniform(10.0, w / 3),
                             random.Uniform(10.0, h / 3), random.Uniform(0.0, 180.0),
                             static_cast<uint8_t>(random.Between(40, 220)));
}

namespace {

// Damage in module coordinates: x across the grid's columns, y down its
// height in module widths (rows x rowHeight).
struct Damage {
    // Tells which group of fields below is in use; the others keep their defaults. Lengths and
    // positions are in module widths, so the same damage fits the grid however it is turned or
    // scaled.
    enum Kind { kNone, kScratch, kStain, kCorner } kind = kNone;
    double ax = 0, ay = 0, bx = 0, by = 0, halfWidth = 0;  // a scratch from a to b
    double cx = 0, cy = 0, radius = 0;                     // a stain
    double cornerX = 0, cornerY = 0, legX = 1, legY = 1;  // a corner cut away
    uint8_t grey = 0;
    double opacity = 1.0;

    // Projects the point onto the segment and limits the position t to 0 ... 1, so that beyond an
    // end the distance is to that end. The ends must differ, or the division is 0 / 0; DamageFor
    // ensures it by starting scratches above the grid and ending them below.
    double SegmentDistance(double x, double y) const {
        const double vx = bx - ax, vy = by - ay;
        const double t = std::min(1.0, std::max(0.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)));
        return std::hypot(x - ax - t * vx, y - ay - t * vy);
    }

    bool Covers(double x, double y) const {
        switch (kind) {
        case kScratch: return SegmentDistance(x, y) <= halfWidth;
        case kStain: return Square(x - cx) + Square(y - cy) <= radius * radius;
        // A diamond about the corner, of which the part on the grid is a right triangle with these
        // legs. With legs of 60 and 10, a point 30 across and 5 down gives 0.5 + 0.5 = 1 and lies
        // just on the cut.
        case kCorner: return std::fabs(x - cornerX) / legX + std::fabs(y - cornerY) / legY <= 1.0;
        case kNone: break;
        }
        return false;
    }

    // Whether the damage comes within half a module of the rectangle
    // [x0, x1] x [y0, y1].
    bool Touches(double x0, double y0, double x1, double y1) const {
        // Counts a codeword as hit when the damage merely comes near it. The count then errs
        // towards more damage, as blur and sampling may spread its effect.
        constexpr double kMargin = 0.5;
        x0 -= kMargin, y0 -= kMargin, x1 += kMargin, y1 += kMargin;
        switch (kind) {
        case kScratch: {
            // The segment's distance from the rectangle: zero when they
            // cross, else reached at an end of the segment or at a corner.
            const double px = std::min(x1, std::max(x0, ax)), py = std::min(y1, std::max(y0, ay));
            const double qx = std::min(x1, std::max(x0, bx)), qy = std::min(y1, std::max(y0, by));
            double d = std::min(std::hypot(ax - px, ay - py), std::hypot(bx - qx, by - qy));
            for (double x : {x0, x1})
                for (double y : {y0, y1}) d = std::min(d, SegmentDistance(x, y));
            // Crossing: the segment's line separates the rectangle's corners
            // and the segment passes between its sides.
            if (d > halfWidth) {
                int side = 0;
                // Each corner adds 1 or -1 for the side of the segment's line it is on. A sum of 4
                // or -4 puts all four on one side, so the line misses the rectangle; the spans
                // rule out a line that crosses beyond the segment's ends.
                for (double x : {x0, x1})
                    for (double y : {y0, y1})
                        side += (bx - ax) * (y - ay) - (by - ay) * (x - ax) > 0 ? 1 : -1;
                const bool spansX = std::min(ax, bx) <= x1 && std::max(ax, bx) >= x0;
                const bool spansY = std::min(ay, by) <= y1 && std::max(ay, by) >= y0;
                if (side != 4 && side != -4 && spansX && spansY) d = 0.0;
            }
            return d <= halfWidth;
        }
        case kStain: {
            // The rectangle's point nearest the centre. The disc touches the rectangle exactly
            // when it reaches that point.
            const double px = std::min(x1, std::max(x0, cx)), py = std::min(y1, std::max(y0, cy));
            return Square(px - cx) + Square(py - cy) <= radius * radius;
        }
        case kCorner: {
            // The gaps across and down to the rectangle, zero where the corner lies within its
            // span. The smallest value of the cut's measure over the rectangle is reached at both
            // gaps at once, so one test is enough.
            const double dx = cornerX < x0 ? x0 - cornerX : cornerX > x1 ? cornerX - x1 : 0.0;
            const double dy = cornerY < y0 ? y0 - cornerY : cornerY > y1 ? cornerY - y1 : 0.0;
            return dx / legX + dy / legY <= 1.0;
        }
        case kNone: break;
        }
        return false;
    }
};

// Data codewords (every row's columns between the row indicators) the
// damage touches.
int DamagedCodewords(const ModuleGrid& grid, int dataColumns, const Damage& damage) {
    // The start pattern and the left row indicator take 17 modules each, so data column 0 spans 34
    // to 51 and column 1 spans 51 to 68. Damage to the patterns and indicators is not counted.
    // Error correction codewords lie in the same columns and are.
    int count = 0;
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < dataColumns; ++column)
            count += damage.Touches(34.0 + 17.0 * column, row * grid.rowHeight, 51.0 + 17.0 * column,
                                    (row + 1) * grid.rowHeight);
    return count;
}

// Fractions drawn once per scene, turned into a damage of the grid's size.
struct DamageDraws {
    // Kept apart from Damage so that the same draws can be applied again when the symbol is
    // encoded anew with more rows. What each fraction controls depends on the kind of damage.
    double a = 0, b = 0, c = 0, d = 0, e = 0;
    int corner = 0;
    bool light = false;
};

// Turns the fractions into a shape for this particular grid, without taking random draws. Called
// again with a taller grid it gives the matching damage there, which is what DamagedSymbol's loop
// relies on.
Damage DamageFor(Damage::Kind kind, const DamageDraws& draws, const ModuleGrid& grid, int dataColumns,
                 const Tones& tones) {
    Damage damage;
    damage.kind = kind;
    const double height = grid.rows * grid.rowHeight;
    const double dataLeft = 34.0, dataRight = 34.0 + 17.0 * dataColumns;
    switch (kind) {
    case Damage::kScratch: {
        // Top to bottom, from beyond the first row to beyond the last,
        // within the data columns all the way.
        damage.halfWidth = 0.3 + 0.7 * draws.a;
        // 0.6 is just more than the half module of margin in Touches, so the scratch's edge stays
        // clear of the row indicators. With three columns and a half width of 0.5 the centre line
        // runs between 35.1 and 83.9.
        const double low = dataLeft + damage.halfWidth + 0.6, high = dataRight - damage.halfWidth - 0.6;
        damage.ax = low + (high - low) * draws.b;
        // The lower end is at most one codeword's width, 17 modules, from the upper one, and less
        // in a narrow symbol. A scratch crosses each row, so it costs at least one codeword a row.
        const double slant = std::min(17.0, (high - low) / 2);
        damage.bx = std::min(high, std::max(low, damage.ax + slant * (2.0 * draws.c - 1.0)));
        damage.ay = -2.0;
        damage.by = height + 2.0;
        damage.grey = draws.light ? tones.paper : tones.ink;
        break;
    }
    case Damage::kStain: {
        // The largest disc touching no more than a tenth of the codewords
        // (and at least one), kept between the row indicators.
        const int target = std::max(1, static_cast<int>(std::lround(0.1 * grid.rows * dataColumns)));
        double lowRadius = 0.5, highRadius = std::max(1.0, std::max(dataRight - dataLeft, height));
        auto place = [&](double radius) {
            damage.radius = radius;
            // The room the centre has, which shrinks as the radius grows. Once the disc is too
            // wide for the data columns or too tall for the grid, it sits in the middle in that
            // direction.
            const double x0 = dataLeft + radius + 0.6, x1 = dataRight - radius - 0.6;
            damage.cx = x0 <= x1 ? x0 + (x1 - x0) * draws.a : (dataLeft + dataRight) / 2;
            const double y0 = radius, y1 = height - radius;
            damage.cy = y0 <= y1 ? y0 + (y1 - y0) * draws.b : height / 2;
        };
        // Bisection: 24 halvings narrow the radius far below a module. The lower bound moves only
        // to a radius whose count is within the target.
        for (int step = 0; step < 24; ++step) {
            const double radius = (lowRadius + highRadius) / 2;
            place(radius);
            if (DamagedCodewords(grid, dataColumns, damage) <= target) lowRadius = radius;
            else highRadius = radius;
        }
        // The last radius tried may have been too large, so the disc is set again to the largest
        // one accepted.
        place(lowRadius);
        damage.grey = static_cast<uint8_t>(60 + 90 * draws.c);
        damage.opacity = 0.6 + 0.4 * draws.d;
        break;
    }
    case Damage::kCorner: {
        // Corners 1 and 2 are on the right, 2 and 3 at the bottom, in the order a Quad uses.
        damage.cornerX = draws.corner == 1 || draws.corner == 2 ? grid.columns : 0.0;
        damage.cornerY = draws.corner >= 2 ? height : 0.0;
        // Through the start or stop pattern and the row indicator into
        // the data, over at least two rows and at most 40 % of the height.
        damage.legX = 42.0 + 17.0 * dataColumns * (0.1 + 0.3 * draws.a);
        damage.legY = std::max(2.0 * grid.rowHeight, height * (0.15 + 0.25 * draws.b));
        // Applied last, so it wins over the two-row minimum in symbols of fewer than five rows.
        // Three rows of height 3 give 9: two rows would be 6, but the cut stops at 3.6.
        damage.legY = std::min(damage.legY, 0.4 * height);
        // What shows where the corner is gone: the ground beneath, light
        // or a darker grey.
        damage.grey = draws.light ? tones.paper : static_cast<uint8_t>(60 + 80 * draws.c);
        break;
    }
    case Damage::kNone: break;
    }
    return damage;
}

// Paints the damage over a grid drawn at quad (4 x 4 samples a pixel).
void PaintDamage(SceneCanvas& canvas, const ModuleGrid& grid, const Quad& quad, const Damage& damage) {
    // Works backwards from pixels to module coordinates, with the same map DrawAt uses for this
    // quad, so the damage lands on the modules it was counted for. The grid has to be drawn
    // already, since this blends with what is there.
    const Projective forward = Projective::SquareTo(quad);
    const Projective inverse = forward.Inverse();
    const double height = grid.rows * grid.rowHeight;
    // Module coordinates of the damage's reach, then the pixels around them.
    constexpr double kReach = 6.0;
    Quad reach;
    // Six modules beyond the grid on each side, which covers a scratch's overhang of two modules
    // and its half width. The map takes fractions of the grid, hence the divisions.
    reach.corners[0] = forward.Map(-kReach / grid.columns, -kReach / height);
    reach.corners[1] = forward.Map(1 + kReach / grid.columns, -kReach / height);
    reach.corners[2] = forward.Map(1 + kReach / grid.columns, 1 + kReach / height);
    reach.corners[3] = forward.Map(-kReach / grid.columns, 1 + kReach / height);
    double minX, minY, maxX, maxY;
    Bounds(reach, &minX, &minY, &maxX, &maxY);
    GreyPicture& picture = canvas.picture();
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(picture.width, static_cast<int>(std::ceil(maxX)) + 1);
    const int y1 = std::min(picture.height, static_cast<int>(std::ceil(maxY)) + 1);
    auto covers = [&](double px, double py) {
        const ScenePoint uv = inverse.Map(px, py);
        return damage.Covers(uv.x * grid.columns, uv.y * height);
    };
    // Every shape is convex and at least a pixel across: a pixel with no
    // corner covered is untouched, one with all four wholly covered.
    const int lattice = std::max(0, x1 - x0 + 1);
    std::vector<uint8_t> above(static_cast<size_t>(lattice)), below(above.size());
    for (int x = x0; x <= x1 && y0 < y1; ++x) above[x - x0] = covers(x, y0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x <= x1; ++x) below[x - x0] = covers(x, y + 1);
        for (int x = x0; x < x1; ++x) {
            const int corners = above[x - x0] + above[x - x0 + 1] + below[x - x0] + below[x - x0 + 1];
            if (corners == 0) continue;
            // All four corners covered counts as all 16 samples. Only pixels on the edge of the
            // shape pay for the sampling.
            int inside = 16;
            if (corners < 4) {
                inside = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) inside += covers(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
            }
            if (inside == 0) continue;
            uint8_t& pixel = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            // The damage's weight in this pixel. A pixel of 240 under grey 80 with opacity 0.75
            // and 8 of 16 samples inside has a share of 0.375 and becomes 150 + 30 = 180.
            const double share = damage.opacity * inside / 16.0;
            pixel = ClampGrey(pixel * (1.0 - share) + damage.grey * share);
        }
        // The lower corners of this row are the upper corners of the next, so each lattice point
        // is mapped once.
        above.swap(below);
    }
}

struct PhotoStyle {
    // The switches below can be combined. With none of them set the result is an upright symbol
    // with a little even noise.
    SymbolChoice choice;
    double minModule = 2.0, maxModule = 4.0;
    double maxAngle = 0.0;  // turned by up to this either way
    double keystone = 0.0;  // one side shorter than the opposite by up to this fraction
    bool falloff = false;
    bool blur = false;
    bool gaussianNoise = false;
    bool jpeg = false;
    bool clutteredGround = false;
    Damage::Kind damage = Damage::kNone;
    // A picture of this size (0: the label and a margin of 4 to 120
    // pixels), the marks of the ground drawn once per megapixel; without
    // a symbol, the ground, marks and camera alone.
    int width = 0, height = 0;
    bool symbol = true;
};

// A symbol whose damage (drawn with it) the error correction can mend: the
// level rises from where the draw put it until the touched codewords fit
// in 2^level - 1. Fails only when no level up to 8 fits.
bool DamagedSymbol(SceneRandom& random, const PhotoStyle& style, const Tones& tones,
                   SymbolRequest* request, ZintSymbol* symbol, ModuleGrid* grid, Damage* damage,
                   int* damaged) {
    // The damage is drawn before the symbol and the row height is fixed here, so the loop below
    // can raise the level without further draws. Each try takes another round of draws in
    // PhotoScene.
    DamageDraws draws;
    draws.a = random.Uniform(0.0, 1.0);
    draws.b = random.Uniform(0.0, 1.0);
    draws.c = random.Uniform(0.0, 1.0);
    draws.d = random.Uniform(0.0, 1.0);
    draws.e = random.Uniform(0.0, 1.0);
    draws.corner = random.Between(0, 3);
    draws.light = random.Chance(0.5);
    const double rowHeight = random.Uniform(3.0, 4.0);
    std::string error;
    if (!RandomPdf417(random, style.choice, request, symbol, &error)) return false;
    for (;;) {
        *grid = GridOf(*symbol, rowHeight);
        *damage = DamageFor(style.damage, draws, *grid, symbol->dataColumns, tones);
        *damaged = DamagedCodewords(*grid, symbol->dataColumns, *damage);
        // Level L adds 2^(L+1) codewords and corrects 2^L - 1 wrong ones: level 3 adds 16 and
        // corrects 7. The damaged ones are treated as wrong, not as known gaps, which would cost
        // less.
        if (*damaged <= (1 << request->ecLevel) - 1) return true;
        if (request->ecLevel >= 8) return false;
        // Straight to the level that would hold this much damage; more
        // rows may then bring more.
        int level = request->ecLevel + 1;
        while (level < 8 && (1 << level) - 1 < *damaged) ++level;
        // With 20 codewords touched at level 2, levels 3 and 4 mend 7 and 15, so the loop above
        // stops at 5, which mends 31. The added codewords may need more rows and so catch more
        // damage, hence the new count. The level rises each time and stops at 8, so the loop ends.
        request->ecLevel = level;
        if (!EncodePdf417(*request, symbol, &error)) return false;
    }
}

// Builds a label on its ground, then treats the finished canvas as a camera would. Style alone
// decides which steps run. The symbol is encoded and placed even when it is not to be drawn, so
// the same seed gives the same ground, marks and camera effects with and without it.
Scene PhotoScene(SceneRandom& random, const PhotoStyle& style) {
    Scene scene;
    Tones tones = RandomTones(random, false);  // dark modules on light paper
    // Between the darkest paper, 190, and the lightest ink, 60, so the label's quiet zone stands
    // out from its surroundings.
    if (style.clutteredGround) tones.ground = static_cast<uint8_t>(random.Between(100, 180));
    SymbolRequest request;
    ZintSymbol symbol;
    ModuleGrid grid;
    Damage damage;
    int damaged = 0;
    if (style.damage != Damage::kNone) {
        bool made = false;
        // Tries again with new damage and a new symbol when the damage needs more than the highest
        // level. After 20 failures the scene comes back empty.
        for (int attempt = 0; attempt < 20 && !made; ++attempt)
            made = DamagedSymbol(random, style, tones, &request, &symbol, &grid, &damage, &damaged);
        if (!made) return scene;
    } else {
        std::string error;
        if (!RandomPdf417(random, style.choice, &request, &symbol, &error)) return scene;
        grid = GridOf(symbol, random.Uniform(3.0, 4.0));
    }

    Placement placement;
    placement.moduleWidth = random.Uniform(style.minModule, style.maxModule);
    placement.angleDegrees = style.maxAngle > 0.0 ? random.Uniform(-style.maxAngle, style.maxAngle) : 0.0;
    placement.quietZone = random.Between(2, 4);
    double offsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (style.keystone > 0.0) {
        // One side shorter than the opposite one by k, its two corners
        // moved towards each other by k / 2 each.
        const double k = random.Uniform(0.0, style.keystone) / 2;
        // Index 2i moves corner i across and 2i + 1 moves it down. For the top side, corner 0 goes
        // right and corner 1 left; with k = 0.04 and a label 300 pixels wide each moves 12 pixels,
        // so the side is 24 shorter.
        switch (random.Between(0, 3)) {
        case 0: offsets[0] = k, offsets[2] = -k; break;   // top
        case 1: offsets[3] = k, offsets[5] = -k; break;   // right
        case 2: offsets[4] = -k, offsets[6] = k; break;   // bottom
        default: offsets[1] = k, offsets[7] = -k; break;  // left
        }
    }
    Quad outer = PlacementQuad(grid, placement, offsets, placement.quietZone);
    double minX, minY, maxX, maxY;
    Bounds(outer, &minX, &minY, &maxX, &maxY);
    // How far the label with its quiet zone exceeds 80 % of a given picture, by the worse of the
    // two directions. A label 1000 pixels wide on a picture as wide gives 1.25, so modules of 5
    // pixels shrink to 4.
    const double over = style.width > 0 ? std::max((maxX - minX) / (0.8 * style.width),
                                                   (maxY - minY) / (0.8 * style.height))
                                        : 0.0;
    if (over > 1.0) {
        placement.moduleWidth /= over;
        // The outline must be measured again, since the quiet zone and the bounds scale with the
        // module width.
        outer = PlacementQuad(grid, placement, offsets, placement.quietZone);
        Bounds(outer, &minX, &minY, &maxX, &maxY);
    }
    // A cluttered ground needs wider margins, so that some of its marks show around the label.
    const int most = style.clutteredGround ? 120 : 40, least = style.clutteredGround ? 30 : 4;
    const int left = random.Between(least, most), right = random.Between(least, most);
    const int top = random.Between(least, most), bottom = random.Between(least, most);
    int width = static_cast<int>(std::ceil(maxX - minX)) + left + right;
    int height = static_cast<int>(std::ceil(maxY - minY)) + top + bottom;
    placement.centerX = left - minX;
    placement.centerY = top - minY;
    if (style.width > 0) {
        // Anywhere on the given picture that leaves the margin; in the
        // middle where the label is wider than that.
        width = style.width;
        height = style.height;
        const double wide = maxX - minX, high = maxY - minY;
        placement.centerX = std::max((width - wide) / 2, random.Uniform(left, width - right - wide)) - minX;
        placement.centerY = std::max((height - high) / 2, random.Uniform(top, height - bottom - high)) - minY;
    }

    SceneCanvas canvas(width, height, tones.ground);
    // One round for each full megapixel and at least one, so a picture of 6000 x 4000 gets 24. A
    // canvas sized to its label gets a single round.
    const int clutterRounds = std::max(1, static_cast<int>(double(width) * height / 1e6));
    for (int round = 0; style.clutteredGround && round < (style.width > 0 ? clutterRounds : 1); ++round)
        DrawGroundClutter(canvas, random);
    const Quad quad = PlacementQuad(grid, placement, offsets, 0);
    // DrawAt covers the marks under the label and its quiet zone, and the damage then goes over
    // the finished symbol. Neither takes random draws.
    if (style.symbol) canvas.DrawAt(grid, quad, placement.quietZone, tones.ink, tones.paper);
    if (style.symbol && damage.kind != Damage::kNone) PaintDamage(canvas, grid, quad, damage);

    // What a camera does, in the order it does it: the lens blurs and
    // loses light towards the edges, the sensor adds noise, the file is
    // compressed.
    GreyPicture& picture = canvas.picture();
    // Blur is relative to the module width, so it is equally hard to read at any scale.
    if (style.blur) GaussianBlur(picture, random.Uniform(0.1, 0.4) * placement.moduleWidth);
    if (style.falloff) FallOff(picture, random);
    if (style.gaussianNoise) GaussianNoise(picture, random.Uniform(2.0, 10.0), random);
    else canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    if (style.jpeg) JpegRoundTrip(picture, random.Between(45, 90));

    // picture refers to the canvas's own pixels, so the effects above worked in place and this
    // empties the canvas.
    scene.picture = std::move(picture);
    if (!style.symbol) return scene;
    scene.symbols.push_back(TruthOf(request, symbol, quad, placement));
    // Zero for an undamaged symbol; otherwise the count that the chosen level was checked against.
    scene.symbols.back().damagedCodewords = damaged;
    return scene;
}

}  // namespace

// Both ends are included. Between(4, 40) has a span of 37, so a draw of 100 gives 100 % 37 = 26
// and returns 30. high must not be below low. Each call takes one draw.
int SceneRandom::Between(int low, int high) {
    const uint32_t span = static_cast<uint32_t>(high - low) + 1u;
    return low + static_cast<int>(Next() % span);
}

// Divides by 2^32, so low can be returned and the fraction stays below 1. It takes one draw, even
// when low equals high.
double SceneRandom::Uniform(double low, double high) {
    return low + (high - low) * (Next() / 4294967296.0);
}

// Takes one draw whatever the probability; 0 is never true and 1 is always true.
bool SceneRandom::Chance(double probability) { return Uniform(0.0, 1.0) < probability; }

// Lays the symbol's rows end to end, so that module (row, column) is at row * columns + column.
// This holds when each row has widthModules entries and there are as many as symbol.rows.
// rowHeight is in module widths.
ModuleGrid GridOf(const ZintSymbol& symbol, double rowHeight) {
    ModuleGrid grid;
    grid.columns = symbol.widthModules;
    grid.rows = symbol.rows;
    grid.rowHeight = rowHeight;
    grid.modules.reserve(static_cast<size_t>(grid.columns) * grid.rows);
    for (const auto& row : symbol.modules) grid.modules.insert(grid.modules.end(), row.begin(), row.end());
    return grid;
}

bool EncodeZintGrid(int symbology, const std::string& data, double rowHeight, ModuleGrid* grid,
                    std::string* error, int option1, int option2) {
    // The deleter frees the symbol on each way out, including the error returns.
    std::unique_ptr<zint_symbol, ZintDeleter> s(ZBarcode_Create());
    if (!s) {
        *error = "ZBarcode_Create failed";
        return false;
    }
    s->symbology = symbology;
    // The input is taken as raw bytes, so it goes in with its length.
    s->input_mode = DATA_MODE;
    s->option_1 = option1;
    s->option_2 = option2;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol they come with is used.
    if (rc >= ZINT_ERROR) {
        *error = s->errtxt;
        return false;
    }
    grid->columns = s->width;
    grid->rows = s->rows;
    grid->rowHeight = rowHeight;
    grid->modules.assign(static_cast<size_t>(s->width) * s->rows, 0);
    // zint packs eight modules to a byte, the lowest bit first: column 10 is bit 2 of byte 1. The
    // grid holds one byte a module, 0 or 1.
    for (int y = 0; y < s->rows; ++y)
        for (int x = 0; x < s->width; ++x)
            grid->modules[static_cast<size_t>(y) * s->width + x] =
                static_cast<uint8_t>((s->encoded_data[y][x >> 3] >> (x & 7)) & 1);
    return grid->columns > 0 && grid->rows > 0;
}

// Builds the upright rectangle about (0, 0), shifts its corners by the offsets, turns it and moves
// it to the centre. Offsets are applied before the turn, so they follow the grid's own sides, not
// the picture's. With a quiet zone the result is the outline around that zone.
Quad PlacementQuad(const ModuleGrid& grid, const Placement& placement, const double offsets[8],
                   int quietZone) {
    const double w = grid.columns * placement.moduleWidth;
    const double h = grid.rows * grid.rowHeight * placement.moduleWidth;
    const double a = placement.angleDegrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Top left, top right, bottom right, bottom left, as x and y pairs.
    const double base[8] = {-w / 2, -h / 2, w / 2, -h / 2, w / 2, h / 2, -w / 2, h / 2};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const double x = base[2 * i] + offsets[2 * i] * w;
        const double y = base[2 * i + 1] + offsets[2 * i + 1] * h;
        // Clockwise on screen, y pointing down.
        quad.corners[i] = {placement.centerX + x * c - y * s, placement.centerY + x * s + y * c};
    }
    if (quietZone <= 0) return quad;
    // The quiet zone is found by extending the grid's own map past the unit square, so it shares
    // the perspective. Four modules on 100 columns make qu 0.04. Down the side, rows times row
    // height gives the height in modules.
    const Projective map = Projective::SquareTo(quad);
    const double qu = static_cast<double>(quietZone) / grid.columns;
    const double qv = static_cast<double>(quietZone) / (grid.rows * grid.rowHeight);
    Quad outer;
    outer.corners[0] = map.Map(-qu, -qv);
    outer.corners[1] = map.Map(1 + qu, -qv);
    outer.corners[2] = map.Map(1 + qu, 1 + qv);
    outer.corners[3] = map.Map(-qu, 1 + qv);
    return outer;
}

SceneCanvas::SceneCanvas(int width, int height, uint8_t ground) {
    picture_.width = width;
    picture_.height = height;
    picture_.pixels.assign(static_cast<size_t>(width) * height, ground);
}

// Draws the corner offsets itself and returns the outline without the quiet zone, which is what a
// caller needs as the symbol's true corners.
Quad SceneCanvas::Draw(const ModuleGrid& grid, const Placement& placement, uint8_t ink,
                       uint8_t paper, SceneRandom& random) {
    double offsets[8];
    RandomOffsets(random, placement.perspective, offsets);
    const Quad quad = PlacementQuad(grid, placement, offsets, 0);
    DrawAt(grid, quad, placement.quietZone, ink, paper);
    return quad;
}

// Goes over the pixels around the quadrilateral and asks the inverse map where each one lands in
// the grid. Pixels wholly inside a module are set outright; those on an edge are averaged from 4 x
// 4 samples. quad is the bare grid, and the quiet zone is added around it here, in paper.
void SceneCanvas::DrawAt(const ModuleGrid& grid, const Quad& quad, int quietZone, uint8_t ink,
                         uint8_t paper) {
    const Projective forward = Projective::SquareTo(quad);
    const Projective inverse = forward.Inverse();
    const double heightModules = grid.rows * grid.rowHeight;
    const double qu = static_cast<double>(quietZone) / grid.columns;
    const double qv = quietZone / heightModules;
    Quad outer;
    outer.corners[0] = forward.Map(-qu, -qv);
    outer.corners[1] = forward.Map(1 + qu, -qv);
    outer.corners[2] = forward.Map(1 + qu, 1 + qv);
    outer.corners[3] = forward.Map(-qu, 1 + qv);
    double minX, minY, maxX, maxY;
    Bounds(outer, &minX, &minY, &maxX, &maxY);
    // Clipped to the canvas, so shapes partly or wholly outside it are allowed.
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)) - 1);
    const int x1 = std::min(picture_.width, static_cast<int>(std::ceil(maxX)) + 1);
    const int y1 = std::min(picture_.height, static_cast<int>(std::ceil(maxY)) + 1);
    constexpr int kSamples = 4;
    const double quiet = quietZone;
    // Where a picture point lands: a module's index, or -1 for the quiet
    // zone, or -2 to -5 for the four sides beyond it.
    auto cellAt = [&](double px, double py) -> long {
        const ScenePoint uv = inverse.Map(px, py);
        const double column = uv.x * grid.columns;
        const double height = uv.y * heightModules;
        // Each side is a half plane and therefore convex, so four corners beyond the same side
        // mean the pixel misses the shape. One value for all of the outside would not allow that:
        // a thin line can pass between corners above and below it.
        if (column < -quiet) return -2;
        if (column >= grid.columns + quiet) return -3;
        if (height < -quiet) return -4;
        if (height >= heightModules + quiet) return -5;
        if (column < 0 || column >= grid.columns || height < 0 || height >= heightModules) return -1;
        // The division can round up to grid.rows for a point just inside the bottom edge, and the
        // minimum keeps it in the last row.
        const int row = std::min(grid.rows - 1, static_cast<int>(height / grid.rowHeight));
        return static_cast<long>(row) * grid.columns + static_cast<long>(column);
    };
    std::vector<long> above(static_cast<size_t>(std::max(0, x1 - x0 + 1)));
    std::vector<long> below(above.size());
    for (int x = x0; x <= x1 && y0 < y1; ++x) above[x - x0] = cellAt(x, y0);
    for (int y = y0; y < y1; ++y) {
        // The lattice row below this row of pixels. Together with above it gives the four corners
        // of each pixel.
        for (int x = x0; x <= x1; ++x) below[x - x0] = cellAt(x, y + 1);
        for (int x = x0; x < x1; ++x) {
            uint8_t& pixel = picture_.pixels[static_cast<size_t>(y) * picture_.width + x];
            // A pixel whose corners land in one module lies wholly inside it
            // (the map keeps straight lines straight and a module is
            // convex); so does one whose corners lie beyond the same side.
            const long cell = above[x - x0];
            // The quiet zone is left out of the shortcut because it is a ring: a pixel may have
            // all corners in it and still hold part of the grid. Such pixels are sampled.
            if (cell != -1 && cell == above[x - x0 + 1] && cell == below[x - x0] &&
                cell == below[x - x0 + 1]) {
                if (cell >= 0) pixel = grid.modules[static_cast<size_t>(cell)] ? ink : paper;
                continue;
            }
            int sum = 0;
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    const ScenePoint uv =
                        inverse.Map(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples);
                    const double column = uv.x * grid.columns;
                    const double height = uv.y * heightModules;
                    // A sample beyond the quiet zone keeps the old value, so the outline blends
                    // with what was drawn before.
                    uint8_t value = pixel;
                    if (column >= 0 && column < grid.columns && height >= 0 && height < heightModules) {
                        const int row = std::min(grid.rows - 1, static_cast<int>(height / grid.rowHeight));
                        value = grid.At(row, static_cast<int>(column)) ? ink : paper;
                    } else if (column >= -quietZone && column < grid.columns + quietZone &&
                               height >= -quietZone && height < heightModules + quietZone) {
                        value = paper;
                    }
                    sum += value;
                }
            }
            // Adding half of 16 rounds to the nearest value. Four samples of ink at 0 and twelve
            // of paper at 240 sum to 2880 and give 180.
            pixel = static_cast<uint8_t>((sum + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
        above.swap(below);
    }
}

// Draws a grid of one dark module, which brings DrawAt's clipping and smooth edges along. The row
// height of height / width makes that module the right shape, so width must not be zero.
void SceneCanvas::FillRectangle(double centerX, double centerY, double width, double height,
                                double angleDegrees, uint8_t grey) {
    const double a = angleDegrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    ModuleGrid solid;
    solid.columns = solid.rows = 1;
    solid.rowHeight = height / width;
    solid.modules.assign(1, 1);
    Quad quad;
    const double base[8] = {-width / 2, -height / 2, width / 2, -height / 2,
                            width / 2,  height / 2,  -width / 2, height / 2};
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = {centerX + base[2 * i] * c - base[2 * i + 1] * s,
                           centerY + base[2 * i] * s + base[2 * i + 1] * c};
    DrawAt(solid, quad, 0, grey, grey);
}

void SceneCanvas::Line(double x0, double y0, double x1, double y1, double thickness, uint8_t grey) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    // A line without length has no direction, and would give FillRectangle a width of zero to
    // divide by.
    if (length <= 0.0) return;
    // The line is a rectangle about its middle, as wide as it is long and as high as it is thick.
    // It ends squarely at the two points.
    FillRectangle((x0 + x1) / 2, (y0 + y1) / 2, length, thickness,
                  std::atan2(y1 - y0, x1 - x0) * 180.0 / kPi, grey);
}

// Samples each pixel 4 x 4 times and blends by the share inside the circle. A radius of zero or
// less draws nothing, which TextScene relies on for glyphs too small for a hole.
void SceneCanvas::FillDisc(double centerX, double centerY, double radius, uint8_t grey) {
    if (radius <= 0.0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(centerX - radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centerY - radius)));
    const int x1 = std::min(picture_.width, static_cast<int>(std::ceil(centerX + radius)) + 1);
    const int y1 = std::min(picture_.height, static_cast<int>(std::ceil(centerY + radius)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    inside += Square(x + (i + 0.5) / 4 - centerX) + Square(y + (j + 0.5) / 4 - centerY) <=
                              radius * radius;
            uint8_t& pixel = picture_.pixels[static_cast<size_t>(y) * picture_.width + x];
            pixel = ClampGrey((pixel * (16 - inside) + grey * inside) / 16.0);
        }
    }
}

// Even noise, one draw a pixel. Values are clamped, so at black and white the noise goes one way.
// A spread of zero takes no draws.
void SceneCanvas::AddNoise(double spread, SceneRandom& random) {
    if (spread <= 0.0) return;
    for (uint8_t& pixel : picture_.pixels) pixel = ClampGrey(pixel + random.Uniform(-spread, spread));
}

// A new category has to be added here as well as in SceneCategoryName, SceneCategoryHasSymbols and
// MakeScene. Left out of those, it would get the name "?", count as having no symbols and give an
// empty scene.
std::vector<SceneCategory> AllSceneCategories() {
    return {SceneCategory::Upright,           SceneCategory::Tilted,
            SceneCategory::AnyAngle,          SceneCategory::Perspective,
            SceneCategory::ThreeRows,         SceneCategory::SmallModules,
            SceneCategory::LightOnDark,       SceneCategory::Several,
            SceneCategory::LightFalloff,      SceneCategory::Blur,
            SceneCategory::GaussianNoise,     SceneCategory::Jpeg,
            SceneCategory::ClutteredGround,   SceneCategory::Photo,
            SceneCategory::TinyModules,       SceneCategory::Scratch,
            SceneCategory::Stain,             SceneCategory::CutCorner,
            SceneCategory::Mirrored,
            SceneCategory::NoSymbolText,      SceneCategory::NoSymbolLinear,
            SceneCategory::NoSymbolQr,        SceneCategory::NoSymbolDataMatrix,
            SceneCategory::NoSymbolAztec,     SceneCategory::MicroPdf417AnyAngle,
            SceneCategory::NoSymbolClutter,
            SceneCategory::Compact,           SceneCategory::MicroQuietZones,
            SceneCategory::OneSided,          SceneCategory::Thin,
            SceneCategory::Stacked,           SceneCategory::MacroFile};
}

// The numbers in some names repeat the ranges used to make the scenes, such as 1.5 to 2 pixels a
// module in MakeScene, so the two should be changed together.
const char* SceneCategoryName(SceneCategory category) {
    switch (category) {
    case SceneCategory::Upright: return "upright";
    case SceneCategory::Tilted: return "tilted-30";
    case SceneCategory::AnyAngle: return "any-angle";
    case SceneCategory::Perspective: return "perspective";
    case SceneCategory::ThreeRows: return "three-rows";
    case SceneCategory::SmallModules: return "module-1.5-2px";
    case SceneCategory::LightOnDark: return "light-on-dark";
    case SceneCategory::Several: return "several";
    case SceneCategory::NoSymbolText: return "none-text";
    case SceneCategory::NoSymbolLinear: return "none-1d";
    case SceneCategory::NoSymbolQr: return "none-qr";
    case SceneCategory::NoSymbolDataMatrix: return "none-datamatrix";
    case SceneCategory::NoSymbolAztec: return "none-aztec";
    case SceneCategory::MicroPdf417AnyAngle: return "micropdf417-any-angle";
    case SceneCategory::NoSymbolClutter: return "none-clutter";
    case SceneCategory::LightFalloff: return "light-falloff";
    case SceneCategory::Blur: return "blur-0.1-0.4";
    case SceneCategory::GaussianNoise: return "noise-2-10";
    case SceneCategory::Jpeg: return "jpeg-45-90";
    case SceneCategory::ClutteredGround: return "cluttered-ground";
    case SceneCategory::Photo: return "photo";
    case SceneCategory::TinyModules: return "module-1.2-2px";
    case SceneCategory::Scratch: return "scratch";
    case SceneCategory::Stain: return "stain";
    case SceneCategory::CutCorner: return "cut-corner";
    case SceneCategory::Mirrored: return "mirrored";
    case SceneCategory::Compact: return "compact";
    case SceneCategory::MicroQuietZones: return "micropdf417-qz-0-3";
    case SceneCategory::OneSided: return "one-sided";
    case SceneCategory::Thin: return "thin";
    case SceneCategory::Stacked: return "stacked";
    case SceneCategory::MacroFile: return "macro-file";
    }
    return "?";
}

// Categories with symbols are listed one by one, and the rest, among them a value missing from the
// list, count as having none.
bool SceneCategoryHasSymbols(SceneCategory category) {
    switch (category) {
    case SceneCategory::Upright:
    case SceneCategory::Tilted:
    case SceneCategory::AnyAngle:
    case SceneCategory::Perspective:
    case SceneCategory::ThreeRows:
    case SceneCategory::SmallModules:
    case SceneCategory::LightOnDark:
    case SceneCategory::Several:
    case SceneCategory::LightFalloff:
    case SceneCategory::Blur:
    case SceneCategory::GaussianNoise:
    case SceneCategory::Jpeg:
    case SceneCategory::ClutteredGround:
    case SceneCategory::Photo:
    case SceneCategory::TinyModules:
    case SceneCategory::Scratch:
    case SceneCategory::Stain:
    case SceneCategory::CutCorner:
    case SceneCategory::Mirrored:
    case SceneCategory::MicroPdf417AnyAngle:
    case SceneCategory::Compact:
    case SceneCategory::MicroQuietZones:
    case SceneCategory::OneSided:
    case SceneCategory::Thin:
    case SceneCategory::Stacked:
    case SceneCategory::MacroFile:
        return true;
    default:
        return false;
    }
}

bool SceneCategoryHasOneSymbol(SceneCategory category) {
    return SceneCategoryHasSymbols(category) && category != SceneCategory::Several &&
           category != SceneCategory::Stacked && category != SceneCategory::MacroFile;
}

// Index 0 is the main picture and 1 onwards are the further ones. With two more pictures, index 2
// gives the second of them, while 3 or a negative index falls back to the main picture. The
// reference lasts as long as the scene does.
const GreyPicture& ScenePicture(const Scene& scene, int index) {
    return index <= 0 || static_cast<size_t>(index) > scene.morePictures.size()
               ? scene.picture
               : scene.morePictures[static_cast<size_t>(index) - 1];
}

int ScenePictureCount(const Scene& scene) { return 1 + static_cast<int>(scene.morePictures.size()); }

// Scales the point to the unit square and uses the same map as DrawAt, so it agrees with the drawn
// picture under perspective too. On a grid of 100 columns, column 50 is 0.5 across.
ScenePoint GridPoint(const ModuleGrid& grid, const Quad& quad, double column, double down) {
    return Projective::SquareTo(quad).Map(column / grid.columns, down / (grid.rows * grid.rowHeight));
}

// Draws a request and halves the payload until it can be encoded: 100 bytes become 50, 25, 12 and
// so on. Columns, level and rows stay as drawn, and no further draws are taken. On success the
// request holds the shortened payload, the one to compare reads with. It fails when even one byte
// does not fit.
bool RandomPdf417(SceneRandom& random, const SymbolChoice& choice, SymbolRequest* request,
                  ZintSymbol* symbol, std::string* error) {
    int length = random.Between(choice.minLength, choice.maxLength);
    request->payload = RandomPayload(random, length);
    request->dataColumns = random.Between(choice.minColumns, choice.maxColumns);
    request->ecLevel = random.Between(choice.minEcLevel, choice.maxEcLevel);
    request->rows = choice.rows;
    for (;;) {
        if (EncodePdf417(*request, symbol, error)) return true;
        if (request->payload.size() <= 1) return false;
        request->payload.resize(request->payload.size() / 2);
    }
}

ReadScore ScoreReads(const Scene& scene, const std::vector<std::string>& reported) {
    // Any family is accepted for each report, so only the payload decides.
    return ScoreReads(scene, reported, std::vector<uint32_t>(reported.size(), kAnyFamily));
}

// Matches each report to a symbol not yet claimed, so two symbols with the same payload need two
// reports. For symbols A and B, the reports A, A, C score one exact, one duplicate and one wrong.
// A symbol nobody reported adds to none of the three counts, so callers must compare exact with
// the number of symbols.
ReadScore ScoreReads(const Scene& scene, const std::vector<std::string>& reported,
                     const std::vector<uint32_t>& formats) {
    ReadScore score;
    std::vector<bool> taken(scene.symbols.size(), false);
    for (size_t k = 0; k < reported.size(); ++k) {
        const std::string& payload = reported[k];
        // A formats list shorter than the reports leaves the remaining ones open to any family.
        const uint32_t mayBe = k < formats.size() ? formats[k] : kAnyFamily;
        bool known = false, counted = false;
        for (size_t i = 0; i < scene.symbols.size() && !counted; ++i) {
            if (scene.symbols[i].payload != payload) continue;
            if ((mayBe & FamilyFlag(scene.symbols[i].format)) == 0) continue;
            // Set for a claimed symbol too, and the search goes on in case another with the same
            // payload is still free. Known but not counted means a duplicate.
            known = true;
            if (!taken[i]) {
                taken[i] = true;
                counted = true;
            }
        }
        if (counted) ++score.exact;
        else if (known) ++score.duplicates;
        else ++score.wrong;
    }
    return score;
}

// Unsigned arithmetic, so the products wrap without harm. The category enters by its numeric
// value, so reordering the enumeration changes the seeds and with them the scenes. Adding 1 lets
// the category of value 0 contribute as well.
uint32_t SceneSeed(uint32_t runSeed, SceneCategory category, int index) {
    // splitmix32-style mixing of the three numbers.
    uint32_t z = runSeed * 0x9E3779B9u + (static_cast<uint32_t>(category) + 1u) * 0x85EBCA6Bu +
                 static_cast<uint32_t>(index) * 0xC2B2AE35u;
    z = (z ^ (z >> 16)) * 0x7FEB352Du;
    z = (z ^ (z >> 15)) * 0x846CA68Bu;
    return z ^ (z >> 16);
}

// The whole scene follows from the category and the seed. The first switch returns for the
// categories with builders of their own; the others leave it through its default and are set up as
// photo styles in the second.
Scene MakeScene(SceneCategory category, uint32_t seed) {
    SceneRandom random(seed);
    SingleSymbolStyle style;
    switch (category) {
    case SceneCategory::Upright:
        return SingleSymbolScene(random, style);
    case SceneCategory::Tilted:
        style.minAngle = -30.0;
        style.maxAngle = 30.0;
        return SingleSymbolScene(random, style);
    case SceneCategory::AnyAngle:
        style.minAngle = 0.0;
        style.maxAngle = 360.0;
        return SingleSymbolScene(random, style);
    case SceneCategory::Perspective:
        style.minAngle = -20.0;
        style.maxAngle = 20.0;
        style.perspective = 0.08;
        return SingleSymbolScene(random, style);
    case SceneCategory::ThreeRows:
        // Three rows of 4 to 15 columns hold 12 to 45 codewords, of which level 2 takes 8, so
        // payloads are kept short. RandomPdf417 halves those that still do not fit.
        style.choice.rows = 3;
        style.choice.minColumns = 4;
        style.choice.maxColumns = 15;
        style.choice.maxEcLevel = 2;
        style.choice.maxLength = 30;
        return SingleSymbolScene(random, style);
    case SceneCategory::SmallModules:
        style.minModule = 1.5;
        style.maxModule = 2.0;
        return SingleSymbolScene(random, style);
    case SceneCategory::LightOnDark:
        style.lightOnDark = true;
        return SingleSymbolScene(random, style);
    case SceneCategory::Several:
        return SeveralSymbolsScene(random);
    case SceneCategory::Mirrored:
        style.mirrored = true;
        style.minAngle = -30.0;
        style.maxAngle = 30.0;
        return SingleSymbolScene(random, style);
    case SceneCategory::NoSymbolText:
        return TextScene(random);
    case SceneCategory::NoSymbolClutter:
        return ClutterScene(random);
    case SceneCategory::NoSymbolLinear:
    case SceneCategory::NoSymbolQr:
    case SceneCategory::NoSymbolDataMatrix:
    case SceneCategory::NoSymbolAztec:
    case SceneCategory::MicroPdf417AnyAngle:
        return OtherCodeScene(random, category);
    case SceneCategory::Compact:
    case SceneCategory::MicroQuietZones:
    case SceneCategory::OneSided:
    case SceneCategory::Thin:
    case SceneCategory::Stacked:
    case SceneCategory::MacroFile:
        // These are built by FamilyScene, from the same generator.
        return FamilyScene(category, random);
    default:
        break;
    }
    PhotoStyle photo;
    switch (category) {
    case SceneCategory::LightFalloff: photo.falloff = true; break;
    case SceneCategory::Blur: photo.blur = true; break;
    case SceneCategory::GaussianNoise: photo.gaussianNoise = true; break;
    case SceneCategory::Jpeg: photo.jpeg = true; break;
    case SceneCategory::ClutteredGround: photo.clutteredGround = true; break;
    case SceneCategory::Photo:
        // All the camera's effects and the cluttered ground together, with a keystone and a turn
        // of up to 15 degrees either way.
        photo.falloff = photo.blur = photo.gaussianNoise = photo.jpeg = photo.clutteredGround = true;
        photo.keystone = 0.08;
        photo.maxAngle = 15.0;
        break;
    case SceneCategory::TinyModules:
        photo.minModule = 1.2;
        photo.maxModule = 2.0;
        break;
    case SceneCategory::Scratch:
    case SceneCategory::Stain:
    case SceneCategory::CutCorner:
        photo.damage = category == SceneCategory::Scratch ? Damage::kScratch
                       : category == SceneCategory::Stain ? Damage::kStain
                                                           : Damage::kCorner;
        // Room for the levels the damage may call for.
        photo.choice.minColumns = category == SceneCategory::CutCorner ? 2 : 3;
        photo.choice.maxColumns = 10;
        photo.choice.maxLength = 100;
        // Starting low leaves DamagedSymbol levels to raise, and the short payloads leave room for
        // the codewords those levels add.
        photo.choice.minEcLevel = 1;
        photo.choice.maxEcLevel = 3;
        break;
    default:
        // A category neither switch knows gives an empty scene.
        return Scene();
    }
    return PhotoScene(random, photo);
}

// The Photo category's style at a chosen picture size. With the same seed and size, withSymbol set
// to false gives the same ground and marks without the label and an empty list of symbols, so the
// two pictures differ by the label.
Scene MakeLargePhotoScene(uint32_t seed, int width, int height, bool withSymbol) {
    SceneRandom random(seed);
    PhotoStyle photo;
    photo.falloff = photo.blur = photo.gaussianNoise = photo.jpeg = photo.clutteredGround = true;
    photo.keystone = 0.08;
    photo.maxAngle = 15.0;
    // The label grows with the picture, as it does when a camera holds the
    // same label in a frame of more pixels: modules of 2 to 4 pixels per
    // megapixel's side (4 to 8 at 4 MP, 10 to 20 at 24 MP), smaller where
    // the label would not fit in 80 % of the picture.
    const double side = std::sqrt(double(width) * height / 1e6);
    photo.minModule = 2.0 * side;
    photo.maxModule = 4.0 * side;
    photo.width = width;
    photo.height = height;
    photo.symbol = withSymbol;
    return PhotoScene(random, photo);
}

}  // namespace bztest
#endif
