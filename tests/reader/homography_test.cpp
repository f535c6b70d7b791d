// The square-to-quadrilateral map: corners land exactly, straight lines stay
// straight (so a row of the symbol stays a line in perspective), and
// degenerate outlines are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "reader/homography.h"

namespace {

using bz::engine::Homography;
using bz::engine::Point;
using bz::engine::Quad;

void ExpectNear(Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(Homography, CornersAndCentreOfAParallelogram) {
    const Quad q{{10, 20}, {110, 30}, {100, 80}, {0, 70}};
    Homography h{};
    ASSERT_TRUE(bz::engine::HomographyFromUnitSquare(q, &h));
    ExpectNear(h.Map(0, 0), 10, 20);
    ExpectNear(h.Map(1, 0), 110, 30);
    ExpectNear(h.Map(1, 1), 100, 80);
    ExpectNear(h.Map(0, 1), 0, 70);
    ExpectNear(h.Map(0.5, 0.5), 55, 50);  // affine: the centre is the mean
}

TEST(Homography, KeystoneKeepsLinesStraightAndCornersExact) {
    const Quad q{{0, 0}, {200, 10}, {190, 120}, {15, 100}};
    Homography h{};
    ASSERT_TRUE(bz::engine::HomographyFromUnitSquare(q, &h));
    ExpectNear(h.Map(0, 0), 0, 0);
    ExpectNear(h.Map(1, 0), 200, 10);
    ExpectNear(h.Map(1, 1), 190, 120);
    ExpectNear(h.Map(0, 1), 15, 100);
    // Three points of one row v = 0.3 are collinear.
    const Point a = h.Map(0.0, 0.3), b = h.Map(0.4, 0.3), c = h.Map(1.0, 0.3);
    EXPECT_NEAR((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0, 1e-6);
    // In perspective the centre is not the corners' mean: the far side is shorter.
    const Point centre = h.Map(0.5, 0.5);
    EXPECT_GT(std::fabs(centre.x - (0 + 200 + 190 + 15) / 4.0), 0.1);
}

TEST(Homography, DegenerateOutlinesAreRefused) {
    Homography h{};
    EXPECT_FALSE(bz::engine::HomographyFromUnitSquare(Quad{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, &h));
    EXPECT_FALSE(bz::engine::HomographyFromUnitSquare(Quad{{5, 5}, {5, 5}, {5, 5}, {5, 5}}, &h));
}

}  // namespace
