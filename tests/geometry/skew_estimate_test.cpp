#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "geometry/reference_border_search.h"
#include "geometry/reference_geometry.h"
#include "geometry/skew_estimate.h"
#include "support/random_picture.h"
#include "support/zint_render.h"

namespace {

// Degrees of an angle index: tenths of a degree to radians and back, with
// the factors the estimate uses (pi taken as 3.141592653589).
double DegreesOfIndex(int index) { return index * 0.001745329251993889 * 57.29577951309679; }

// A profile holding row `row` on columns first ... last and -1 elsewhere.
std::vector<int32_t> LevelEdge(int32_t width, int32_t row, int32_t first, int32_t last) {
    std::vector<int32_t> profile(static_cast<size_t>(width), -1);
    for (int32_t x = first; x <= last; ++x) profile[static_cast<size_t>(x)] = row;
    return profile;
}

TEST(TopEdgeProfile, FirstRunOfEachColumn) {
    // Column 0 white; column 1 dark only in its last six rows; column 2 an
    // isolated dark pixel at row 2, then a run from row 8; column 3 a run
    // from row 0; column 4 dark in its last seven rows.
    const int32_t width = 5, height = 20;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
    auto dark = [&](int32_t x, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) pixels[static_cast<size_t>(y) * width + x] = 0;
    };
    dark(1, 14, 19);
    dark(2, 2, 2);
    dark(2, 8, 16);
    dark(3, 0, 9);
    dark(4, 13, 19);
    std::vector<int32_t> profile(width, 12345);
    bz::TopEdgeProfile(bz::GreyView{pixels.data(), width, height}, profile.data());
    EXPECT_EQ(profile, (std::vector<int32_t>{-1, -1, 8, 0, 13}));
}

TEST(TopEdgeProfile, SameAsTheColumnByColumnWalk) {
    uint32_t seed = 900;
    for (const bztest::PictureSize& size : bztest::EdgeCaseSizes()) {
        for (bztest::PictureKind kind : bztest::kPictureKinds) {
            const bztest::GreyPicture p =
                bztest::RandomPicture(seed++, kind, size.width, size.height);
            const bz::GreyView view{p.pixels.data(), p.width, p.height};
            std::vector<int32_t> profile(static_cast<size_t>(p.width), 12345);
            bz::TopEdgeProfile(view, profile.data());
            EXPECT_EQ(profile, bztest::ReferenceFirstRunsDown(view)) << "seed " << seed - 1;
        }
    }
}

struct LevelEdgeCase {
    int32_t width, height, row, first, last;
    int winningIndex;
    int32_t votes;
};

class SkewOfLevelEdge : public ::testing::TestWithParam<LevelEdgeCase> {};

// Level edges and the cell that wins their vote. A short edge ties with
// neighbouring angles: the smallest distance wins, then the smallest angle.
// Edges across the whole width put one vote per column in the winning cell.
TEST_P(SkewOfLevelEdge, WinningCellAndVotes) {
    const LevelEdgeCase& c = GetParam();
    const std::vector<int32_t> profile = LevelEdge(c.width, c.row, c.first, c.last);
    double angle = -1.0;
    EXPECT_EQ(bz::EstimateSkew(profile.data(), c.width, c.height, &angle), c.votes);
    EXPECT_EQ(angle, DegreesOfIndex(c.winningIndex));
}

INSTANTIATE_TEST_SUITE_P(
    SkewEstimate, SkewOfLevelEdge,
    ::testing::Values(
        // (94, 907) ties with five cells at larger distances.
        LevelEdgeCase{640, 480, 100, 450, 529, 907, 80},
        // (99, 901) ties with (100, 900) and (101, 899).
        LevelEdgeCase{640, 480, 100, 300, 549, 901, 250},
        // (50, 898) to (50, 902): same distance, smallest angle.
        LevelEdgeCase{100, 100, 50, 0, 99, 898, 100},
        LevelEdgeCase{200, 200, 50, 0, 199, 899, 200},
        LevelEdgeCase{640, 480, 100, 0, 639, 900, 640},
        LevelEdgeCase{640, 480, 300, 0, 639, 900, 640},
        LevelEdgeCase{300, 300, 100, 0, 299, 900, 300},
        // Below the last distance cell (707): no vote at 90.0 degrees;
        // (705, 909) ties with (706, 909).
        LevelEdgeCase{1000, 1000, 720, 0, 999, 909, 64}));

TEST(SkewEstimate, LevelEdgeGivesExactlyNinety) {
    const std::vector<int32_t> profile = LevelEdge(640, 100, 0, 639);
    double angle = 0.0;
    bz::EstimateSkew(profile.data(), 640, 480, &angle);
    EXPECT_EQ(angle, 90.0);
}

TEST(SkewEstimate, EmptyProfileGivesZeroAtZeroDegrees) {
    const std::vector<int32_t> profile(640, -1);
    for (int call = 0; call < 2; ++call) {
        double angle = 55.5;
        EXPECT_EQ(bz::EstimateSkew(profile.data(), 640, 480, &angle), 0) << "call " << call;
        EXPECT_EQ(angle, 0.0) << "call " << call;
    }
}

TEST(SkewEstimate, RepeatedCallsAgree) {
    const std::vector<int32_t> profile = LevelEdge(640, 100, 450, 529);
    double first = 0.0, second = 0.0;
    const int32_t firstVotes = bz::EstimateSkew(profile.data(), 640, 480, &first);
    const int32_t secondVotes = bz::EstimateSkew(profile.data(), 640, 480, &second);
    EXPECT_EQ(firstVotes, secondVotes);
    EXPECT_EQ(first, second);
}

TEST(SkewEstimate, PictureWithoutDistanceCells) {
    // 1 x 1: half the diagonal truncates to 0, so there is no cell to vote
    // into even though the point exists.
    const int32_t profile[1] = {0};
    double angle = 77.0;
    EXPECT_EQ(bz::EstimateSkew(profile, 1, 1, &angle), 0);
    EXPECT_EQ(angle, 0.0);
}

TEST(SkewEstimate, AccumulatorAllocationFailure) {
    const std::vector<int32_t> profile = LevelEdge(640, 100, 0, 639);
    const long before = bz::testing::OutstandingBlocks();
    double angle = 42.0;
    bz::testing::FailAllocationsAfter(0);
    const int32_t result = bz::EstimateSkew(profile.data(), 640, 480, &angle);
    bz::testing::FailAllocationsAfter(-1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(angle, 42.0);
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
}

TEST(SkewEstimate, OneAccumulatorPerCallReleased) {
    const std::vector<int32_t> profile = LevelEdge(300, 100, 0, 299);
    const long before = bz::testing::OutstandingBlocks();
    bz::testing::ResetAllocationCount();
    double angle = 0.0;
    bz::EstimateSkew(profile.data(), 300, 300, &angle);
    EXPECT_EQ(bz::testing::AllocationCount(), 1);
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
}

// The vote against the full accumulator on one profile: count, angle and
// index all equal, with the storage the vote takes by default and with
// every storage limit from none up, which takes it through every form of
// counting (sorted cells, one histogram, four; points read from the
// profile, then held).
void ExpectSameVote(const std::vector<int32_t>& profile, int32_t width, int32_t height) {
    double referenceAngle = -2.0;
    int32_t referenceIndex = -2;
    const int32_t referenceVotes =
        bztest::ReferenceEstimateSkew(profile.data(), width, height, &referenceAngle, &referenceIndex);
    double angle = -1.0;
    int32_t index = -1;
    const int32_t votes = bz::EstimateSkew(profile.data(), width, height, &angle, &index);
    EXPECT_EQ(votes, referenceVotes);
    EXPECT_EQ(index, referenceIndex);
    EXPECT_EQ(angle, referenceAngle);
    for (std::size_t limit = 0; limit <= (std::size_t{1} << 22); limit = limit == 0 ? 64 : limit * 4) {
        angle = -1.0;
        index = -1;
        EXPECT_EQ(bz::EstimateSkewWithin(profile.data(), width, height, limit, bz::SpareStorage{},
                                         &angle, &index),
                  referenceVotes)
            << "limit " << limit;
        EXPECT_EQ(index, referenceIndex) << "limit " << limit;
        EXPECT_EQ(angle, referenceAngle) << "limit " << limit;
    }
}

// Seeded profiles of every shape the vote meets: straight and noisy edges at
// slopes both ways, broken by gaps, at rows near and past the last distance
// cell, and plain noise; sizes from 1 x 1 up, odd ones among them.
TEST(SkewEstimate, SameVoteAsFullAccumulatorOnSeededProfiles) {
    struct Size {
        int32_t width, height;
    } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 40}, {40, 3}, {17, 13},
                 {100, 100}, {333, 517}, {640, 480}, {1001, 61}, {61, 1001}};
    std::mt19937 random(20261223u);
    for (const Size& size : sizes) {
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height << " trial "
                                              << trial);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            const double slope = (unit(random) - 0.5) * 1.4;
            const double start = unit(random) * size.height;
            const double gaps = trial % 3 == 0 ? 0.0 : unit(random) * 0.5;
            const int32_t noise = trial % 4;
            std::vector<int32_t> profile(static_cast<size_t>(size.width));
            for (int32_t x = 0; x < size.width; ++x) {
                int32_t y = static_cast<int32_t>(start + slope * x) +
                            static_cast<int32_t>(random() % (2 * noise + 1)) - noise;
                if (trial == 11) y = static_cast<int32_t>(random() % size.height);
                if (y < 0 || y >= size.height || unit(random) < gaps) y = -1;
                profile[static_cast<size_t>(x)] = y;
            }
            ExpectSameVote(profile, size.width, size.height);
        }
    }
}

// Profiles of an upright symbol's kind, where most points share a few rows
// and the angles far from level are never voted: the top row's bars at a
// few densities, the rest on two to five rows below or empty, across
// sizes and edge rows (one past the last distance cell among them).
TEST(SkewEstimate, SameVoteAsFullAccumulatorOnProfilesOfFewRows) {
    struct Case {
        int32_t width, height, edgeRow, otherRows;
        double density;
    } cases[] = {{640, 480, 100, 2, 0.5}, {640, 480, 100, 5, 0.3}, {640, 480, 5, 3, 0.9},
                 {200, 200, 50, 2, 0.2}, {1155, 866, 300, 4, 0.6}, {1000, 1000, 720, 3, 0.5},
                 {90, 700, 400, 2, 0.5}, {700, 90, 40, 5, 0.7}, {31, 29, 3, 2, 1.0}};
    std::mt19937 random(20261224u);
    for (const Case& c : cases) {
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " trial "
                                              << trial);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            const int32_t from = static_cast<int32_t>(unit(random) * c.width * 0.4);
            const int32_t to = c.width - 1 - static_cast<int32_t>(unit(random) * c.width * 0.4);
            std::vector<int32_t> profile(static_cast<size_t>(c.width), -1);
            for (int32_t x = from; x <= to; ++x) {
                const auto other = static_cast<int32_t>(random() % (c.otherRows + 1));
                int32_t y = unit(random) < c.density ? c.edgeRow
                            : other == 0             ? -1
                                                     : c.edgeRow + 3 * other + trial;
                profile[static_cast<size_t>(x)] = y < c.height ? y : -1;
            }
            ExpectSameVote(profile, c.width, c.height);
        }
    }
}

// Rows far beyond the picture (a profile that TopEdgeProfile cannot give)
// still vote as in the full accumulator.
TEST(SkewEstimate, SameVoteAsFullAccumulatorWithRowsBeyondThePicture) {
    std::vector<int32_t> profile = LevelEdge(300, 10, 20, 260);
    for (int32_t x = 0; x < 300; x += 7) profile[static_cast<size_t>(x)] = 100000 + x;
    ExpectSameVote(profile, 300, 300);
}

// The level edges of the cases above, where ties decide, through both.
TEST_P(SkewOfLevelEdge, SameVoteAsFullAccumulator) {
    const LevelEdgeCase& c = GetParam();
    ExpectSameVote(LevelEdge(c.width, c.row, c.first, c.last), c.width, c.height);
}

// Top edges of libzint symbols at tilts from -30 to +30 degrees, exactly 0
// among them.
TEST(SkewEstimate, SameVoteAsFullAccumulatorOnRenderedSymbols) {
    bztest::SymbolRequest request;
    request.payload = "Skew vote 0123456789";
    request.dataColumns = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    for (double tilt = -30.0; tilt <= 30.0; tilt += 2.5) {
        SCOPED_TRACE(tilt);
        bztest::RenderOptions options;
        options.moduleWidth = 2;
        options.rowHeight = 6;
        options.tiltDegrees = tilt;
        const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
        std::vector<int32_t> profile(static_cast<size_t>(picture.width));
        bz::TopEdgeProfile(bz::GreyView{picture.pixels.data(), picture.width, picture.height},
                           profile.data());
        ExpectSameVote(profile, picture.width, picture.height);
    }
}

// The vote keeps a few counters per distance an angle reaches and the
// profile's points and their rows' sizes, not a counter per (distance,
// angle) cell: for a level edge at row 100 across 640 columns the widest
// reach is about 420 distances (at 60 degrees: 100 sin + 639 cos plus the
// margins), so at most 16 bytes for each of them and 16 per point.
TEST(SkewEstimate, StorageGrowsWithTheReachAndThePointsAlone) {
    const std::vector<int32_t> profile = LevelEdge(640, 100, 0, 639);
    bz::testing::ResetPeakBytes();
    const std::size_t before = bz::testing::PeakBytes();
    double angle = 0.0;
    ASSERT_EQ(bz::EstimateSkew(profile.data(), 640, 480, &angle), 640);
    EXPECT_LE(bz::testing::PeakBytes() - before, 16u * 430 + 16u * 640 + 8u);
}

// Spare storage that holds the vote's block takes it, at any alignment,
// with nothing allocated and the same vote; spare storage too small for it
// is left alone, and the vote allocates its own.
TEST(SkewEstimate, SpareStorageHoldsTheBlockWhereItFits) {
    const std::vector<int32_t> profile = LevelEdge(640, 100, 0, 639);
    double expectedAngle = 0.0;
    int32_t expectedIndex = 0;
    const int32_t expected = bz::EstimateSkew(profile.data(), 640, 480, &expectedAngle, &expectedIndex);
    for (const std::size_t offset : {0, 1, 3}) {
        std::vector<uint8_t> spare(640 * 480 + 8, 0x5A);
        bz::testing::ResetAllocationCount();
        double angle = -1.0;
        int32_t index = -1;
        EXPECT_EQ(bz::EstimateSkew(profile.data(), 640, 480, &angle, &index,
                                   bz::SpareStorage{spare.data() + offset, 640 * 480}),
                  expected);
        EXPECT_EQ(bz::testing::AllocationCount(), 0) << offset;
        EXPECT_EQ(index, expectedIndex);
        EXPECT_EQ(angle, expectedAngle);
        EXPECT_EQ(spare[640 * 480 + 7], 0x5A) << "written past the spare storage";
    }
    std::vector<uint8_t> tiny(64, 0x5A);
    bz::testing::ResetAllocationCount();
    double angle = -1.0;
    EXPECT_EQ(bz::EstimateSkew(profile.data(), 640, 480, &angle, nullptr,
                               bz::SpareStorage{tiny.data(), tiny.size()}),
              expected);
    EXPECT_EQ(bz::testing::AllocationCount(), 1);
    EXPECT_EQ(tiny, std::vector<uint8_t>(64, 0x5A));
}

// Thin pictures' profiles: one point in a column two billion rows high,
// two points a million rows apart, and a row with no point at all. The
// vote holds what it counts, never a counter per distance of the picture.
TEST(SkewEstimate, ThinProfilesTakeLittleStorage) {
    struct Case {
        const char* name;
        std::vector<int32_t> profile;
        int32_t height;
        std::size_t mostBytes;
    } cases[] = {
        {"one point, 1 x 2147483647", {1073741000}, 2147483647, 256},
        {"two points a million rows apart", {5, 1000005}, 1000012, 1024},
        {"no point, 2000000 x 1", std::vector<int32_t>(2000000, -1), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t width = static_cast<int32_t>(c.profile.size());
        bz::testing::ResetAllocationCount();
        bz::testing::ResetPeakBytes();
        const std::size_t before = bz::testing::PeakBytes();
        double angle = -1.0;
        int32_t index = -1;
        const int32_t votes = bz::EstimateSkew(c.profile.data(), width, c.height, &angle, &index);
        EXPECT_LE(bz::testing::PeakBytes() - before, c.mostBytes);
        if (c.mostBytes == 0) {
            EXPECT_EQ(bz::testing::AllocationCount(), 0);
        }
        // One point, or two, give one vote at most angles; the vote with
        // the smallest distance wins, which is that of the smallest sine.
        EXPECT_EQ(votes, width == 1 ? 1 : width == 2 ? 1 : 0);
        EXPECT_EQ(index, width <= 2 ? bz::kFirstVotedAngle : 0);
    }
}

// Profiles of thin pictures against the full accumulator: a few columns
// with points far apart down a tall picture, and a short picture whose
// every column has a point on one of its few rows.
TEST(SkewEstimate, SameVoteAsFullAccumulatorOnThinProfiles) {
    std::mt19937 random(20270103u);
    for (int32_t width : {1, 2, 3, 5, 8}) {
        const int32_t height = 3000;
        for (int trial = 0; trial < 4; ++trial) {
            SCOPED_TRACE(::testing::Message() << width << " x " << height << " trial " << trial);
            std::vector<int32_t> profile(static_cast<size_t>(width));
            for (int32_t& y : profile)
                y = random() % 5 == 0 ? -1 : static_cast<int32_t>(random() % (height - 6));
            ExpectSameVote(profile, width, height);
        }
    }
    for (int32_t height : {7, 9, 15}) {
        const int32_t width = 3000;
        SCOPED_TRACE(::testing::Message() << width << " x " << height);
        std::vector<int32_t> profile(static_cast<size_t>(width));
        for (int32_t& y : profile)
            y = random() % 9 == 0 ? -1 : static_cast<int32_t>(random() % (height - 6));
        ExpectSameVote(profile, width, height);
    }
}

}  // namespace
