// The MicroPDF417 scans' line walker against a plain per-pixel walk: the
// same runs on random binary views for lines at many angles, crossing the
// picture's edges and a turned window, for both bar values; and the clip
// of a line to a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "reader/micro_lines.h"

namespace {

using bz::engine::BinaryImage;
using bz::engine::ClipLine;
using bz::engine::LineRuns;
using bz::engine::LineWindow;
using bz::engine::Point;
using bz::engine::WalkLine;

BinaryImage RandomView(uint32_t seed, int32_t width, int32_t height) {
    std::mt19937 random(seed);
    BinaryImage view;
    view.width = width;
    view.height = height;
    view.bar.resize(static_cast<size_t>(width) * height);
    // Runs of 1 to 6 pixels along each row, so that lines see edges at all
    // spacings.
    for (int32_t y = 0; y < height; ++y) {
        uint8_t value = static_cast<uint8_t>(random() & 1);
        for (int32_t x = 0; x < width;) {
            const int32_t run = 1 + static_cast<int32_t>(random() % 6);
            for (int32_t k = 0; k < run && x < width; ++k, ++x) view.bar[static_cast<size_t>(y) * width + x] = value;
            value ^= 1;
        }
    }
    return view;
}

// Compares the walker's runs, sample by sample, with a plain walk: every
// sample at origin + (t0 + skipped + i + 0.5) dir looked up on its own in
// double precision. The walker steps in fixed point, a thousandth of a
// pixel off at most over a line this long: a sample that close to a
// pixel's edge may land on either side. Gives the samples compared.
int32_t ExpectPlainSamples(const BinaryImage& view, uint8_t barValue, Point origin, Point dir, double t0,
                           const LineRuns& runs) {
    int32_t compared = 0;
    for (int32_t r = 0; r < runs.runs(); ++r) {
        EXPECT_LT(runs.change[static_cast<size_t>(r)], runs.change[static_cast<size_t>(r) + 1]) << r;
        for (int32_t i = runs.change[static_cast<size_t>(r)]; i < runs.change[static_cast<size_t>(r) + 1]; ++i) {
            const double t = t0 + runs.skipped + i + 0.5;
            const double px = origin.x + t * dir.x, py = origin.y + t * dir.y;
            const int32_t x = static_cast<int32_t>(std::floor(px)), y = static_cast<int32_t>(std::floor(py));
            const bool onEdge = std::fabs(px - std::round(px)) < 1e-3 || std::fabs(py - std::round(py)) < 1e-3;
            if (onEdge) continue;
            EXPECT_TRUE(x >= 0 && x < view.width && y >= 0 && y < view.height) << i;
            if (!(x >= 0 && x < view.width && y >= 0 && y < view.height)) return compared;
            const bool bar = view.bar[static_cast<size_t>(y) * view.width + x] == barValue;
            EXPECT_EQ(runs.IsBar(r), bar) << "sample " << i;
            ++compared;
        }
    }
    EXPECT_EQ(runs.change[static_cast<size_t>(runs.runs())], runs.count);
    return compared;
}

TEST(MicroLines, WalkGivesThePlainWalksRuns) {
    const BinaryImage view = RandomView(7, 173, 121);
    std::vector<uint8_t> samples;
    LineRuns runs;
    int walked = 0;
    for (int k = 0; k < 48; ++k) {
        // Angles all round, the axes among them, and offsets that cross the
        // picture's corners and edges.
        const double angle = 3.14159265358979323846 * k / 24;
        const Point dir{std::cos(angle), std::sin(angle)};
        for (const double offset : {-70.0, -13.3, 0.0, 0.25, 41.1, 59.9}) {
            const Point origin{86.37 - offset * dir.y, 60.41 + offset * dir.x};
            double t0, t1;
            if (!ClipLine(origin, dir, view.width, view.height, nullptr, &t0, &t1)) continue;
            for (const uint8_t barValue : {uint8_t{1}, uint8_t{0}}) {
                SCOPED_TRACE(testing::Message() << "angle " << k << " offset " << offset << " bar " << int(barValue));
                WalkLine(view, barValue, origin, dir, t0, t1, &samples, &runs);
                if (runs.count == 0) continue;
                // At most a sample or two left out at either end.
                EXPECT_GE(runs.count, static_cast<int32_t>(t1 - t0) - 2);
                // Every sample compared but the few on a pixel's edge.
                EXPECT_GE(ExpectPlainSamples(view, barValue, origin, dir, t0, runs), runs.count - 3);
                ++walked;
            }
        }
    }
    EXPECT_GT(walked, 400);
}

TEST(MicroLines, ClipToAWindow) {
    // A window of 40 x 20 pixels turned by 30 degrees about (50, 50).
    LineWindow window;
    const double a = 3.14159265358979323846 / 6;
    window.origin = Point{50.0, 50.0};
    window.axis[0] = Point{std::cos(a), std::sin(a)};
    window.axis[1] = Point{-std::sin(a), std::cos(a)};
    window.lo[0] = -20.0;
    window.hi[0] = 20.0;
    window.lo[1] = -10.0;
    window.hi[1] = 10.0;
    double t0, t1;
    // Along the window's first axis through its centre: its length.
    ASSERT_TRUE(ClipLine(Point{50.0, 50.0}, window.axis[0], 200, 200, &window, &t0, &t1));
    EXPECT_NEAR(t0, -20.0, 1e-9);
    EXPECT_NEAR(t1, 20.0, 1e-9);
    // Across it: its width.
    ASSERT_TRUE(ClipLine(Point{50.0, 50.0}, window.axis[1], 200, 200, &window, &t0, &t1));
    EXPECT_NEAR(t1 - t0, 20.0, 1e-9);
    // The picture cuts first where it is smaller than the window.
    ASSERT_TRUE(ClipLine(Point{50.0, 50.0}, window.axis[0], 60, 200, &window, &t0, &t1));
    EXPECT_NEAR(t1, 10.0 / std::cos(a), 1e-9);
    EXPECT_NEAR(t0, -20.0, 1e-9);
    // A line beside the window misses it.
    EXPECT_FALSE(ClipLine(Point{50.0 - 15.0 * window.axis[1].x, 50.0 - 15.0 * window.axis[1].y}, window.axis[0], 200,
                          200, &window, &t0, &t1));
    // A line outside the picture misses it.
    EXPECT_FALSE(ClipLine(Point{-5.0, 10.0}, Point{0.0, 1.0}, 200, 200, nullptr, &t0, &t1));
}

}  // namespace
