// Where a read stops, on a clock the test drives (tests/support/test_clock.h):
// on pictures of repeated guard patterns, the worst for the locator, every
// step of the read begins before the budget's end, a step that cannot stop
// begins only where the rest affords it, and once a look finds the budget
// spent the read ends after a few more looks, wherever the end falls. The
// same for the locator's own steps, whose work is bounded as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/binarize.h"
#include "reader/engine.h"
#include "reader/locate.h"
#include "support/guard_patterns.h"
#include "support/test_clock.h"
#include "support/zint_render.h"

namespace {

using bz::engine::Budget;
using bz::engine::ReadOutcome;
using bz::engine::Stage;
using bztest::TestClock;

constexpr int64_t kStepNs = 10'000;  // 10 microseconds per look
// Once a look finds the budget spent, each loop it ends checks it once
// more on the way out (the frame read, the locator, the stage, the read).
constexpr int64_t kLooksAfterTheEnd = 12;

bz::GreyView View(const bztest::GreyPicture& picture) {
    return bz::GreyView{picture.pixels.data(), picture.width, picture.height};
}

bzreader::ReadOptions Thorough() {
    bzreader::ReadOptions options;
    options.effort = bzreader::Effort::Thorough;
    return options;
}

// A read on a clock that moves kStepNs per look, with a budget of `looks`
// steps; the outcome, and the looks made once the budget was spent.
struct SteppedRead {
    std::vector<bzreader::ReadResult> results;
    ReadOutcome outcome;
    int64_t looks = 0;
    int64_t looksPastEnd = 0;
};

SteppedRead ReadWithLooks(const bztest::GreyPicture& picture, const bzreader::ReadOptions& options,
                          int64_t looks) {
    TestClock clock(0, kStepNs);
    const double budgetMs = static_cast<double>(looks * kStepNs) / 1e6;
    const Budget budget(budgetMs, clock.clock());
    clock.Watch(looks * kStepNs);  // the budget began at the clock's first read, time 0
    SteppedRead read;
    read.results = bz::engine::ReadSymbols(View(picture), options, budget, &read.outcome);
    read.looks = clock.reads();
    read.looksPastEnd = clock.readsPast();
    return read;
}

// Every step began before the end, and one that cannot stop only where
// its cost fitted into the rest.
void ExpectBegunWithin(const ReadOutcome& outcome, double budgetMs, const std::string& label) {
    for (const bz::engine::StageStart& start : outcome.begun) {
        EXPECT_LT(start.elapsedMs, budgetMs) << label << " stage " << static_cast<int>(start.stage);
        EXPECT_LE(start.elapsedMs + start.costMs, budgetMs + 1e-9)
            << label << " stage " << static_cast<int>(start.stage);
    }
}

// Bands of start and stop patterns (every start edge faces every stop
// edge ahead of it) and full-height columns of them (the most matches):
// the whole budget's range, from the first look to past the last one an
// unhurried read makes, ends every read as timed out with nothing read,
// after at most a few looks past the end.
TEST(EngineBudget, ReadsOfRepeatedGuardPatternsStopWhereverTheBudgetEnds) {
    bztest::GuardPatternLayout bands, columns;
    columns.bandHeight = 100000;
    columns.bandGap = 0;
    for (const bztest::GuardPatternLayout& layout : {bands, columns}) {
        const bztest::GreyPicture picture = bztest::RepeatedGuardPatterns(360, 300, layout);
        // The looks of a read whose budget never runs out on this clock.
        const SteppedRead whole = ReadWithLooks(picture, Thorough(), int64_t{1} << 40);
        ASSERT_TRUE(whole.results.empty());
        ASSERT_GT(whole.looks, 100) << "every stage looks at the budget";
        std::size_t begunBefore = 0;
        for (int i = 0; i <= 12; ++i) {
            const int64_t looks = 1 + whole.looks * i / 10;  // to beyond the whole read
            const SteppedRead read = ReadWithLooks(picture, Thorough(), looks);
            const std::string label = "band height " + std::to_string(layout.bandHeight) + ", " +
                                      std::to_string(looks) + " looks";
            EXPECT_TRUE(read.results.empty()) << label;
            if (looks + kLooksAfterTheEnd <= whole.looks) {
                EXPECT_TRUE(read.outcome.timedOut) << label;
            }
            if (looks >= whole.looks) {
                EXPECT_FALSE(read.outcome.timedOut) << label;
            }
            EXPECT_LE(read.looksPastEnd, kLooksAfterTheEnd) << label;
            ExpectBegunWithin(read.outcome, static_cast<double>(looks * kStepNs) / 1e6, label);
            // A later end never begins fewer steps.
            EXPECT_GE(read.outcome.begun.size(), begunBefore) << label;
            begunBefore = read.outcome.begun.size();
        }
    }
}

bool Began(const ReadOutcome& outcome, Stage stage) {
    return std::any_of(outcome.begun.begin(), outcome.begun.end(),
                       [&](const bz::engine::StageStart& s) { return s.stage == stage; });
}

// On a clock that stands still the scans never stop, so the steps that
// cannot stop are told apart by their costs alone: on a picture of 0.108
// megapixels the binary view is expected to take 0.65 ms, the decoder's
// stages 0.43 ms, the look at twice the size 3.0 ms.
TEST(EngineBudget, StepsThatCannotStopBeginOnlyWhereTheRestAffordsThem) {
    const bztest::GreyPicture picture = bztest::RepeatedGuardPatterns(360, 300);
    struct Case {
        double budgetMs;
        bool view, decoder, twice;
    };
    const Case cases[] = {
        {0.5, false, false, false},  // not even the binary view: nothing begins
        {0.7, true, true, false},
        {3.1, true, true, true},
    };
    for (const Case& c : cases) {
        TestClock clock(0);
        const Budget budget(c.budgetMs, clock.clock());
        ReadOutcome outcome;
        EXPECT_TRUE(bz::engine::ReadSymbols(View(picture), Thorough(), budget, &outcome).empty());
        // A step passed over makes a read that found nothing a time-out.
        EXPECT_EQ(outcome.timedOut, !c.twice) << c.budgetMs;
        EXPECT_EQ(Began(outcome, Stage::BinaryView), c.view) << c.budgetMs;
        EXPECT_EQ(Began(outcome, Stage::CoarseScan), c.view) << c.budgetMs;
        EXPECT_EQ(Began(outcome, Stage::Decoder), c.decoder) << c.budgetMs;
        EXPECT_EQ(Began(outcome, Stage::TwiceSize), c.twice) << c.budgetMs;
        ExpectBegunWithin(outcome, c.budgetMs, std::to_string(c.budgetMs) + " ms");
    }
}

// A symbol libzint drew: read on the stepping clock within a budget that
// leaves room, and timed out where the budget ends before the first scan
// is done; the same read again gives the same bytes.
TEST(EngineBudget, ASymbolIsReadWithinTheBudgetOrTheReadTimesOut) {
    bztest::SymbolRequest request;
    request.payload = "Read on the test's clock";
    request.dataColumns = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions render;
    render.moduleWidth = 3;
    render.rowHeight = 9;
    render.quietZone = 6;
    render.tiltDegrees = 20;
    const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, render);
    bzreader::ReadOptions options;
    options.maxSymbols = 1;
    const SteppedRead whole = ReadWithLooks(picture, options, int64_t{1} << 40);
    ASSERT_EQ(whole.results.size(), 1u);
    EXPECT_EQ(std::string(whole.results[0].payload.begin(), whole.results[0].payload.end()),
              request.payload);
    const SteppedRead roomy = ReadWithLooks(picture, options, whole.looks + 1);
    ASSERT_EQ(roomy.results.size(), 1u);
    EXPECT_EQ(roomy.results[0].payload, whole.results[0].payload);
    const SteppedRead short_ = ReadWithLooks(picture, options, 3);
    EXPECT_TRUE(short_.results.empty());
    EXPECT_TRUE(short_.outcome.timedOut);
    EXPECT_LE(short_.looksPastEnd, kLooksAfterTheEnd);
}

// The locator alone: at every end it stops with no frame, at the first
// look that finds the budget spent; unhurried, its candidate pairs stay
// within kPairsPerStart per start edge.
TEST(EngineBudget, TheLocatorStopsAtItsFirstLookPastTheEndAndBoundsItsPairs) {
    const bztest::GreyPicture picture = bztest::RepeatedGuardPatterns(600, 500);
    const bz::engine::BinaryImage binary = bz::engine::Binarize(View(picture), false);
    bz::engine::LocateOptions options;
    options.scanDirections = 72;
    options.lineSpacing = 2;
    auto locate = [&](int64_t looks, bz::engine::LocateStats* stats, int64_t* made, int64_t* past) {
        TestClock clock(0, kStepNs);
        const Budget budget(static_cast<double>(looks * kStepNs) / 1e6, clock.clock());
        clock.Watch(looks * kStepNs);
        options.budget = &budget;
        const std::vector<bz::engine::SymbolFrame> frames = bz::engine::LocateSymbols(binary, options, stats);
        *made = clock.reads();
        *past = clock.readsPast();
        return frames;
    };
    bz::engine::LocateStats whole;
    int64_t wholeLooks = 0, past = 0;
    const std::vector<bz::engine::SymbolFrame> frames = locate(int64_t{1} << 40, &whole, &wholeLooks, &past);
    EXPECT_FALSE(whole.stopped);
    EXPECT_FALSE(whole.capped);
    EXPECT_GT(whole.edges, 150);
    EXPECT_GT(whole.pairs, 0);
    EXPECT_LE(static_cast<std::size_t>(whole.pairs), bz::engine::kPairsPerStart * whole.edges);
    EXPECT_FALSE(frames.empty());
    for (int i = 0; i < 20; ++i) {
        const int64_t looks = 1 + (wholeLooks - 2) * i / 19;
        bz::engine::LocateStats stats;
        int64_t made = 0;
        EXPECT_TRUE(locate(looks, &stats, &made, &past).empty()) << looks;
        EXPECT_TRUE(stats.stopped) << looks;
        EXPECT_LE(past, 2) << looks << " looks: the step that finds it spent ends, and the locator";
    }
}

// Columns of patterns the picture's height, scanned in 72 directions: the
// matches stop at kMaxHits, and the locate still ends.
TEST(EngineBudget, TheLocatorKeepsAtMostItsCapOfMatches) {
    bztest::GuardPatternLayout columns;
    columns.bandHeight = 100000;
    columns.bandGap = 0;
    const bztest::GreyPicture picture = bztest::RepeatedGuardPatterns(1200, 1200, columns);
    const bz::engine::BinaryImage binary = bz::engine::Binarize(View(picture), false);
    bz::engine::LocateOptions options;
    options.scanDirections = 72;
    options.lineSpacing = 2;
    bz::engine::LocateStats stats;
    bz::engine::LocateSymbols(binary, options, &stats);
    EXPECT_TRUE(stats.capped);
    EXPECT_EQ(static_cast<std::size_t>(stats.hits), bz::engine::kMaxHits);
    EXPECT_EQ(stats.hitPoints.size(), bz::engine::kMaxHits);
}

}  // namespace
