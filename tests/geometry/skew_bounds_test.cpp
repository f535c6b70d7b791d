#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "geometry/skew_bounds.h"
#include "geometry/trig_tables.h"

namespace {

// The vote's own cell of a point: trunc(y sin + x cos + 0.5), or -1 for a
// point that casts no vote (outside 0 ... distanceCount - 1).
int64_t CellAt(int32_t x, int32_t y, const bz::SineCosine& line, int64_t distanceCount) {
    const double sum = y * line.sine + x * line.cosine + 0.5;
    if (!(sum > -1.0 && sum < static_cast<double>(distanceCount))) return -1;
    return static_cast<int64_t>(sum);
}

struct Cloud {
    std::vector<int32_t> x, y;
    bz::Points points{};
};

// Every whole point of a box, column by column: the densest profile there
// is, so that some cell's points reach as far as the window allows.
Cloud Lattice(int32_t x0, int32_t y0, int32_t width, int32_t height) {
    Cloud cloud;
    for (int32_t x = x0; x < x0 + width; ++x) {
        for (int32_t y = y0; y < y0 + height; ++y) {
            cloud.x.push_back(x);
            cloud.y.push_back(y);
        }
    }
    cloud.points = bz::Points{cloud.x.data(), cloud.y.data(), static_cast<int32_t>(cloud.x.size()),
                              x0, x0 + width - 1, y0, y0 + height - 1, nullptr};
    return cloud;
}

// The points of every cell at one angle, looked at from another: the cells
// they fall into there (those that vote) span at most the window, so that
// the other angle's peak is at most the window's largest count plus the
// points that cast no vote. Boxes at the origin (where cell 0 and missing
// votes come in), away from it, and with coordinates near 2^31; angles
// 0.1 to 1.1 degrees apart and 4 degrees apart.
TEST(SkewBounds, NeighbourWindowHoldsEveryCellOfTheOtherAngle) {
    struct Box {
        int32_t x0, y0, width, height;
        int64_t distanceCount;
        int32_t around;  // the voted angles lie within 2 degrees of this one (0: anywhere)
    } boxes[] = {{0, 0, 160, 40, 400, 0},      {0, 0, 40, 6, 30, 0},
                 {300, 200, 400, 60, 1700, 0}, {1000, 0, 90, 900, 2887, 0},
                 {2000000000, 100000000, 200, 30, 2100000000, 0},
                 // Away from the origin, where the line through it crosses
                 // the box near 111.8 degrees: cell 0 is met there, and all
                 // its points' sums move the same way at the other angle.
                 {1000, 380, 100, 40, 3000, 1118}};
    std::mt19937 random(20261224u);
    int32_t tightest = 1 << 30;      // least room any window left, in cells
    int32_t tightestZero = 1 << 30;  // the same for cell 0
    for (const Box& box : boxes) {
        const Cloud cloud = Lattice(box.x0, box.y0, box.width, box.height);
        for (int trial = 0; trial < 24; ++trial) {
            const int32_t voted =
                box.around != 0
                    ? std::uniform_int_distribution<int32_t>(box.around - 20, box.around + 20)(random)
                    : std::uniform_int_distribution<int32_t>(bz::kFirstVotedAngle,
                                                             bz::kLastVotedAngle)(random);
            const int32_t away = trial % 4 == 3 ? 40 : 1 + trial % 11;
            const int32_t other = voted + (trial % 2 ? away : -away);
            if (other < bz::kFirstVotedAngle || other > bz::kLastVotedAngle) continue;
            SCOPED_TRACE(::testing::Message() << "box " << box.width << " x " << box.height
                                              << " angles " << voted << " " << other);
            std::map<int64_t, std::pair<int64_t, int64_t>> spans;  // cell at other: cells at voted
            for (size_t i = 0; i < cloud.x.size(); ++i) {
                const int64_t at = CellAt(cloud.x[i], cloud.y[i], bz::VoteAngle(other),
                                          box.distanceCount);
                const int64_t there = CellAt(cloud.x[i], cloud.y[i], bz::VoteAngle(voted),
                                             box.distanceCount);
                if (at < 0 || there < 0) continue;
                auto found = spans.emplace(at, std::make_pair(there, there)).first;
                found->second.first = std::min(found->second.first, there);
                found->second.second = std::max(found->second.second, there);
            }
            for (const auto& span : spans) {
                const int32_t window = bz::NeighbourWindow(
                    cloud.points, bz::VoteAngle(voted), bz::VoteAngle(other), span.first == 0);
                const int64_t cells = span.second.second - span.second.first + 1;
                ASSERT_LE(cells, window) << "cell " << span.first;
                int32_t& room = span.first == 0 ? tightestZero : tightest;
                room = std::min<int32_t>(room, window - static_cast<int32_t>(cells));
            }
        }
    }
    // Some cell, and some cell 0, fills its window exactly: a window one
    // cell narrower would have failed above.
    EXPECT_EQ(tightest, 0);
    EXPECT_EQ(tightestZero, 0);
}

// The window grows with the angles' distance and the box; equal angles
// still need three cells (four with cell 0) for the rounding.
TEST(SkewBounds, NeighbourWindowGrowsWithTheTurnAndTheBox) {
    std::vector<int32_t> xs = {0, 999}, ys = {0, 99};
    const bz::Points points{xs.data(), ys.data(), 2, 0, 999, 0, 99, nullptr};
    struct Case {
        int32_t voted, other;
        bool cellZero;
        int32_t window;
    } cases[] = {
        {900, 900, false, 3}, {900, 900, true, 4},
        // 0.1 degree at level: |cos' - cos| x 999 = 1.74 cells, |sin' - sin| x 99 far below one.
        {900, 901, false, 4}, {901, 900, true, 5}, {900, 905, false, 11}, {895, 900, true, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.voted << " " << c.other << " " << c.cellZero);
        EXPECT_EQ(bz::NeighbourWindow(points, bz::VoteAngle(c.voted), bz::VoteAngle(c.other),
                                      c.cellZero),
                  c.window);
    }
    const bz::Points huge{xs.data(), ys.data(), 2, 0, 2147483647, 0, 2147483647, nullptr};
    EXPECT_EQ(bz::NeighbourWindow(huge, bz::VoteAngle(600), bz::VoteAngle(1199), false),
              1000000000);
}

TEST(SkewBounds, WindowPeakIsTheLargestSumOfConsecutiveCounts) {
    const std::vector<int32_t> counts = {9, 1, 0, 4, 4, 0, 7, 2, 2, 2};
    struct Case {
        size_t first, last;
        int32_t width, peak;
    } cases[] = {{0, 9, 1, 9}, {1, 9, 1, 7},  {0, 9, 2, 10}, {1, 9, 2, 9},
                 {0, 9, 3, 11}, {3, 9, 4, 15}, {3, 5, 9, 8},  {6, 6, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " ... " << c.last << " width " << c.width);
        EXPECT_EQ(bz::WindowPeak(counts.data(), c.first, c.last, c.width), c.peak);
    }
}

}  // namespace
