// The read session: the plan of each effort, and the seams it takes in
// place of the engine's own parts (the binarizer of its views, the guard
// patterns of its scans), which the steps really use.
#include "reader/read_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reader/histogram_binarize.h"
#include "bzreader.h"
#include "support/scene_render.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

using bz::engine::ReadSeams;
using bz::engine::ReadSession;

bztest::GreyPicture Symbol(const std::string& payload, double tilt) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = 4;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.tiltDegrees = tilt;
    options.quietZone = 4;
    return bztest::RenderSymbol(symbol, options);
}

// Light falling off from 255 to 40 across the picture: ink on the bright
// side is lighter than paper on the dark side, which no single threshold
// sorts out.
bztest::GreyPicture UnevenlyLit(bztest::GreyPicture picture) {
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            uint8_t& v = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            const double light = 1.0 - 0.85 * x / picture.width;
            v = static_cast<uint8_t>(v * light);
        }
    return picture;
}

// *oneSided, when given: whether the read came to its step of one-sided
// reads (nothing outlined was read before it).
std::vector<bzreader::ReadResult> ReadWith(const bztest::GreyPicture& picture, const ReadSeams& seams,
                                           bool* oneSided = nullptr) {
    const bz::engine::Budget budget(0.0);
    ReadSession session(bz::GreyView{picture.pixels.data(), picture.width, picture.height},
                        bzreader::ReadOptions(), budget, seams);
    bz::engine::ReadOutcome outcome;
    std::vector<bzreader::ReadResult> read = session.Run(&outcome);
    if (oneSided != nullptr) {
        *oneSided = false;
        for (const bz::engine::StageStart& start : outcome.begun)
            *oneSided = *oneSided || start.stage == bz::engine::Stage::OneSided;
    }
    return read;
}

TEST(ReadSession, EachEffortHasItsPlan) {
    EXPECT_EQ(bz::engine::PlanOf(bzreader::Effort::Fast).fullScanDirections, 18);
    EXPECT_FALSE(bz::engine::PlanOf(bzreader::Effort::Fast).twiceSize);
    EXPECT_EQ(bz::engine::PlanOf(bzreader::Effort::Normal).fullScanDirections, 36);
    EXPECT_EQ(bz::engine::PlanOf(bzreader::Effort::Thorough).fullScanDirections, 72);
    EXPECT_TRUE(bz::engine::PlanOf(bzreader::Effort::Thorough).fullScanOnEveryPolarity);
    EXPECT_EQ(&bz::engine::PlanOf(static_cast<bzreader::Effort>(7)),
              &bz::engine::PlanOf(bzreader::Effort::Normal));
}

// Turned by 40 degrees, out of the five functions' reach, so that only the
// views and the scans read the symbol.
TEST(ReadSession, ReadsThroughTheBinarizerItIsGiven) {
    const bztest::GreyPicture even = Symbol("through the chosen binarizer", 40.0);
    const bztest::GreyPicture uneven = UnevenlyLit(even);
    ReadSeams histogram;
    histogram.binarizer = &bz::engine::kHistogramBinarizer;
    for (const ReadSeams& seams : {ReadSeams(), histogram}) {
        const std::vector<bzreader::ReadResult> read = ReadWith(even, seams);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(std::string(read[0].payload.begin(), read[0].payload.end()), "through the chosen binarizer");
    }
    // The block thresholds follow the light; one threshold for the whole
    // picture cannot: it outlines nothing, and at most the one-sided read
    // of an edge it still saw (on the grey picture's own thresholds) reads
    // the symbol.
    bool oneSided = true;
    EXPECT_EQ(ReadWith(uneven, ReadSeams(), &oneSided).size(), 1u);
    EXPECT_FALSE(oneSided);
    ReadWith(uneven, histogram, &oneSided);
    EXPECT_TRUE(oneSided);
}

TEST(ReadSession, ScansForTheGuardPatternsItIsGiven) {
    const bztest::GreyPicture picture = Symbol("through the chosen guard patterns", 40.0);
    ASSERT_EQ(ReadWith(picture, ReadSeams()).size(), 1u);
    // A set whose stop pattern no PDF417 symbol holds: the start patterns
    // are matched, but no outline is found, and the one-sided reads, which
    // know PDF417's patterns only, are not tried: nothing is read.
    static constexpr int32_t kOtherStop[] = {5, 1, 5, 1, 5};
    bz::engine::GuardPatternSet other = bz::engine::kPdf417Guards;
    other.stop = bz::engine::MakeGuardPattern(kOtherStop);
    ReadSeams seams;
    seams.guards = &other;
    EXPECT_TRUE(ReadWith(picture, seams).empty());
}

// Paper with short copies of guard patterns' bars (modules of 2 pixels, 8
// pixels high, far apart): each crossed by a line or two of the coarse
// scan, too few to fit an edge through, as print's chance matches are.
bztest::GreyPicture StrayPatterns(bool withStop) {
    // The start pattern, then a bar as a row indicator's would follow it.
    static constexpr int32_t kStart[] = {8, 1, 1, 1, 1, 1, 1, 3, 2};
    static constexpr int32_t kStop[] = {7, 1, 1, 3, 1, 1, 1, 2, 1};
    bztest::GreyPicture picture;
    picture.width = 480;
    picture.height = 320;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 230);
    const auto draw = [&](const int32_t* widths, int n, int32_t x0, int32_t y0) {
        int32_t x = x0;
        for (int e = 0; e < n; ++e) {
            for (int32_t dx = 0; dx < 2 * widths[e]; ++dx)
                for (int32_t y = y0; y < y0 + 8 && e % 2 == 0; ++y)
                    picture.pixels[static_cast<size_t>(y) * picture.width + x + dx] = 20;
            x += 2 * widths[e];
        }
    };
    draw(kStart, 9, 40, 30);
    draw(kStart, 9, 300, 90);
    draw(kStart, 9, 120, 200);
    draw(kStart, 9, 380, 270);
    if (withStop) draw(kStop, 9, 200, 140);
    return picture;
}

// Whether the read of picture at `effort` began the full scan of the
// picture itself.
bool FullScanBegun(const bztest::GreyPicture& picture, bzreader::Effort effort) {
    const bz::engine::Budget budget(0.0);
    bzreader::ReadOptions options;
    options.effort = effort;
    ReadSession session(bz::GreyView{picture.pixels.data(), picture.width, picture.height}, options, budget,
                        ReadSeams());
    bz::engine::ReadOutcome outcome;
    EXPECT_TRUE(session.Run(&outcome).empty());
    // The picture's own full scan: the look at twice the size, which may
    // follow, has one of its own.
    for (const bz::engine::StageStart& start : outcome.begun) {
        if (start.stage == bz::engine::Stage::TwiceSize) return false;
        if (start.stage == bz::engine::Stage::FullScan) return true;
    }
    return false;
}

// Matches of the start pattern alone, with no edge fitted, are print's
// chance: Normal passes the full scan over them; a stop pattern's match
// beside them sends it there, and Fast (no look at twice the size) and
// Thorough scan wherever two patterns matched.
TEST(ReadSession, FullScanAtNormalWantsAnEdgeOrTheStopPattern) {
    const bztest::GreyPicture starts = StrayPatterns(false), both = StrayPatterns(true);
    EXPECT_FALSE(FullScanBegun(starts, bzreader::Effort::Normal));
    EXPECT_TRUE(FullScanBegun(starts, bzreader::Effort::Thorough));
    EXPECT_TRUE(FullScanBegun(starts, bzreader::Effort::Fast));
    EXPECT_TRUE(FullScanBegun(both, bzreader::Effort::Normal));
}

}  // namespace

// A step that reads several symbols at once (the parts of a stack cut
// apart) keeps no more than the number asked for, the first read first.
TEST(ReadSession, KeepsNoMoreSymbolsThanAskedWhereOneStepReadsSeveral) {
    const bztest::Scene scene =
        bztest::MakeScene(bztest::SceneCategory::MacroFile, bztest::SceneSeed(1, bztest::SceneCategory::MacroFile, 21));
    const bztest::GreyPicture& picture = scene.picture;
    bzreader::GreyView view;
    view.data = picture.pixels.data();
    view.width = picture.width;
    view.height = picture.height;
    view.stride = picture.width;
    bzreader::ReadOptions all;
    all.maxSymbols = 16;
    const std::vector<bzreader::ReadResult> every = bzreader::ReadAll(view, all);
    ASSERT_GE(every.size(), 2u);
    for (const int32_t most : {1, 2}) {
        bzreader::ReadOptions options;
        options.maxSymbols = most;
        const std::vector<bzreader::ReadResult> read = bzreader::ReadAll(view, options);
        ASSERT_EQ(read.size(), static_cast<size_t>(most)) << most;
        EXPECT_EQ(read[0].payload, every[0].payload) << most;
    }
}
