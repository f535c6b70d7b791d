// MicroPDF417 with no quiet zone on a ground darker than its spaces (a
// label cut at the symbol's edge, on a grey or speckled surface): the
// outer bars of its rows (the left pattern's first bar, the stop bar) run
// on into the ground in the binary view, and are read as bars of their
// pattern's width. Symbols from libzint, upright, turned and on a noisy
// ground; the same symbols with a quiet zone still read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/reader_views.h"
#include "support/micro_symbols.h"
#include "support/scene_render.h"

namespace {

using readertest::View;

struct GroundCase {
    const char* what;
    int columns, rows;
    double angleDegrees, moduleWidth;
    uint8_t ground;  // the grey around the label
    double noise;    // spread of uniform noise over the whole picture
    int quietZone;   // light modules of label around the symbol
};

const GroundCase kGrounds[] = {
    {"upright, grey ground", 2, 11, 0.0, 3.0, 100, 0.0, 0},
    {"upright, four columns, modules of 2.2 pixels", 4, 15, 0.0, 2.2, 90, 0.0, 0},
    {"turned 25 degrees, three columns", 3, 20, 25.0, 2.8, 100, 0.0, 0},
    {"turned 200 degrees, speckled ground", 2, 17, 200.0, 3.4, 110, 24.0, 0},
    {"turned -24 degrees, one column, speckled ground", 1, 24, -24.0, 2.4, 110, 24.0, 0},
    {"a quiet zone of a module on the same ground", 2, 11, 10.0, 3.0, 100, 0.0, 1},
};

TEST(MicroGround, NoQuietZoneOnADarkerGround) {
    for (const GroundCase& c : kGrounds) {
        SCOPED_TRACE(c.what);
        std::string payload;
        bztest::ZintSymbol symbol;
        ASSERT_TRUE(bztest::MicroSymbolOfVersion(c.columns, c.rows, &payload, &symbol));
        bztest::SceneCanvas canvas(420, 380, c.ground);
        bztest::Placement placement;
        placement.centerX = 210.0;
        placement.centerY = 190.0;
        placement.moduleWidth = c.moduleWidth;
        placement.angleDegrees = c.angleDegrees;
        placement.quietZone = c.quietZone;
        const double noOffsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        const bztest::ModuleGrid grid = bztest::GridOf(symbol, 2.0);
        canvas.DrawAt(grid, bztest::PlacementQuad(grid, placement, noOffsets, 0), placement.quietZone, 50, 230);
        if (c.noise > 0.0) {
            bztest::SceneRandom random(21);
            canvas.AddNoise(c.noise, random);
        }
        const bzreader::ReadResult r = bzreader::Read(View(canvas.picture()));
        ASSERT_EQ(r.status, bzreader::Status::Ok);
        EXPECT_EQ(std::string(r.payload.begin(), r.payload.end()), payload);
        EXPECT_EQ(r.format, bzreader::Format::MicroPdf417);
        EXPECT_EQ(r.rows, c.rows);
        EXPECT_EQ(r.dataColumns, c.columns);
    }
}

// The ground's own edge is no symbol's: a light label on a dark and a grey
// ground, bars of 1 to 3 pixels on it from its left edge on (the first
// two pixels from the ground), reads nothing.
TEST(MicroGround, ALabelWithoutASymbolReadsNothing) {
    for (const uint8_t ground : {uint8_t{60}, uint8_t{100}}) {
        bztest::SceneCanvas canvas(400, 300, ground);
        canvas.FillRectangle(200.0, 150.0, 240.0, 160.0, 0.0, 230);
        for (int k = 0; k < 30; ++k) canvas.Line(82.0 + 6.0 * k, 72.0, 82.0 + 6.0 * k, 228.0, 1.0 + (k % 3), 50);
        const std::vector<bzreader::ReadResult> all = bzreader::ReadAll(View(canvas.picture()));
        EXPECT_TRUE(all.empty()) << static_cast<int>(ground);
    }
}

}  // namespace
