// The two projections of the segmentation against their pixel-by-pixel
// sums, on seeded pictures of every kind and edge-case size and on libzint
// renders: the whole profiles, and ranges of them.
#include "sampling/projections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sampling/reference_sampling.h"
#include "support/random_picture.h"
#include "support/zint_render.h"

namespace {

// Samples [from, to) of a profile made by `range`, with a guard entry on
// either side that must stay as it was.
template <typename T>
using Range = void (*)(bz::GreyView, int64_t, int64_t, T*);

template <typename T>
std::vector<int64_t> Samples(Range<T> range, const bz::GreyView& view, int64_t from, int64_t to) {
    std::vector<T> out(static_cast<size_t>(to - from) + 2, -99);
    range(view, from, to, out.data() + 1);
    EXPECT_EQ(out.front(), -99);
    EXPECT_EQ(out.back(), -99);
    return std::vector<int64_t>(out.begin() + 1, out.end() - 1);
}

// The whole profile, its first and last samples alone, ranges inside and
// an empty one, against the reference (a column range reads one column to
// either side of it; a wide one is summed in strips).
template <typename T>
void ExpectRangesOf(Range<T> range, const bz::GreyView& view, const std::vector<int64_t>& whole,
                    const std::string& where) {
    const int64_t n = static_cast<int64_t>(whole.size());
    const std::pair<int64_t, int64_t> ranges[] = {{0, n},         {0, 1},     {n - 1, n},
                                                  {n / 3, n / 2}, {1, n - 1}, {n / 2, n / 2}};
    for (const auto& r : ranges) {
        if (r.first < 0 || r.first > r.second) continue;
        EXPECT_EQ(Samples(range, view, r.first, r.second),
                  std::vector<int64_t>(whole.begin() + r.first, whole.begin() + r.second))
            << where << " samples " << r.first << ".." << r.second;
    }
}

void ExpectProjectionsAsReference(const bztest::GreyPicture& p, const std::string& where) {
    const bz::GreyView view{p.pixels.data(), p.width, p.height};
    // In 64 bits, and in the 32 bits that the samples of these small
    // pictures fit.
    const std::vector<int64_t> rows = bztest::ReferenceRowProfile(view);
    const std::vector<int64_t> columns = bztest::ReferenceColumnProfile(view);
    ExpectRangesOf<int64_t>(bz::RowProfileRange, view, rows, where + " rows");
    ExpectRangesOf<int64_t>(bz::ColumnProfileRange, view, columns, where + " columns");
    ASSERT_TRUE(bz::RowSamplesFit<int32_t>(view) && bz::ColumnSamplesFit<int32_t>(view));
    ExpectRangesOf<int32_t>(bz::RowProfileRange, view, rows, where + " rows, 32 bits");
    ExpectRangesOf<int32_t>(bz::ColumnProfileRange, view, columns, where + " columns, 32 bits");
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

// Samples fit 32 bits up to 8421504 pixels across their lines (255 each).
TEST(Projections, SamplesFitThirtyTwoBitsForLinesOfUpTo8421504Pixels) {
    const struct {
        int32_t width, height;
        bool rows, columns;
    } cases[] = {{8421504, 1, true, true}, {8421505, 1, false, true}, {1, 8421505, true, false},
                 {2147483647, 1, false, true}};
    for (const auto& c : cases) {
        const bz::GreyView view{nullptr, c.width, c.height};
        EXPECT_EQ(bz::RowSamplesFit<int32_t>(view), c.rows) << c.width << " x " << c.height;
        EXPECT_EQ(bz::ColumnSamplesFit<int32_t>(view), c.columns) << c.width << " x " << c.height;
        EXPECT_TRUE(bz::RowSamplesFit<int64_t>(view) && bz::ColumnSamplesFit<int64_t>(view));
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
