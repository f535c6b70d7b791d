// On a large picture the full scan runs where no edge was fitted only if
// the coarse scans' matches agree (MatchesAgree: two of one pattern close
// together at one module width): a large photo's clutter, which matches
// both patterns dozens of times, goes without it, while a thin symbol's
// few matches across one edge still take it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/budget.h"
#include "reader/engine.h"
#include "reader/hit_agreement.h"
#include "support/scene_render.h"

namespace {

using bz::engine::GuardRole;
using bz::engine::kStartGuard;
using bz::engine::kStopGuard;
using bz::engine::LocateStats;
using bz::engine::Stage;
using bztest::SceneCategory;

struct Match {
    double x, y, module;
    GuardRole role;
};

LocateStats StatsOf(const std::vector<Match>& matches) {
    LocateStats seen;
    for (const Match& m : matches) {
        seen.hitPoints.push_back(bz::engine::Point{m.x, m.y});
        seen.hitRoles.push_back(m.role);
        seen.hitModules.push_back(m.module);
    }
    seen.hits = static_cast<int32_t>(matches.size());
    return seen;
}

TEST(MatchesAgree, TwoOfOnePatternCloseTogetherAtOneModule) {
    struct Case {
        const char* name;
        std::vector<Match> matches;
        GuardRole role;
        bool agree;
    };
    const Case cases[] = {
        {"two stops 5 px apart", {{100, 100, 2.0, kStopGuard}, {104, 103, 2.1, kStopGuard}}, kStopGuard, true},
        {"just within reach", {{100, 100, 2.0, kStopGuard}, {100, 112, 2.0, kStopGuard}}, kStopGuard, true},
        {"just beyond reach", {{100, 100, 2.0, kStopGuard}, {100, 112.5, 2.0, kStopGuard}}, kStopGuard, false},
        // Close along x, far along y: sorted by x, still compared by distance.
        {"same x, far apart", {{100, 100, 2.0, kStopGuard}, {101, 400, 2.0, kStopGuard}}, kStopGuard, false},
        {"modules a third apart", {{100, 100, 2.0, kStopGuard}, {103, 100, 2.7, kStopGuard}}, kStopGuard, false},
        {"a start beside a stop", {{100, 100, 2.0, kStartGuard}, {103, 100, 2.0, kStopGuard}}, kStopGuard, false},
        {"the starts asked", {{100, 100, 2.0, kStartGuard}, {103, 100, 2.0, kStartGuard}}, kStartGuard, true},
        // Between others far from them in x: the pair found past them.
        {"a pair among others",
         {{900, 50, 2.0, kStopGuard}, {10, 10, 3.0, kStopGuard}, {500, 300, 2.0, kStopGuard},
          {505, 295, 2.2, kStopGuard}, {200, 700, 2.0, kStopGuard}},
         kStopGuard, true},
        {"one match", {{100, 100, 2.0, kStopGuard}}, kStopGuard, false},
        {"none", {}, kStopGuard, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bz::engine::MatchesAgree(StatsOf(c.matches), c.role, 12.0), c.agree) << c.name;
}

TEST(MatchesAgree, ReadsOnlyAsFarAsEveryVectorHolds) {
    LocateStats seen = StatsOf({{100, 100, 2.0, kStopGuard}, {104, 100, 2.0, kStopGuard}});
    seen.hitModules.pop_back();  // the second match's width missing
    EXPECT_FALSE(bz::engine::MatchesAgree(seen, kStopGuard, 12.0));
    seen.hitModules.push_back(0.0);  // a width of nothing agrees with none
    EXPECT_FALSE(bz::engine::MatchesAgree(seen, kStopGuard, 12.0));
}

bool Began(const bz::engine::ReadOutcome& outcome, Stage stage) {
    for (const bz::engine::StageStart& start : outcome.begun)
        if (start.stage == stage) return true;
    return false;
}

std::vector<bzreader::ReadResult> ReadAt(const bztest::GreyPicture& picture, bzreader::Effort effort,
                                         bz::engine::ReadOutcome* outcome) {
    const bz::GreyView view{picture.pixels.data(), picture.width, picture.height, picture.width};
    bzreader::ReadOptions options;
    options.effort = effort;
    const bz::engine::Budget budget(0.0);
    return bz::engine::ReadSymbols(view, options, budget, outcome);
}

// A 4 MP photo without a symbol whose clutter matches both patterns on
// both polarities (the engine bench's large-4mp #3): it used to take the
// full scan on both, now none; Thorough keeps it.
TEST(LargeFullScanGate, ClutterOfALargePhotoTakesNoFullScan) {
    const uint32_t seed = bztest::SceneSeed(1u ^ 0x4C415247u, SceneCategory::Photo, 400 * 1000 + 3);
    const bztest::Scene scene = bztest::MakeLargePhotoScene(seed, 2309, 1732, false);
    bz::engine::ReadOutcome outcome;
    EXPECT_TRUE(ReadAt(scene.picture, bzreader::Effort::Normal, &outcome).empty());
    // The coarse scan matched a pattern (the 8 directions ran), and the
    // gate, not the lack of matches, left the full scan out.
    EXPECT_TRUE(Began(outcome, Stage::MoreDirections));
    EXPECT_FALSE(Began(outcome, Stage::FullScan));
}

// A thin symbol that only the full scan reads (thin #29 of the read-rate
// seeds: the coarse lines fit no edge through its few stop matches), at
// the corner of a 2.5 MP picture of its own ground (its edge pixels
// carried out): the stops agree, the full scan runs and reads it.
TEST(LargeFullScanGate, AThinSymbolOnALargePictureStillTakesIt) {
    const bztest::Scene scene = bztest::MakeScene(SceneCategory::Thin, bztest::SceneSeed(1, SceneCategory::Thin, 29));
    const bztest::GreyPicture& small = scene.picture;
    ASSERT_FALSE(scene.symbols.empty());
    bztest::GreyPicture large;
    large.width = 1800;
    large.height = 1400;
    ASSERT_GT(small.width, 0);
    ASSERT_LE(small.width, large.width);
    ASSERT_LE(small.height, large.height);
    large.pixels.resize(static_cast<std::size_t>(large.width) * static_cast<std::size_t>(large.height));
    for (int32_t y = 0; y < large.height; ++y)
        for (int32_t x = 0; x < large.width; ++x) {
            const int32_t sx = std::min(x, small.width - 1), sy = std::min(y, small.height - 1);
            large.pixels[static_cast<std::size_t>(y) * large.width + x] =
                small.pixels[static_cast<std::size_t>(sy) * small.width + sx];
        }
    bz::engine::ReadOutcome outcome;
    const std::vector<bzreader::ReadResult> read = ReadAt(large, bzreader::Effort::Normal, &outcome);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(std::string(read[0].payload.begin(), read[0].payload.end()), scene.symbols[0].payload);
    EXPECT_TRUE(Began(outcome, Stage::FullScan));
}

}  // namespace
