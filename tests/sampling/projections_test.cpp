// The two projections of the segmentation against their pixel-by-pixel
// sums, on seeded pictures of every kind and edge-case size and on libzint
// renders.
#include "sampling/projections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sampling/reference_sampling.h"
#include "support/random_picture.h"
#include "support/zint_render.h"

namespace {

void ExpectProjectionsAsReference(const bztest::GreyPicture& p, const std::string& where) {
    const bz::GreyView view{p.pixels.data(), p.width, p.height};
    std::vector<int64_t> rows(static_cast<size_t>(p.height), -99);
    std::vector<int64_t> columns(static_cast<size_t>(p.width), -99);
    bz::FillProjections(view, rows.data(), columns.data());
    EXPECT_EQ(rows, bztest::ReferenceRowProfile(view)) << where;
    EXPECT_EQ(columns, bztest::ReferenceColumnProfile(view)) << where;
}

TEST(Projections, SeededPicturesGiveThePixelByPixelSums) {
    uint32_t seed = 7000;
    for (const bztest::PictureSize& size : bztest::EdgeCaseSizes())
        for (bztest::PictureKind kind : bztest::kPictureKinds) {
            ExpectProjectionsAsReference(bztest::RandomPicture(seed, kind, size.width, size.height),
                                         "seed " + std::to_string(seed));
            ++seed;
        }
}

TEST(Projections, LibzintRendersGiveThePixelByPixelSums) {
    for (int px : {2, 3, 6}) {
        bztest::GreyPicture p;
        std::string error;
        ASSERT_TRUE(
            bztest::RenderTestSymbol("Projection check 0123456789", {2 * px, px}, &p, &error))
            << error;
        ExpectProjectionsAsReference(p, "px " + std::to_string(px));
    }
}

}  // namespace
