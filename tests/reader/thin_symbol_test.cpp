// Thin symbols: 3 to 6 rows, rows 2 to 3 modules high, modules of 1.3 to
// 2.5 pixels, grey and 1-bit, upright and slightly tilted, drawn from
// libzint's symbols at fractional sizes; and the module grid that 1-bit
// pictures of fine modules need, on edges placed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/grid_scan.h"
#include "sampling/codeword_table.h"
#include "support/fine_render.h"
#include "support/scene_render.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

// The nine edges of codeword `value` of `table` as a 1-bit picture of
// `pixels` pixels a module shows them, the symbol starting `phase` pixels
// into a pixel: each edge on the pixel boundary nearest it, in modules.
std::vector<double> OneBitEdges(int32_t table, int32_t value, double pixels, double phase) {
    int32_t pattern = bz::kCodewordPatternTable[table * bz::kClusterSize + value];
    int32_t widths[8];
    for (int i = 7; i >= 0; --i, pattern /= 10) widths[i] = pattern % 10;
    std::vector<double> edges;
    double at = 17.0;  // the codeword after the start pattern
    for (int i = 0; i < 9; ++i) {
        edges.push_back((std::round(phase + at * pixels) - phase) / pixels);
        if (i < 8) at += widths[i];
    }
    return edges;
}

// Modules of 1.3 pixels in a 1-bit picture: every edge up to 0.38 of a
// module off, so widths up to 0.77 off. Rounding the widths loses many
// codewords; with the module grid after it nearly all read, and the grid
// reads none as another.
TEST(ModuleGrid, OneBitEdgesOfFineModulesReadOnTheGrid) {
    int cases = 0, byWidths = 0, onGrid = 0, gridWrong = 0;
    for (int32_t table = 0; table < 3; ++table) {
        for (int32_t value = 0; value < bz::kClusterSize; value += 7) {
            for (const double phase : {0.0, 0.25, 0.5, 0.75}) {
                const std::vector<double> edges = OneBitEdges(table, value, 1.3, phase);
                ++cases;
                bz::engine::CodewordRead widths, grid;
                const bool widthsRead = bz::engine::ReadCodewordNear(edges, 17.0, 0.5, 1.0, table, &widths);
                byWidths += widthsRead && widths.value == value;
                if (!bz::engine::ReadCodewordNear(edges, 17.0, 0.5, 1.0, table, &grid, true)) continue;
                // Where the widths give a codeword of the table (right or,
                // now and then, wrong: the correction's business) the grid
                // is not asked; where they give none, the grid is right.
                if (widthsRead) {
                    EXPECT_EQ(grid.value, widths.value);
                } else {
                    gridWrong += grid.value != value;
                }
                onGrid += grid.value == value;
            }
        }
    }
    std::printf("1-bit edges of 1.3-pixel modules: %d of %d by widths, %d on the grid (%d wrong there)\n",
                byWidths, cases, onGrid, gridWrong);
    EXPECT_GE(onGrid, cases * 9 / 10);
    EXPECT_LT(byWidths, onGrid * 3 / 4);
    EXPECT_LE(gridWrong, (cases - byWidths) / 50) << "what the grid reads wrong, the correction must mend";
}

struct ThinCase {
    const char* name;
    int rows;
    int dataColumns;
    int ecLevel;
    double moduleWidth;  // pixels
    double rowModules;   // a row's height in modules
    bool oneBit;
    double tilt;         // degrees
};

// Each size and kind at the thin end, each read whole. The first two are
// like two thin labels (a 266 x 57 picture of 3 rows, an 896 x 127 1-bit
// one), the rest the corners of the range. (3 rows of modules 1.3 pixels
// wide in a 1-bit picture mostly do not read yet: the locator's scan
// lines, even at twice the size, rarely match both guard patterns.)
const ThinCase kThinCases[] = {
    {"3 rows, 1.4 px, 1-bit", 3, 8, 2, 1.4, 3.0, true, 0.0},
    {"5 rows, 2.5 px, 1-bit, wide", 5, 17, 3, 2.5, 2.0, true, 0.0},
    {"3 rows, 1.3 px, grey", 3, 6, 2, 1.3, 3.0, false, 0.0},
    {"3 rows, 1.4 px, grey, rows of 2", 3, 6, 2, 1.4, 2.0, false, 0.0},
    {"4 rows, 1.4 px, 1-bit, rows of 2", 4, 5, 2, 1.4, 2.0, true, 0.0},
    {"6 rows, 1.3 px, 1-bit, rows of 2.5", 6, 4, 3, 1.3, 2.5, true, 0.0},
    {"3 rows, 1.6 px, 1-bit, tilted", 3, 7, 2, 1.6, 2.2, true, 1.5},
    {"4 rows, 2 px, 1-bit, tilted back", 4, 6, 2, 2.0, 2.0, true, -2.5},
    {"5 rows, 1.5 px, grey, tilted", 5, 5, 2, 1.5, 2.0, false, 2.0},
    {"6 rows, 2.5 px, grey, rows of 2", 6, 3, 2, 2.5, 2.0, false, -1.0},
    {"3 rows, 2 px, 1-bit, rows of 2", 3, 10, 2, 2.0, 2.0, true, 0.0},
};

TEST(ThinSymbols, EachSizeAndKindReadsWhole) {
    for (const ThinCase& c : kThinCases) {
        bztest::SymbolRequest request;
        request.rows = c.rows;
        request.dataColumns = c.dataColumns;
        request.ecLevel = c.ecLevel;
        // As many text characters as the symbol holds, a few less.
        const int dataCodewords = c.rows * c.dataColumns - 1 - (2 << c.ecLevel);
        ASSERT_GE(dataCodewords, 2) << c.name;
        for (int i = 0; i < 2 * dataCodewords - 4; ++i) request.payload += static_cast<char>('A' + (i * 7) % 26);
        bztest::ZintSymbol symbol;
        std::string error;
        ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << c.name << ": " << error;
        ASSERT_EQ(symbol.rows, c.rows) << c.name;
        bztest::FineRender render;
        render.moduleWidth = c.moduleWidth;
        render.rowModules = c.rowModules;
        render.oneBit = c.oneBit;
        render.tiltDegrees = c.tilt;
        const bztest::GreyPicture picture = bztest::RenderFine(symbol, render);
        const bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
        const bzreader::ReadResult read = bzreader::Read(view);
        EXPECT_EQ(read.status, bzreader::Status::Ok)
            << c.name << " (" << picture.width << " x " << picture.height << ")";
        EXPECT_EQ(std::string(read.payload.begin(), read.payload.end()), request.payload) << c.name;
        EXPECT_EQ(read.rows, c.rows) << c.name;
        EXPECT_EQ(read.dataColumns, c.dataColumns) << c.name;
    }
}

}  // namespace

namespace {

// A thin symbol photographed at a slant: the top edge shorter than the
// bottom (or the right edge shorter than the left) by `keystone` of the
// width, the whole turned by `turn` degrees. Across dozens of columns, a
// few percent turn the short start and stop patterns 70 to 95 degrees
// towards each other; they still make the symbol's outline.
struct KeystoneCase {
    int rows;
    int dataColumns;
    double moduleWidth;
    double keystone;  // of the width, split between the two corners of a side
    bool leftRight;   // the right side short, not the top
    double turn;
};

const KeystoneCase kKeystoneCases[] = {
    {4, 13, 2.3, 0.08, false, 9.0},
    {5, 14, 2.4, 0.07, false, -8.0},
    {6, 12, 2.5, 0.06, false, 0.0},
};

TEST(ThinSymbols, KeystonedThinSymbolsRead) {
    for (const KeystoneCase& c : kKeystoneCases) {
        bztest::SymbolRequest request;
        request.rows = c.rows;
        request.dataColumns = c.dataColumns;
        request.ecLevel = 1;
        for (int i = 0; i < 2 * (c.rows * c.dataColumns - 5) - 4; ++i)
            request.payload += static_cast<char>('a' + (i * 5) % 26);
        bztest::ZintSymbol symbol;
        std::string error;
        ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        const bztest::ModuleGrid grid = bztest::GridOf(symbol, 2.5);
        const double w = grid.columns * c.moduleWidth, h = grid.rows * grid.rowHeight * c.moduleWidth;
        const double k = c.keystone * w / 2;
        // Corners about the origin, then turned and placed with a margin.
        double x[4] = {-w / 2, w / 2, w / 2, -w / 2}, y[4] = {-h / 2, -h / 2, h / 2, h / 2};
        if (c.leftRight) {
            y[1] += k;
            y[2] -= k;
        } else {
            x[0] += k;
            x[1] -= k;
        }
        const double a = c.turn * 3.14159265358979 / 180.0;
        const int side = static_cast<int>(w) + 80;
        bztest::Quad quad;
        for (int i = 0; i < 4; ++i) {
            quad.corners[i].x = side / 2.0 + x[i] * std::cos(a) - y[i] * std::sin(a);
            quad.corners[i].y = side / 4.0 + x[i] * std::sin(a) + y[i] * std::cos(a);
        }
        bztest::SceneCanvas canvas(side, side / 2, 255);
        canvas.DrawAt(grid, quad, 3, 20, 235);
        const bztest::GreyPicture& picture = canvas.picture();
        const bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
        const bzreader::ReadResult read = bzreader::Read(view);
        EXPECT_EQ(std::string(read.payload.begin(), read.payload.end()), request.payload)
            << c.rows << " rows, " << c.dataColumns << " columns, keystone " << c.keystone;
    }
}

}  // namespace
