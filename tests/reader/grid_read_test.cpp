// The codeword grid reader on libzint renders: the layout from the row
// indicators, every data codeword against the symbol's true patterns
// (upright, turned, small modules), a frame a module off, damage that must
// come out as erasures, and the time a large symbol takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reader/grid_read.h"
#include "reader/grid_scan.h"
#include "reader/homography.h"
#include "sampling/codeword_table.h"
#include "support/zint_render.h"

#if defined(__SANITIZE_ADDRESS__)
#define GRID_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define GRID_TEST_SANITIZED 1
#endif
#endif

namespace {

using bz::engine::BinaryImage;
using bz::engine::CodewordGrid;
using bz::engine::Point;
using bz::engine::SymbolFrame;

// The three members describe one view and must agree: the binary view is derived from the
// picture's pixels, and the frame is in that picture's pixel coordinates. A test that alters the
// pixels has to rebuild the binary view before reading, or the reader gets two contradicting
// inputs.
struct Rendered {
    bztest::GreyPicture picture;
    BinaryImage binary;
    SymbolFrame frame;
};

// The expectations here are non-fatal because a function that returns a value cannot use the
// ASSERT macros; a failed encoding is reported and the symbol is returned all the same. For 12
// rows, 8 columns and level 3 the capacity is 96 - 16 - 1 = 79 letters.
bztest::ZintSymbol MakeSymbol(int rows, int columns, int level) {
    bztest::SymbolRequest request;
    // About as many letters as the symbol has data codewords: a well
    // filled symbol that libzint does not need to enlarge.
    const int capacity = rows * columns - (2 << level) - 1;
    // Since 7 and 26 share no factor, the step runs through all 26 letters before repeating: a, h,
    // o, v, c and so on. The lower bound of 1 keeps the payload from being empty when the check
    // codewords take up the whole capacity.
    for (int i = 0; i < std::max(1, capacity); ++i) request.payload += static_cast<char>('a' + (i * 7) % 26);
    request.dataColumns = columns;
    request.ecLevel = level;
    request.rows = rows;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    // The tests compare the grid with the rows and columns they asked for, so an encoder that
    // chose another shape must show up here and not as a reading error.
    EXPECT_EQ(symbol.rows, rows);
    EXPECT_EQ(symbol.dataColumns, columns);
    return symbol;
}

// Grey 127 becomes a bar and 128 does not. The fixed limit suits dark ink on light paper in even
// light; the test with shaded and inverted pictures computes its own limit instead.
BinaryImage Threshold(const bztest::GreyPicture& picture) {
    BinaryImage binary;
    binary.width = picture.width;
    binary.height = picture.height;
    binary.bar.resize(picture.pixels.size());
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) binary.bar[i] = picture.pixels[i] < 128 ? 1 : 0;
    return binary;
}

// The render and its true outline: the flat symbol's corners, turned about
// the picture centre the way RenderSymbol turns it.
Rendered Render(const bztest::ZintSymbol& symbol, int moduleWidth, int rowHeight, double tilt) {
    bztest::RenderOptions options;
    options.moduleWidth = moduleWidth;
    options.rowHeight = rowHeight;
    // This is counted in modules, so the margin is 2 x moduleWidth pixels on every side. The
    // scratch test repeats this figure to find its codewords and has to change along with it.
    options.quietZone = 2;
    options.tiltDegrees = tilt;
    Rendered r;
    r.picture = bztest::RenderSymbol(symbol, options);
    const double quiet = options.quietZone * moduleWidth;
    const double w = symbol.widthModules * moduleWidth, h = symbol.rows * rowHeight;
    const double flatWidth = w + 2 * quiet, flatHeight = h + 2 * quiet;
    // Tilt arrives in degrees and the trigonometric functions take radians. Image y runs
    // downwards, so a positive angle turns the symbol clockwise on the screen.
    const double a = tilt * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    auto turn = [&](double x, double y) {
        // Without tilt the flat coordinates are the picture coordinates, so they pass through
        // without rounding from the rotation.
        if (tilt == 0.0) return Point{x, y};
        const double dx = x - flatWidth / 2, dy = y - flatHeight / 2;
        // The point is taken relative to the flat centre, rotated, then placed relative to the
        // turned picture's centre. The two centres differ because the picture's size is read from
        // the render and need not equal the flat size.
        return Point{r.picture.width / 2.0 + c * dx - s * dy, r.picture.height / 2.0 + s * dx + c * dy};
    };
    // The corners are named by the symbol's own orientation, not by their place on the screen: at
    // 180 degrees topLeft lies at the lower right. That is why the codewords can be compared in
    // the symbol's order whatever the tilt.
    r.frame.corners = {turn(quiet, quiet), turn(quiet + w, quiet), turn(quiet + w, quiet + h),
                       turn(quiet, quiet + h)};
    r.frame.moduleWidth = moduleWidth;
    r.binary = Threshold(r.picture);
    return r;
}

// Halves a render by averaging 2 x 2 blocks: 3-pixel modules become 1.5.
Rendered Halve(const Rendered& full) {
    Rendered r;
    // Integer division drops an odd last column or row, which keeps the 2 x 2 block of the last
    // output pixel inside the full picture.
    r.picture.width = full.picture.width / 2;
    r.picture.height = full.picture.height / 2;
    r.picture.pixels.resize(static_cast<std::size_t>(r.picture.width) * r.picture.height);
    for (int y = 0; y < r.picture.height; ++y)
        for (int x = 0; x < r.picture.width; ++x) {
            auto at = [&](int px, int py) { return full.picture.pixels[static_cast<std::size_t>(py) * full.picture.width + px]; };
            const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
            // Adding 2 rounds to the nearest grey. A block of two black and two white pixels sums
            // to 510 and gives 512 / 4 = 128, which Threshold counts as light.
            r.picture.pixels[static_cast<std::size_t>(y) * r.picture.width + x] = static_cast<uint8_t>((sum + 2) / 4);
        }
    r.frame = full.frame;
    // The pointers refer to the copy in r, so the full render stays unchanged. Corners are
    // positions on pixel edges, not pixel indices, so plain halving is exact and needs no
    // half-pixel shift.
    for (Point* p : {&r.frame.corners.topLeft, &r.frame.corners.topRight, &r.frame.corners.bottomRight,
                     &r.frame.corners.bottomLeft})
        *p = Point{p->x / 2, p->y / 2};
    r.frame.moduleWidth = full.frame.moduleWidth / 2;
    // The binary view is made from the averaged grey, not by halving the old one, so that both
    // views carry the same loss of detail.
    r.binary = Threshold(r.picture);
    return r;
}

// The data codewords the symbol really holds, row-major.
std::vector<int32_t> TrueCodewords(const bztest::ZintSymbol& symbol) {
    const std::vector<int32_t> patterns = bztest::PatternMatrix(symbol);
    // A row holds the start pattern, the left indicator, the data columns, the right indicator and
    // the stop pattern, hence four more than the data. With 8 data columns, data column 0 of row 1
    // is at index 1 x 12 + 2 = 14.
    const int columns = symbol.dataColumns + 4;
    std::vector<int32_t> codewords;
    // PDF417 rows cycle through three sets of patterns, so the row number modulo 3 must go into
    // the lookup along with the pattern.
    for (int r = 0; r < symbol.rows; ++r)
        for (int j = 0; j < symbol.dataColumns; ++j)
            codewords.push_back(bz::FindCodeword(r % 3, patterns[static_cast<std::size_t>(r * columns + 2 + j)]));
    return codewords;
}

// With binaryOnly the grey pointer is null while the width and height stay filled in, which makes
// the reader find its edges in the binary view.
bool Read(const Rendered& r, CodewordGrid* grid, bool binaryOnly = false) {
    const bz::GreyView view{binaryOnly ? nullptr : r.picture.pixels.data(), r.picture.width, r.picture.height};
    return bz::engine::ReadCodewordGrid(view, r.binary, r.frame, grid);
}

int CountWrong(const std::vector<int32_t>& read, const std::vector<int32_t>& truth, int* erasures) {
    int wrong = 0;
    *erasures = 0;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        if (read[i] == bz::kUnreadableCodeword)
            ++*erasures;
        else if (read[i] != truth[i])
            ++wrong;
    }
    return wrong;
}

TEST(GridScan, WidthsBecomeSeventeenModulePatterns) {
    struct Case {
        double widths[8];
        int32_t pattern;
    };
    // A pattern is written as eight decimal digits, one width in modules per element, bars and
    // spaces in turn, and zero means no pattern. In the third case plain rounding gives 16
    // modules, as 5.4 becomes 5; in the fourth it gives 18, as 6.8 becomes 7. Both must be brought
    // to a total of 17, with the last element 6.
    const Case cases[] = {
        {{3, 1, 1, 1, 1, 1, 3, 6}, 31111136},                  // exact modules
        {{6.3, 1.8, 2.1, 2.0, 1.9, 2.2, 6.1, 11.6}, 31111136},  // two pixels a module, noisy
        {{3.4, 0.7, 1.3, 0.8, 1.4, 0.6, 3.4, 5.4}, 31111136},   // ink spread: bars wide, spaces thin
        {{2.6, 1, 1, 1, 1, 1, 2.6, 6.8}, 31111136},            // rounding fixed up to 17 modules
        {{0.2, 1, 1, 1, 1, 1, 1, 10}, 0},                       // an element under half a module
        {{9, 1, 1, 1, 1, 1, 1, 2}, 0},                          // an element over seven modules
    };
    for (const Case& c : cases) EXPECT_EQ(bz::engine::PatternFromWidths(c.widths), c.pattern);
}

struct GridCase {
    // The name becomes part of the test's name, so it must be unique within the list and made of
    // letters and digits.
    const char* name;
    int rows, columns, level;
    // Both are in pixels of the full render, before any halving.
    int moduleWidth, rowHeight;
    double tilt;
    bool halve;       // average 2 x 2: half the module width
    bool binaryOnly;  // no grey picture: edges from the binary view
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// GridCase. Without it a failing parameter is printed as raw bytes.
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class GridRead : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridRead, LayoutAndEveryCodewordMatchTheSymbol) {
    const GridCase& c = GetParam();
    const bztest::ZintSymbol symbol = MakeSymbol(c.rows, c.columns, c.level);
    Rendered r = Render(symbol, c.moduleWidth, c.rowHeight, c.tilt);
    // Halving comes after the full render, so a 3-pixel module ends up 1.5 pixels wide, a width
    // the integer moduleWidth cannot express.
    if (c.halve) r = Halve(r);
    CodewordGrid grid;
    ASSERT_TRUE(Read(r, &grid, c.binaryOnly));
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_EQ(grid.dataColumns, c.columns);
    EXPECT_EQ(grid.ecLevel, c.level);
    const std::vector<int32_t> truth = TrueCodewords(symbol);
    // This has to be fatal, since CountWrong would read past the end of a shorter grid.
    ASSERT_EQ(grid.codewords.size(), truth.size());
    int erasures = 0;
    EXPECT_EQ(CountWrong(grid.codewords, truth, &erasures), 0);
    EXPECT_EQ(erasures, 0);
}

// The list reaches PDF417's limits of 3 and 90 rows and 30 data columns. The other cases vary
// tilt, module size and the source of the edges, so a failure's name points to the condition that
// caused it.
INSTANTIATE_TEST_SUITE_P(
    Renders, GridRead,
    ::testing::Values(GridCase{"Rows3", 3, 2, 0, 3, 9, 0.0, false, false},
                      GridCase{"Rows4", 4, 5, 2, 2, 6, 0.0, false, false},
                      GridCase{"Rows30Columns30", 30, 30, 5, 3, 9, 0.0, false, false},
                      GridCase{"Rows90", 90, 4, 3, 2, 6, 0.0, false, false},
                      GridCase{"Rows90Columns10", 90, 10, 4, 2, 6, 0.0, false, false},
                      GridCase{"Tilt17", 10, 6, 2, 3, 9, 17.0, false, false},
                      GridCase{"TiltMinus35", 12, 8, 4, 3, 9, -35.0, false, false},
                      GridCase{"Tilt62SmallModules", 20, 12, 3, 2, 6, 62.0, false, false},
                      GridCase{"UpsideDown", 6, 3, 2, 3, 9, 180.0, false, false},
                      GridCase{"HalfPixelModules", 9, 7, 2, 3, 9, 0.0, true, false},
                      GridCase{"HalfPixelModulesTilted", 9, 7, 2, 3, 9, 23.0, true, false},
                      GridCase{"BinaryOnly", 8, 5, 3, 3, 9, 11.0, false, true}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// The flat render (upright, no quiet zone beyond quietPixels) seen in
// perspective: the symbol's outline lands on outline, each picture pixel
// takes the flat render's grey bilinearly at the point the inverse map
// gives.
Rendered Warp(const bztest::ZintSymbol& symbol, int moduleWidth, int rowHeight, const bz::engine::Quad& outline,
              int width, int height) {
    // The quiet zone is left at its default here and read back from the options below, so the
    // mapping follows the default if it changes.
    bztest::RenderOptions options;
    options.moduleWidth = moduleWidth;
    options.rowHeight = rowHeight;
    const bztest::GreyPicture flat = bztest::RenderSymbol(symbol, options);
    const double quiet = options.quietZone * moduleWidth;
    const double symbolWidth = symbol.widthModules * moduleWidth, symbolHeight = symbol.rows * rowHeight;
    bz::engine::Homography h{};
    // The homography takes the unit square to the outline, so its inverse turns a picture point
    // into u and v, which run from 0 to 1 across the symbol.
    EXPECT_TRUE(bz::engine::HomographyFromUnitSquare(outline, &h));
    const double* m = h.m;
    // Inverse by the adjugate (the scale of a homography does not matter).
    const double inv[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                           m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                           m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    Rendered r;
    r.picture.width = width;
    r.picture.height = height;
    r.picture.pixels.assign(static_cast<std::size_t>(width) * height, 255);
    // Points beyond the flat render count as white paper, which lets the picture be larger than
    // the symbol and covers the neighbour samples at the render's border.
    auto at = [&](int x, int y) -> double {
        if (x < 0 || y < 0 || x >= flat.width || y >= flat.height) return 255.0;
        return flat.pixels[static_cast<std::size_t>(y) * flat.width + x];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The map works on positions, and the centre of pixel x lies at x + 0.5.
            const double px = x + 0.5, py = y + 0.5;
            // The third coordinate varies over the picture in a perspective view, so it must be
            // computed per pixel and divided out. The division also cancels the unknown scale of
            // the adjugate.
            const double w = inv[6] * px + inv[7] * py + inv[8];
            const double u = (inv[0] * px + inv[1] * py + inv[2]) / w, v = (inv[3] * px + inv[4] * py + inv[5]) / w;
            // Subtracting 0.5 turns a position back into a sample index. At u = 0 the result is
            // quiet - 0.5, halfway between the last quiet pixel and the first bar pixel.
            const double sx = quiet + u * symbolWidth - 0.5, sy = quiet + v * symbolHeight - 0.5;
            // Floor is needed for negative positions: -0.3 must give index -1 and fraction 0.7,
            // where a plain cast would give index 0 and a negative weight.
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const double fx = sx - ix, fy = sy - iy;
            const double grey = (1 - fx) * (1 - fy) * at(ix, iy) + fx * (1 - fy) * at(ix + 1, iy) +
                                (1 - fx) * fy * at(ix, iy + 1) + fx * fy * at(ix + 1, iy + 1);
            r.picture.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<uint8_t>(std::lround(grey));
        }
    r.frame.corners = outline;
    // Perspective gives no single module width, so the mean of the top and bottom edges is used.
    // In the keystone outline they are 420 and 640 pixels long, so the mean is 530 pixels, divided
    // by the symbol's width in modules.
    r.frame.moduleWidth = 0.5 * (std::hypot(outline.topRight.x - outline.topLeft.x, outline.topRight.y - outline.topLeft.y) +
                                 std::hypot(outline.bottomRight.x - outline.bottomLeft.x,
                                            outline.bottomRight.y - outline.bottomLeft.y)) /
                          symbol.widthModules;
    r.binary = Threshold(r.picture);
    return r;
}

TEST(GridRead, PerspectiveViewsRead) {
    const bztest::ZintSymbol symbol = MakeSymbol(12, 8, 3);
    const std::vector<int32_t> truth = TrueCodewords(symbol);
    // Corners are listed from the symbol's top left, then top right, bottom right and bottom left.
    // The last outline therefore starts at the lower right of the picture, and the codewords are
    // still expected in the symbol's order.
    const bz::engine::Quad outlines[] = {
        {{40, 30}, {640, 70}, {630, 170}, {50, 200}},     // right side farther away
        {{120, 40}, {540, 40}, {660, 230}, {20, 230}},    // top farther away (keystone)
        {{60, 220}, {420, 20}, {560, 130}, {200, 330}},   // turned and foreshortened
        {{640, 230}, {40, 200}, {60, 40}, {620, 60}},     // upside down, in perspective
    };
    // The loop variable must be a reference, because the messages work out the outline's index
    // from its address.
    for (const bz::engine::Quad& outline : outlines) {
        const Rendered r = Warp(symbol, 3, 9, outline, 700, 360);
        CodewordGrid grid;
        ASSERT_TRUE(Read(r, &grid)) << "outline " << (&outline - outlines);
        EXPECT_EQ(grid.rows, 12);
        EXPECT_EQ(grid.dataColumns, 8);
        EXPECT_EQ(grid.ecLevel, 3);
        ASSERT_EQ(grid.codewords.size(), truth.size());
        int erasures = 0;
        EXPECT_EQ(CountWrong(grid.codewords, truth, &erasures), 0) << "outline " << (&outline - outlines);
        EXPECT_EQ(erasures, 0) << "outline " << (&outline - outlines);
    }
}

TEST(GridRead, FrameAModuleOffStillReads) {
    const bztest::ZintSymbol symbol = MakeSymbol(10, 6, 2);
    const std::vector<int32_t> truth = TrueCodewords(symbol);
    struct Offset {
        double x[4], y[4];  // per corner: top-left, top-right, bottom-right, bottom-left (modules)
    };
    const Offset offsets[] = {
        {{1, 1, 1, 1}, {0, 0, 0, 0}},        // shifted right
        {{-1, -1, -1, -1}, {1, 1, 1, 1}},    // shifted left and down
        {{1, -1, -1, 1}, {0, 0, 0, 0}},      // a module short at both ends
        {{-1, 1, 1, -1}, {-1, -1, 1, 1}},    // a module too large all round
        {{0, 0, 0, 0}, {-1, 1, -1, 1}},      // turned a little against the symbol
        {{1, 0, -1, 0}, {0, 1, 0, -1}},      // each corner its own way
    };
    for (double tilt : {0.0, 28.0}) {
        const Rendered exact = Render(symbol, 3, 9, tilt);
        const double a = tilt * M_PI / 180.0;
        for (const Offset& o : offsets) {
            // A fresh copy per offset keeps the shifts from adding up, while the costly render is
            // made once per tilt.
            Rendered r = exact;
            // The order must match the four entries of x and y in Offset.
            Point* corners[4] = {&r.frame.corners.topLeft, &r.frame.corners.topRight, &r.frame.corners.bottomRight,
                                 &r.frame.corners.bottomLeft};
            for (int i = 0; i < 4; ++i) {
                // The factor 3 is the module width in pixels, used for both directions. With rows
                // 9 pixels high, one module down is a third of a row.
                const double dx = 3 * o.x[i], dy = 3 * o.y[i];
                // Offsets are given along the symbol's own axes and turned with it. At 28 degrees,
                // one module to the right moves the corner by about 2.65 pixels in x and 1.41 in
                // y.
                corners[i]->x += dx * std::cos(a) - dy * std::sin(a);
                corners[i]->y += dx * std::sin(a) + dy * std::cos(a);
            }
            CodewordGrid grid;
            ASSERT_TRUE(Read(r, &grid));
            EXPECT_EQ(grid.rows, 10);
            EXPECT_EQ(grid.dataColumns, 6);
            EXPECT_EQ(grid.ecLevel, 2);
            ASSERT_EQ(grid.codewords.size(), truth.size());
            int erasures = 0;
            EXPECT_EQ(CountWrong(grid.codewords, truth, &erasures), 0) << "tilt " << tilt << " offset " << (&o - offsets);
            EXPECT_EQ(erasures, 0) << "tilt " << tilt;
        }
    }
}

TEST(GridRead, ColumnsComeFromTheSymbolNotTheLocatorsModuleWidth) {
    // A module width a fifth off would put a 30-column estimate several
    // columns out; the start pattern and the indicators still give 30.
    const bztest::ZintSymbol symbol = MakeSymbol(6, 30, 2);
    const std::vector<int32_t> truth = TrueCodewords(symbol);
    for (double factor : {0.8, 0.9, 1.15, 1.25}) {
        Rendered r = Render(symbol, 3, 9, 0.0);
        // The corners stay exact. The symbol is 579 modules or 1737 pixels wide; at factor 0.8 the
        // module width of 2.4 pixels would suggest about 724 modules, or some 38 data columns.
        r.frame.moduleWidth *= factor;
        CodewordGrid grid;
        ASSERT_TRUE(Read(r, &grid)) << factor;
        EXPECT_EQ(grid.dataColumns, 30) << factor;
        // Comparing the whole vectors covers the size, wrong values and erasures in one check.
        EXPECT_EQ(grid.codewords, truth) << factor;
    }
}

TEST(GridRead, LowContrastUnevenLightAndLightOnDark) {
    const bztest::ZintSymbol symbol = MakeSymbol(9, 6, 2);
    const std::vector<int32_t> truth = TrueCodewords(symbol);
    struct Look {
        // Here dark is the grey of the ink and light that of the paper, even when the ink is the
        // brighter of the two.
        uint8_t dark, light;
        double shadeLeft;  // brightness at the left edge, 1 at the right
        bool lightOnDark;
    };
    const Look looks[] = {{90, 170, 1.0, false}, {20, 240, 0.45, false}, {255, 0, 1.0, true}, {200, 60, 0.7, true}};
    for (const Look& look : looks) {
        bztest::RenderOptions options;
        options.dark = look.dark;
        options.light = look.light;
        options.tiltDegrees = 9.0;
        Rendered r = Render(symbol, 3, 9, 9.0);
        // Only the picture is replaced; the frame from Render is kept. The default module width,
        // row height and quiet zone in the options must therefore agree with the 3, 9 and 2 that
        // Render used.
        r.picture = bztest::RenderSymbol(symbol, options);
        for (int y = 0; y < r.picture.height; ++y)
            for (int x = 0; x < r.picture.width; ++x) {
                uint8_t& p = r.picture.pixels[static_cast<std::size_t>(y) * r.picture.width + x];
                p = static_cast<uint8_t>(p * (look.shadeLeft + (1.0 - look.shadeLeft) * x / r.picture.width));
            }
        // The binary view marks the ink, light or dark: threshold at the
        // ink's own mid-grey, locally shaded.
        for (int y = 0; y < r.picture.height; ++y)
            for (int x = 0; x < r.picture.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * r.picture.width + x;
                const double shade = look.shadeLeft + (1.0 - look.shadeLeft) * x / r.picture.width;
                // The limit is shaded like the picture. For ink 20 and paper 240 at the left edge,
                // the greys are 9 and 108 and the limit is 58.5; a fixed 128 would mark both as
                // bars.
                const bool darker = r.picture.pixels[i] < 0.5 * (look.dark + look.light) * shade;
                // The inequality acts as an exclusive or: with light ink, a pixel that is not
                // darker than the limit is a bar. For ink 200 on paper 60 at the left edge, the
                // ink is 140 against a limit of 91.
                r.binary.bar[i] = darker != look.lightOnDark ? 1 : 0;
            }
        CodewordGrid grid;
        // Without the conversion to int the stream would print these bytes as characters.
        ASSERT_TRUE(Read(r, &grid)) << int(look.dark) << "/" << int(look.light);
        EXPECT_EQ(grid.codewords, truth) << int(look.dark) << "/" << int(look.light);
    }
}

TEST(GridRead, BlurredNoisyTwoPixelModules) {
    const bztest::ZintSymbol symbol = MakeSymbol(14, 8, 3);
    Rendered r = Render(symbol, 2, 6, 13.0);
    // A 3 x 3 box blur (about 0.8 pixels), then grey noise of 12 levels
    // standard deviation.
    bztest::GreyPicture& p = r.picture;
    {
        // The blur reads from a copy, because working in place would mix already blurred
        // neighbours into later pixels.
        const std::vector<uint8_t> source = p.pixels;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Clamping repeats the border pixels, so nine samples are summed
                        // everywhere and the divisor of 9 holds at the edges too.
                        const int sx = std::min(std::max(x + dx, 0), p.width - 1);
                        const int sy = std::min(std::max(y + dy, 0), p.height - 1);
                        sum += source[static_cast<std::size_t>(sy) * p.width + sx];
                    }
                p.pixels[static_cast<std::size_t>(y) * p.width + x] = static_cast<uint8_t>((sum + 4) / 9);
            }
    }
    // A fixed seed makes the noise repeatable with a given standard library; the normal
    // distribution's algorithm is not prescribed, so another library may give other values.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 12.0);
    // The clamp must come before the conversion, since converting a double outside the range of
    // uint8_t is undefined.
    for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(std::min(255.0, std::max(0.0, std::round(v + noise(random)))));
    r.binary = Threshold(p);
    CodewordGrid grid;
    ASSERT_TRUE(Read(r, &grid));
    EXPECT_EQ(grid.codewords, TrueCodewords(symbol));
}

TEST(GridRead, ScratchedCodewordsAreErasuresNotGuesses) {
    const bztest::ZintSymbol symbol = MakeSymbol(12, 8, 3);
    const std::vector<int32_t> truth = TrueCodewords(symbol);
    const int mw = 3, rh = 9, quiet = 2 * mw;
    Rendered r = Render(symbol, mw, rh, 0.0);
    // White paint over data columns 2 ... 4 of rows 4 and 5, and over data
    // column 0 of row 9 (next to the left indicator).
    struct Scratch {
        int firstRow, lastRow, firstColumn, lastColumn;
    };
    const Scratch scratches[] = {{4, 5, 2, 4}, {9, 9, 0, 0}};
    for (const Scratch& s : scratches)
        for (int y = quiet + s.firstRow * rh; y < quiet + (s.lastRow + 1) * rh; ++y)
            for (int x = quiet + 17 * (s.firstColumn + 2) * mw; x < quiet + 17 * (s.lastColumn + 3) * mw; ++x)
                r.picture.pixels[static_cast<std::size_t>(y) * r.picture.width + x] = 255;
    r.binary = Threshold(r.picture);
    CodewordGrid grid;
    ASSERT_TRUE(Read(r, &grid));
    ASSERT_EQ(grid.codewords.size(), truth.size());
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 8; ++column) {
            bool scratched = false;
            for (const Scratch& s : scratches)
                scratched |= row >= s.firstRow && row <= s.lastRow && column >= s.firstColumn && column <= s.lastColumn;
            const std::size_t i = static_cast<std::size_t>(row * 8 + column);
            EXPECT_EQ(grid.codewords[i], scratched ? bz::kUnreadableCodeword : truth[i])
                << "row " << row << " column " << column;
        }
}

TEST(GridRead, NoSymbolInTheFrameGivesNoGrid) {
    bztest::GreyPicture blank;
    blank.width = 400;
    blank.height = 200;
    blank.pixels.assign(400 * 200, 255);
    // The stripes are one pixel wide and seven apart, so there are plenty of edges to measure, and
    // a refusal cannot rest on an empty picture.
    for (int x = 0; x < 400; x += 7)  // stripes, but no codewords
        for (int y = 0; y < 200; ++y) blank.pixels[static_cast<std::size_t>(y) * 400 + x] = 0;
    const BinaryImage binary = Threshold(blank);
    SymbolFrame frame{};
    // The frame itself is plausible: 360 pixels at 3 pixels a module are 120 modules, just the
    // width of a symbol with three data columns. The refusal has to come from what is inside it.
    frame.corners = bz::engine::Quad{{20, 20}, {380, 20}, {380, 180}, {20, 180}};
    frame.moduleWidth = 3.0;
    CodewordGrid grid;
    EXPECT_FALSE(bz::engine::ReadCodewordGrid(bz::GreyView{blank.pixels.data(), 400, 200}, binary, frame, &grid));
}


// Every field of two grids, the positions bit for bit.
void ExpectSameGrid(const CodewordGrid& a, const CodewordGrid& b, const char* what) {
    EXPECT_EQ(a.rows, b.rows) << what;
    EXPECT_EQ(a.dataColumns, b.dataColumns) << what;
    EXPECT_EQ(a.ecLevel, b.ecLevel) << what;
    EXPECT_EQ(a.codewords, b.codewords) << what;
    EXPECT_EQ(a.forwardLines, b.forwardLines) << what;
    EXPECT_EQ(a.backwardLines, b.backwardLines) << what;
    EXPECT_EQ(std::memcmp(&a.topV, &b.topV, sizeof(double)), 0) << what;
    EXPECT_EQ(std::memcmp(&a.bottomV, &b.bottomV, sizeof(double)), 0) << what;
}

TEST(GridRead, KeptLinesGiveTheGridOfLinesSampledAfresh) {
    // Reads as a frame's reads follow one another: sparse lines, every
    // line, every line on the module grid; then another outline and the
    // binary view through the same kept lines. Each read with the kept
    // lines gives what the read without them gives, whether it sampled
    // (the lines kept were another outline's, spacing's or view's) or
    // took them.
    const bztest::ZintSymbol symbol = MakeSymbol(10, 6, 2);
    const Rendered upright = Render(symbol, 3, 9, 0.0);
    const Rendered tilted = Render(symbol, 3, 9, 28.0);
    const Rendered fine = Halve(upright);  // 1.5-pixel modules, read on the module grid
    Rendered shifted = tilted;
    shifted.frame.corners.topLeft.x += 3.0;
    shifted.frame.corners.bottomLeft.x += 3.0;
    bz::engine::GridShape onGrid;
    onGrid.onModuleGrid = true;
    struct Step {
        const Rendered* r;
        double spacing;
        const bz::engine::GridShape* shape;
        bool binaryOnly;
        bool takes;  // the kept lines are this read's
    };
    const bz::engine::GridShape full;
    const Step steps[] = {
        {&upright, 2.25, &full, false, false}, {&upright, 1.0, &full, false, false},
        {&upright, 1.0, &onGrid, false, true}, {&upright, 1.0, &onGrid, true, false},
        {&tilted, 1.0, &full, false, false},   {&shifted, 1.0, &full, false, false},
        {&shifted, 1.0, &onGrid, false, true}, {&fine, 1.0, &full, false, false},
        {&fine, 1.0, &onGrid, false, true},
    };
    bz::engine::SampledLines kept;
    int read = 0;
    for (const Step& step : steps) {
        const Rendered& r = *step.r;
        const bz::GreyView view{step.binaryOnly ? nullptr : r.picture.pixels.data(), r.picture.width, r.picture.height};
        const std::vector<std::vector<double>> before = kept.lineEdges;
        CodewordGrid fresh, withKept;
        const bool freshRead = bz::engine::ReadCodewordGrid(view, r.binary, r.frame, &fresh, step.spacing, nullptr, *step.shape);
        const bool keptRead =
            bz::engine::ReadCodewordGrid(view, r.binary, r.frame, &withKept, step.spacing, nullptr, *step.shape, &kept);
        const std::string what = "step " + std::to_string(&step - steps);
        ASSERT_EQ(freshRead, keptRead) << what;
        ExpectSameGrid(fresh, withKept, what.c_str());
        EXPECT_TRUE(kept.complete) << what;
        // Taken, the lines stay as they were; sampled, they are new.
        EXPECT_EQ(kept.lineEdges == before, step.takes) << what;
        read += freshRead ? 1 : 0;
    }
    EXPECT_GE(read, 7);  // the comparisons were of grids, not of failures
}

TEST(GridRead, LinesOfAnotherSpacingTakenWhereTheyLieAtTheSameV) {
    // A frame's read 2 pixels apart, then 1 pixel apart through the same
    // kept lines, on outlines of heights a fraction of a pixel apart: where
    // the line counts allow, every other line of the second read lies at a
    // v of the first bit for bit and is taken over. The lines the second
    // read leaves and its grid are those of a read that samples them all.
    const bztest::ZintSymbol symbol = MakeSymbol(10, 6, 2);
    const Rendered upright = Render(symbol, 3, 9, 0.0);
    const Rendered tilted = Render(symbol, 3, 9, 17.0);
    int shared = 0, read = 0;
    for (const Rendered* base : {&upright, &tilted}) {
        for (int step = 0; step < 6; ++step) {
            Rendered r = *base;
            r.frame.corners.bottomLeft.y += 0.3 * step;
            r.frame.corners.bottomRight.y += 0.3 * step;
            const bz::GreyView view{r.picture.pixels.data(), r.picture.width, r.picture.height};
            bz::engine::SampledLines kept, fresh;
            CodewordGrid sparse, taking, sampling;
            bz::engine::ReadCodewordGrid(view, r.binary, r.frame, &sparse, 2.0, nullptr, {}, &kept);
            ASSERT_TRUE(kept.complete);
            const std::vector<double> sparseV = kept.lineV;
            const bool takingRead = bz::engine::ReadCodewordGrid(view, r.binary, r.frame, &taking, 1.0, nullptr, {}, &kept);
            const bool samplingRead =
                bz::engine::ReadCodewordGrid(view, r.binary, r.frame, &sampling, 1.0, nullptr, {}, &fresh);
            const std::string what = "step " + std::to_string(step);
            ASSERT_EQ(takingRead, samplingRead) << what;
            ExpectSameGrid(sampling, taking, what.c_str());
            ASSERT_TRUE(kept.complete && fresh.complete) << what;
            EXPECT_EQ(kept.lineV, fresh.lineV) << what;
            EXPECT_TRUE(kept.lineEdges == fresh.lineEdges) << what;
            for (const double v : kept.lineV)
                shared += std::find(sparseV.begin(), sparseV.end(), v) != sparseV.end() ? 1 : 0;
            read += samplingRead ? 1 : 0;
        }
    }
    EXPECT_GT(shared, 100);  // lines were taken over, not only sampled
    EXPECT_GE(read, 10);
}

}  // namespace
