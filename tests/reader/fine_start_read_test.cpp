// Thin libzint symbols of modules under two pixels on pictures over 64,000
// pixels: no scan of the picture matches their guard patterns, but the
// coarse scan's crossings of the fine start pattern send the read to the
// picture at twice the size, where they are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/budget.h"
#include "reader/engine.h"
#include "support/scene_render.h"
#include "support/zint_render.h"

namespace {

using bz::engine::Stage;

struct Case {
    const char* payload;
    int rows;
    int dataColumns;
    double rowHeight;    // modules
    double moduleWidth;  // pixels
    double angle;        // degrees, clockwise
    int width, height;   // the picture's
};

TEST(FineStartRead, ThinSymbolsOfFineModulesOnLargerPicturesAreReadAtTwiceTheSize) {
    const Case cases[] = {
        {"THIN LABEL 0001", 3, 6, 2.0, 1.45, 0.0, 400, 180},
        {"Route 66 / gate 12", 4, 5, 3.0, 1.5, 6.0, 420, 200},
        {"5012345678900", 6, 3, 2.0, 1.4, -9.0, 380, 220},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.width * c.height, 64000) << c.payload;
        bztest::SymbolRequest request;
        request.payload = c.payload;
        request.rows = c.rows;
        request.dataColumns = c.dataColumns;
        request.ecLevel = 1;
        bztest::ZintSymbol symbol;
        std::string error;
        ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        const bztest::ModuleGrid grid = bztest::GridOf(symbol, c.rowHeight);
        bztest::SceneCanvas canvas(c.width, c.height, 235);
        bztest::Placement placement;
        placement.centerX = c.width / 2.0;
        placement.centerY = c.height / 2.0;
        placement.moduleWidth = c.moduleWidth;
        placement.angleDegrees = c.angle;
        placement.quietZone = 3;
        bztest::SceneRandom random(7);
        canvas.Draw(grid, placement, 30, 235, random);
        const bztest::GreyPicture& picture = canvas.picture();

        const bz::GreyView view{picture.pixels.data(), picture.width, picture.height, picture.width};
        bzreader::ReadOptions options;
        const bz::engine::Budget budget(10000.0);
        bz::engine::ReadOutcome outcome;
        const std::vector<bzreader::ReadResult> read = bz::engine::ReadSymbols(view, options, budget, &outcome);
        ASSERT_EQ(read.size(), 1u) << c.payload;
        EXPECT_EQ(std::string(read[0].payload.begin(), read[0].payload.end()), c.payload);
        EXPECT_EQ(read[0].rows, symbol.rows) << c.payload;
        // Read there, not by the scans of the picture itself.
        bool twice = false;
        for (const bz::engine::StageStart& start : outcome.begun) twice = twice || start.stage == Stage::TwiceSize;
        EXPECT_TRUE(twice) << c.payload;
    }
}

}  // namespace
