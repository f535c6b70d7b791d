// Where no outline fitted at the picture's size reads, the lone edges of
// modules 1.6 pixels or wider are read from their own side before the
// look at twice the size, and, where an outline of the coarse scans
// failed, before the later scans: a whole symbol whose start edge the
// scans paired with another symbol's stop edge is read from what the coarse
// scan saw, and neither the 8 directions, the full scan nor the look is taken. Finer modules still go to
// that look, whose outline of both sides places the corners better than
// one side does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/budget.h"
#include "reader/engine.h"
#include "support/scene_render.h"

namespace {

using bz::engine::Stage;
using bztest::SceneCategory;

bool Began(const bz::engine::ReadOutcome& outcome, Stage stage) {
    for (const bz::engine::StageStart& start : outcome.begun)
        if (start.stage == stage) return true;
    return false;
}

struct Case {
    SceneCategory category;
    uint32_t runSeed;
    int index;
    bool twiceSize;  // whether the read takes the look at twice the size
};

TEST(GivenSizeLoneEdge, ReadsFromTheEdgeLeftOverBeforeTheLookAtTwiceTheSize) {
    // The first two: the scenes that spent most time per megapixel before,
    // their start edge paired with a stop edge of a symbol beside it; the
    // third: modules of 1.42 pixels, whose edge reads only a few modules
    // off from its own side.
    const Case cases[] = {
        {SceneCategory::MacroFile, 1, 21, false},
        {SceneCategory::Stacked, 1, 29, false},
        {SceneCategory::TinyModules, 417, 11, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(bztest::SceneCategoryName(c.category)) + " #" + std::to_string(c.index);
        const bztest::Scene scene = bztest::MakeScene(c.category, bztest::SceneSeed(c.runSeed, c.category, c.index));
        const bztest::GreyPicture& picture = scene.picture;
        const bz::GreyView view{picture.pixels.data(), picture.width, picture.height, picture.width};
        bzreader::ReadOptions options;
        options.maxSymbols = 1;  // as Read: one symbol ends the read
        const bz::engine::Budget budget(0.0);
        bz::engine::ReadOutcome outcome;
        const std::vector<bzreader::ReadResult> read = bz::engine::ReadSymbols(view, options, budget, &outcome);
        ASSERT_EQ(read.size(), 1u) << name;
        // One of the scene's symbols on this picture; where the look at
        // twice the size read it, its corners within a module of the true
        // ones (from its stop edge alone they came 3.5 modules off).
        const std::string payload(read[0].payload.begin(), read[0].payload.end());
        const bztest::TrueSymbol* truth = nullptr;
        for (const bztest::TrueSymbol& symbol : scene.symbols)
            if (symbol.picture == 0 && symbol.payload == payload) truth = &symbol;
        ASSERT_NE(truth, nullptr) << name;
        for (int k = 0; k < 4 && c.twiceSize; ++k) {
            const double dx = read[0].corners[k].x - truth->corners.corners[k].x;
            const double dy = read[0].corners[k].y - truth->corners.corners[k].y;
            EXPECT_LT(std::sqrt(dx * dx + dy * dy), truth->moduleWidth) << name << " corner " << k;
        }
        EXPECT_EQ(Began(outcome, Stage::TwiceSize), c.twiceSize) << name;
        if (!c.twiceSize) {
            // Read from what the coarse scan saw (the left-over edge, or the
            // stack's parts read from their start side), before any later scan.
            EXPECT_FALSE(Began(outcome, Stage::MoreDirections)) << name;
            EXPECT_FALSE(Began(outcome, Stage::FullScan)) << name;
        }
    }
}

}  // namespace
