// The coarse MicroPDF417 scan: a symbol libzint drew, turned, on a larger
// picture gives a candidate whose window holds the whole symbol, in the
// symbol's reading direction and polarity; bars that repeat one row's
// right end all along them (stripes, 1-D codes) match on every line but
// give no candidate, nor do tall bars that match two patterns one above
// the other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reader/binarize.h"
#include "reader/micro_coarse.h"
#include "support/micro_symbols.h"
#include "support/scene_render.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bz::engine::BinaryImage DarkView(const bztest::GreyPicture& picture) {
    return bz::engine::Binarize(bz::GreyView{picture.pixels.data(), picture.width, picture.height}, false);
}

bool InWindow(const bz::engine::LineWindow& w, const bztest::ScenePoint& p) {
    for (int k = 0; k < 2; ++k) {
        const double a = (p.x - w.origin.x) * w.axis[k].x + (p.y - w.origin.y) * w.axis[k].y;
        if (a < w.lo[k] || a > w.hi[k]) return false;
    }
    return true;
}

struct PlacedCase {
    const char* what;
    int columns, rows;
    double angleDegrees;  // clockwise on screen, the reading direction's angle
    bool lightOnDark;
};

const PlacedCase kPlaced[] = {
    {"one column upright", 1, 11, 0.0, false},
    {"two columns at 20 degrees", 2, 14, 20.0, false},
    {"four columns upside down and tilted", 4, 6, 187.0, false},
    {"three columns light on dark at -50 degrees", 3, 10, -50.0, true},
};

TEST(MicroCoarse, CandidateWindowHoldsTheSymbol) {
    for (const PlacedCase& c : kPlaced) {
        SCOPED_TRACE(c.what);
        std::string payload;
        bztest::ZintSymbol symbol;
        ASSERT_TRUE(bztest::MicroSymbolOfVersion(c.columns, c.rows, &payload, &symbol));
        const bztest::ModuleGrid grid = bztest::GridOf(symbol, 2.0);
        bztest::SceneCanvas canvas(700, 500, 230);
        bztest::Placement placement;
        placement.centerX = 350.0;
        placement.centerY = 250.0;
        placement.moduleWidth = 3.0;
        placement.angleDegrees = c.angleDegrees;
        placement.quietZone = 2;
        const double noOffsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        const bztest::Quad quad = bztest::PlacementQuad(grid, placement, noOffsets, 0);
        canvas.DrawAt(grid, quad, placement.quietZone, c.lightOnDark ? 240 : 20, c.lightOnDark ? 20 : 240);
        bz::engine::MicroCoarseStats stats;
        const std::vector<bz::engine::MicroCandidate> found =
            bz::engine::FindMicroCandidates(DarkView(canvas.picture()), bz::engine::MicroCoarseOptions(), &stats);
        EXPECT_FALSE(stats.stopped);
        const bz::engine::MicroCandidate* match = nullptr;
        for (const bz::engine::MicroCandidate& candidate : found) {
            bool holds = candidate.lightOnDark == c.lightOnDark;
            for (const bztest::ScenePoint& corner : quad.corners) holds = holds && InWindow(candidate.window, corner);
            if (holds && match == nullptr) match = &candidate;
        }
        std::string seen;
        for (const bz::engine::MicroCandidate& candidate : found)
            seen += " [" + std::to_string(candidate.angle * 180.0 / kPi) + " deg, " + std::to_string(candidate.ends) +
                    " ends, window " + std::to_string(candidate.window.lo[0]) + " ... " +
                    std::to_string(candidate.window.hi[0]) + " x " + std::to_string(candidate.window.lo[1]) + " ... " +
                    std::to_string(candidate.window.hi[1]) + "]";
        ASSERT_NE(match, nullptr) << found.size() << " candidates:" << seen;
        // Within the 10 degrees the fine scan looks either side of it.
        const double off = std::remainder(match->angle - c.angleDegrees * kPi / 180.0, 2.0 * kPi);
        EXPECT_LE(std::fabs(off), 10.0 * kPi / 180.0) << match->angle;
        EXPECT_NEAR(match->module, 3.0, 0.6);
        EXPECT_GE(match->ends, 3);
    }
}

// The right end of one row (pattern 1, 221311, the stop bar) drawn as bars
// 80 pixels tall, module 3, beside a second copy turned by 90 degrees:
// every line across them matches the same pattern, never the next row's.
TEST(MicroCoarse, OnePatternAllAlongTheBarsGivesNoCandidate) {
    bztest::SceneCanvas canvas(400, 400, 235);
    const int widths[] = {2, 2, 1, 3, 1, 1, 1};  // the pattern, then the stop bar
    const double module = 3.0;
    for (int turn = 0; turn < 2; ++turn) {
        double along = 60.0;
        for (int k = 0; k < 7; ++k) {
            const double w = widths[k] * module;
            if (k % 2 == 0) {
                if (turn == 0)
                    canvas.FillRectangle(along + w / 2, 100.0, w, 80.0, 0.0, 15);
                else
                    canvas.FillRectangle(250.0, 200.0 + along + w / 2, w, 80.0, 90.0, 15);
            }
            along += w;
        }
    }
    bz::engine::MicroCoarseStats stats;
    const std::vector<bz::engine::MicroCandidate> found =
        bz::engine::FindMicroCandidates(DarkView(canvas.picture()), bz::engine::MicroCoarseOptions(), &stats);
    EXPECT_GT(stats.ends, 10);  // the lines did match the row end
    EXPECT_TRUE(found.empty()) << found.size();
}

// Two row ends, patterns 1 (221311) and 2 (311311) each with its stop
// bar, stacked as bars 60 pixels (20 modules) tall, module 3: where they
// meet, lines match one pattern above and the next below, as across two
// rows of a symbol, but each pattern runs on far taller than a row.
TEST(MicroCoarse, TwoPatternsAlongTallBarsGiveNoCandidate) {
    bztest::SceneCanvas canvas(400, 300, 235);
    const int widths[2][7] = {{2, 2, 1, 3, 1, 1, 1}, {3, 1, 1, 3, 1, 1, 1}};
    const double module = 3.0, tall = 60.0;
    for (int row = 0; row < 2; ++row) {
        double along = 100.0;
        for (int k = 0; k < 7; ++k) {
            const double w = widths[row][k] * module;
            if (k % 2 == 0) canvas.FillRectangle(along + w / 2, 90.0 + tall * (row + 0.5), w, tall, 0.0, 15);
            along += w;
        }
    }
    bz::engine::MicroCoarseStats stats;
    const std::vector<bz::engine::MicroCandidate> found =
        bz::engine::FindMicroCandidates(DarkView(canvas.picture()), bz::engine::MicroCoarseOptions(), &stats);
    EXPECT_GT(stats.ends, 10);
    EXPECT_TRUE(found.empty()) << found.size();
}

}  // namespace
