#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/memory.h"
#include "geometry/reference_geometry.h"
#include "geometry/rotation.h"
#include "geometry/rotation_span.h"
#include "geometry/trig_tables.h"
#include "support/zint_render.h"

namespace {

struct Picture {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
    uint8_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

// Distinct-looking values that change along both axes.
Picture Ramp(int32_t width, int32_t height) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            p.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(3 + 7 * x + 13 * y);
    return p;
}

Picture Noise(int32_t width, int32_t height, unsigned seed) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    for (auto& v : p.pixels) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>(seed >> 16);
    }
    return p;
}

std::vector<uint8_t> Rotated(const Picture& p, double angle, double cx, double cy) {
    std::vector<uint8_t> out(p.pixels.size(), 0x5A);
    EXPECT_EQ(bz::RotateImage(bz::GreyView{p.pixels.data(), p.width, p.height}, out.data(), angle, cx, cy), bz::Status::Ok);
    return out;
}

// The sampling rule, one pixel at a time, for comparison.
uint8_t ReferenceSample(const Picture& p, double angle, double cx, double cy, int32_t x,
                        int32_t y) {
    const double s = std::sin(angle), c = std::cos(angle);
    const double sx = (x - cx) * c - (y - cy) * s + cx;
    const double sy = (x - cx) * s + (y - cy) * c + cy;
    const int32_t w = p.width, h = p.height;
    if (sx >= 0 && sx < w - 1 && sy >= 0 && sy < h - 1) {
        const int32_t ix = static_cast<int32_t>(sx), iy = static_cast<int32_t>(sy);
        const double fx = sx - ix, fy = sy - iy;
        const int32_t p00 = p.at(ix, iy), p10 = p.at(ix + 1, iy);
        const int32_t p01 = p.at(ix, iy + 1), p11 = p.at(ix + 1, iy + 1);
        const double v = p00 + fx * (p10 - p00) + fy * (p01 - p00) +
                         fx * fy * (p00 - p10 - p01 + p11);
        return static_cast<uint8_t>(static_cast<int32_t>(v));
    }
    if (sx >= w - 1 && sx < w && sy >= h - 1 && sy < h) return p.at(w - 1, h - 1);
    return 255;
}

struct Size {
    int32_t width, height;
};

class RotationByZero : public ::testing::TestWithParam<Size> {};

TEST_P(RotationByZero, LastColumnAndRowTurnWhiteExceptBottomRight) {
    const Picture p = Ramp(GetParam().width, GetParam().height);
    const std::vector<uint8_t> out = Rotated(p, 0.0, p.width * 0.5, p.height * 0.5);
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            const bool lastColumn = x == p.width - 1, lastRow = y == p.height - 1;
            const uint8_t expected =
                (lastColumn == lastRow) ? p.at(x, y) : static_cast<uint8_t>(255);
            ASSERT_EQ(out[static_cast<size_t>(y) * p.width + x], expected) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ImageRotation, RotationByZero,
                         ::testing::Values(Size{7, 5}, Size{8, 8}, Size{1, 1}, Size{1, 4},
                                           Size{6, 1}));

// Angle pi (cosine exactly -1) mirrors both axes; with columns alternating
// 100 and 101 and identical rows, the centre puts every sample a fixed
// fraction between a 100 and a 101 column. Truncation makes every one 100.
// The last column and row map less than one pixel left of and above the
// picture and stay white.
struct TruncationCase {
    double centreX;
    const char* fractions;
};

class RotationTruncates : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(RotationTruncates, BetweenHundredAndHundredOneGivesHundred) {
    const int32_t width = 8, height = 6;
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            p.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(100 + x % 2);
    const double pi = 3.141592653589793;
    ASSERT_EQ(std::cos(pi), -1.0);
    const std::vector<uint8_t> out = Rotated(p, pi, GetParam().centreX, 2.25);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t expected = (x < width - 1 && y < height - 1) ? 100 : 255;
            ASSERT_EQ(out[static_cast<size_t>(y) * width + x], expected)
                << GetParam().fractions << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ImageRotation, RotationTruncates,
                         ::testing::Values(TruncationCase{3.25, "halfway"},
                                           TruncationCase{3.125, "quarter and three quarters"}));

TEST(ImageRotation, CornersTurnWhite) {
    const int32_t side = 20;
    const Picture black{side, side, std::vector<uint8_t>(side * side, 0)};
    const std::vector<uint8_t> out = Rotated(black, 45.0 * 0.01745329251993889, 10.0, 10.0);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[side - 1], 255);
    EXPECT_EQ(out[(side - 1) * side], 255);
    EXPECT_EQ(out[side * side - 1], 255);
    EXPECT_EQ(out[10 * side + 10], 0);
}

TEST(ImageRotation, QuarterTurnMapping) {
    // By +90 degrees about (4.5, 4.5), destination (x, y) samples the
    // source near (9 - y, x).
    const Picture p = Ramp(9, 9);
    const double angle = 90.0 * 0.01745329251993889;
    const std::vector<uint8_t> out = Rotated(p, angle, 4.5, 4.5);
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            const uint8_t got = out[static_cast<size_t>(y) * 9 + x];
            ASSERT_EQ(got, ReferenceSample(p, angle, 4.5, 4.5, x, y)) << x << "," << y;
            const int32_t sourceX = 9 - y, sourceY = x;
            if (sourceX >= 1 && sourceX <= 7 && sourceY >= 1 && sourceY <= 7) {
                // The angle is not exactly a quarter turn, so truncation
                // may land one grey level below the source pixel.
                EXPECT_LE(std::abs(got - p.at(sourceX, sourceY)), 1) << x << "," << y;
            } else if (y == 0) {
                // Samples from one pixel right of the last column.
                EXPECT_EQ(got, 255) << x << "," << y;
            }
        }
    }
}

TEST(ImageRotation, GeneralAngleMatchesSamplingRule) {
    // Many angles over a noisy picture, pixel for pixel against the rule.
    const Picture p = Noise(97, 61, 7u);
    for (int step = -30; step <= 30; ++step) {
        const double angle = step * 0.0173;
        const std::vector<uint8_t> out = Rotated(p, angle, 48.5, 30.5);
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                ASSERT_EQ(out[static_cast<size_t>(y) * p.width + x],
                          ReferenceSample(p, angle, 48.5, 30.5, x, y))
                    << angle << " at " << x << "," << y;
    }
}

TEST(ImageRotation, InPlaceEqualsSeparateBuffers) {
    Picture p = Noise(31, 19, 99u);
    const std::vector<uint8_t> separate = Rotated(p, 0.37, 15.5, 9.5);
    EXPECT_EQ(bz::RotateImage(bz::GreyView{p.pixels.data(), p.width, p.height}, p.pixels.data(), 0.37, 15.5,
                              9.5),
              bz::Status::Ok);
    EXPECT_EQ(p.pixels, separate);
}

// Only a turn in place needs storage: a copy of the source, released
// before the call returns. The turn by exactly 0 needs none at all.
// Blocks a turn that is not the identity takes for its terms in x.
int ColumnTermBlocks() { return bz::FastestKernel() == bz::VectorKernel::Avx2 ? 1 : 0; }

TEST(ImageRotation, StorageOnlyForATurnInPlace) {
    struct Case {
        const char* name;
        bool inPlace;
        double angle;
        int allocations;
    } cases[] = {
        // A vector kernel that can use them gets the terms in x once per turn.
        {"apart", false, 0.2, ColumnTermBlocks()},
        {"in place", true, 0.2, 1 + ColumnTermBlocks()},
        {"by 0, apart", false, 0.0, 0},
        {"by 0, in place", true, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = Noise(40, 30, 3u);
        std::vector<uint8_t> out(p.pixels.size());
        const long before = bz::testing::OutstandingBlocks();
        bz::testing::ResetAllocationCount();
        EXPECT_EQ(bz::RotateImage(bz::GreyView{p.pixels.data(), p.width, p.height},
                                  c.inPlace ? p.pixels.data() : out.data(), c.angle, 20.0, 15.0),
                  bz::Status::Ok);
        EXPECT_EQ(bz::testing::AllocationCount(), c.allocations);
        EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
    }
}

TEST(ImageRotation, AllocationFailureLeavesDestinationUntouched) {
    Picture p = Noise(16, 12, 5u);
    const std::vector<uint8_t> original = p.pixels;
    const std::vector<uint8_t> expected = Rotated(p, 0.5, 8.0, 6.0);
    std::vector<uint8_t> destination = Noise(16, 12, 6u).pixels;
    const long before = bz::testing::OutstandingBlocks();

    bz::testing::FailAllocationsAfter(0);
    const bz::Status inPlace = bz::RotateImage(bz::GreyView{p.pixels.data(), p.width, p.height},
                                               p.pixels.data(), 0.5, 8.0, 6.0);
    // Apart from the source the turn needs no storage and goes on.
    const bz::Status separate = bz::RotateImage(bz::GreyView{p.pixels.data(), p.width, p.height},
                                                destination.data(), 0.5, 8.0, 6.0);
    bz::testing::FailAllocationsAfter(-1);

    EXPECT_EQ(inPlace, bz::Status::Failed);
    EXPECT_EQ(p.pixels, original);
    EXPECT_EQ(separate, bz::Status::Ok);
    EXPECT_EQ(destination, expected);
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
}

// Every pixel against the straightforward loop, apart and in place.
void ExpectSameTurn(const Picture& p, double sine, double cosine, double cx, double cy) {
    const bz::GreyView view{p.pixels.data(), p.width, p.height};
    const std::vector<uint8_t> expected = bztest::ReferenceRotate(view, sine, cosine, cx, cy);
    std::vector<uint8_t> apart(p.pixels.size(), 0x5A);
    ASSERT_EQ(bz::RotateImageBy(view, apart.data(), sine, cosine, cx, cy), bz::Status::Ok);
    std::vector<uint8_t> inPlace = p.pixels;
    ASSERT_EQ(bz::RotateImageBy(bz::GreyView{inPlace.data(), p.width, p.height}, inPlace.data(),
                                sine, cosine, cx, cy),
              bz::Status::Ok);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(apart[i], expected[i]) << "apart, pixel " << i % p.width << "," << i / p.width;
        ASSERT_EQ(inPlace[i], expected[i]) << "in place, pixel " << i % p.width << ","
                                           << i / p.width;
    }
}

// Seeded noise of every shape, 1 x 1, single rows and columns, odd sizes
// and thin ones (turned a column at a time below 16 columns) among them,
// turned by every levelling turn the vote can ask for (exactly 0
// among them) and by other turns: tiny ones, about the centre and off it, by sines and
// cosines beyond 1 (positions not monotonic along a row) and by NaN.
TEST(ImageRotation, SameAsPixelByPixelLoop) {
    struct Size {
        int32_t width, height;
    } sizes[] = {{1, 1},   {1, 6},   {6, 1},   {2, 2},   {2, 9},   {37, 23},
                 {64, 48}, {97, 61}, {1, 500}, {15, 70}, {16, 70}, {500, 2}};
    unsigned seed = 1u;
    for (const Size& size : sizes) {
        const Picture p = Noise(size.width, size.height, seed++);
        for (int32_t j = 0; j <= bz::kLastVotedAngle; j = j == 0 ? bz::kFirstVotedAngle : j + 7) {
            SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height << " index " << j);
            bz::SineCosine turn{};
            ASSERT_TRUE(bz::LevellingTurn(j, &turn));
            ExpectSameTurn(p, turn.sine, turn.cosine, p.width * 0.5, p.height * 0.5);
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const struct Other {
            double sine, cosine, cx, cy;
        } others[] = {{0.0, 1.0, p.width * 0.5, p.height * 0.5},
                      {-0.0, 1.0, 0.0, 0.0},
                      {0.0, 1.0, 0.3, 0.0},
                      {0.0, 1.0, -2.5, 7.0},
                      // Positions within a few units in the last place of
                      // whole pixels, where the order of every operation
                      // decides between neighbouring grey levels.
                      {1e-17, 1.0, p.width * 0.5, p.height * 0.5},
                      {1e-15, 1.0, p.width * 0.5, p.height * 0.5},
                      {-3e-14, 0.9999999999999999, p.width * 0.5, p.height * 0.5},
                      {2e-13, 1.0, 0.25, p.height * 0.5},
                      {2e-13, 1.0, p.width * 0.5, p.height * 0.5},
                      {-5e-13, 1.0, p.width * 0.5, p.height * 0.5},
                      {-7e-12, 0.9999999999999998, p.width * 0.5, 1.75},
                      {0.0, -1.0, p.width * 0.5, p.height * 0.5},
                      {1.0, 0.0, p.width * 0.5, p.height * 0.5},
                      {0.2588190451025208, 0.9659258262890683, 3.3, -1.7},
                      {-0.5, 0.8660254037844387, -40.0, 90.0},
                      {0.6, 1.3, p.width * 0.5, p.height * 0.5},
                      {-1.5, 0.25, 2.0, 3.0},
                      {nan, 1.0, 1.0, 1.0},
                      {0.1, 0.99, nan, 1.0}};
        for (const Other& o : others) {
            SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height << " sine "
                                              << o.sine << " cosine " << o.cosine << " centre "
                                              << o.cx << "," << o.cy);
            ExpectSameTurn(p, o.sine, o.cosine, o.cx, o.cy);
        }
    }
}

// libzint symbols, upright and tilted, levelled by the turn their tilt asks.
TEST(ImageRotation, SameAsPixelByPixelLoopOnRenderedSymbols) {
    bztest::SymbolRequest request;
    request.payload = "Turn 0123456789";
    request.dataColumns = 2;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    for (double tilt = -30.0; tilt < 30.0; tilt += 3.75) {
        SCOPED_TRACE(tilt);
        bztest::RenderOptions options;
        options.moduleWidth = 2;
        options.rowHeight = 6;
        options.tiltDegrees = tilt;
        const bztest::GreyPicture g = bztest::RenderSymbol(symbol, options);
        const Picture p{g.width, g.height, g.pixels};
        const int32_t index = 900 + static_cast<int32_t>(tilt * 10.0);
        bz::SineCosine turn{};
        ASSERT_TRUE(bz::LevellingTurn(index, &turn));
        ExpectSameTurn(p, turn.sine, turn.cosine, p.width * 0.5, p.height * 0.5);
    }
}

}  // namespace
