// The picture at twice its size: every output pixel is the source
// interpolated linearly at the output pixel's centre halved, the picture's
// border pixels held beyond its edge; sizes that would overflow give
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "reader/upsample.h"

namespace {

using bz::engine::OwnedPicture;
using bz::engine::UpsampleTwice;

// The source at (x, y) in pixel units (pixel centres at i + 0.5), by
// bilinear interpolation, clamped to the outermost centres.
double Bilinear(const std::vector<uint8_t>& pixels, int width, int height, double x, double y) {
    const double fx = std::min(std::max(x - 0.5, 0.0), width - 1.0);
    const double fy = std::min(std::max(y - 0.5, 0.0), height - 1.0);
    const int ix = std::min(static_cast<int>(fx), std::max(0, width - 2));
    const int iy = std::min(static_cast<int>(fy), std::max(0, height - 2));
    const int ix1 = std::min(ix + 1, width - 1), iy1 = std::min(iy + 1, height - 1);
    const double ax = fx - ix, ay = fy - iy;
    auto at = [&](int px, int py) { return static_cast<double>(pixels[static_cast<size_t>(py) * width + px]); };
    const double top = at(ix, iy) + ax * (at(ix1, iy) - at(ix, iy));
    const double bottom = at(ix, iy1) + ax * (at(ix1, iy1) - at(ix, iy1));
    return top + ay * (bottom - top);
}

struct SizeCase {
    int width, height;
};

class UpsampleSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(UpsampleSizes, EveryPixelIsTheSourceAtHalfItsCentre) {
    const SizeCase c = GetParam();
    std::mt19937 random(static_cast<uint32_t>(c.width * 131 + c.height));
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height);
    for (uint8_t& v : pixels) v = static_cast<uint8_t>(random() & 0xFF);
    const OwnedPicture twice = UpsampleTwice(bz::GreyView{pixels.data(), c.width, c.height});
    ASSERT_EQ(twice.width, 2 * c.width);
    ASSERT_EQ(twice.height, 2 * c.height);
    ASSERT_EQ(twice.pixels.size(), static_cast<size_t>(4) * pixels.size());
    for (int y = 0; y < twice.height; ++y) {
        for (int x = 0; x < twice.width; ++x) {
            const double expected = Bilinear(pixels, c.width, c.height, (x + 0.5) / 2, (y + 0.5) / 2);
            // One rounding of an exact sixteenth.
            ASSERT_LE(std::fabs(twice.pixels[static_cast<size_t>(y) * twice.width + x] - expected), 0.5)
                << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, UpsampleSizes,
                         ::testing::Values(SizeCase{1, 1}, SizeCase{2, 1}, SizeCase{1, 3}, SizeCase{7, 5},
                                           SizeCase{64, 33}));

TEST(Upsample, AStepKeepsItsPlace) {
    // A dark left half: the step between source pixels 1 and 2 (x = 2)
    // lands between output pixels 3 and 4 (x = 4), halfway in grey.
    const std::vector<uint8_t> pixels = {0, 0, 255, 255};
    const OwnedPicture twice = UpsampleTwice(bz::GreyView{pixels.data(), 4, 1});
    const std::vector<uint8_t> row(twice.pixels.begin(), twice.pixels.begin() + 8);
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 0, 64, 191, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(twice.pixels.begin() + 8, twice.pixels.end()), row);
}

TEST(Upsample, NothingWhenTheResultWouldBeTooLarge) {
    // The sizes are refused before a pixel is read: one byte stands in for
    // a picture of 800 million.
    const uint8_t one = 0;
    for (const SizeCase c : {SizeCase{40000, 20000}, SizeCase{46341, 11586}, SizeCase{0, 5}}) {
        const OwnedPicture twice = UpsampleTwice(bz::GreyView{&one, c.width, c.height});
        EXPECT_EQ(twice.width, 0);
        EXPECT_TRUE(twice.pixels.empty());
    }
}

}  // namespace
