#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory.h"
#include "geometry/border_search.h"
#include "geometry/rotation.h"
#include "geometry/reference_border_search.h"
#include "geometry/skew_estimate.h"
#include "support/random_picture.h"
#include "support/zint_render.h"

namespace {

struct Rect {
    int32_t x0, y0, x1, y1;  // inclusive
};

struct Borders {
    int32_t left, top, right, bottom;
};

bool operator==(const Borders& a, const Borders& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& os, const Borders& b) {
    return os << "{left " << b.left << ", top " << b.top << ", right " << b.right << ", bottom "
              << b.bottom << "}";
}

Borders FindBorders(const uint8_t* image, int32_t width, int32_t height) {
    return {bz::FindLeftBorder(bz::GreyView{image, width, height}), bz::FindTopBorder(bz::GreyView{image, width, height}),
            bz::FindRightBorder(bz::GreyView{image, width, height}), bz::FindBottomBorder(bz::GreyView{image, width, height})};
}

struct BorderCase {
    const char* name;
    int32_t width, height;
    std::vector<Rect> dark;  // black rectangles on a white ground
    Borders expected;
};

std::vector<uint8_t> Paint(const BorderCase& c) {
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height, 255);
    for (const Rect& r : c.dark)
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) pixels[static_cast<size_t>(y) * c.width + x] = 0;
    return pixels;
}

class BorderSearchCases : public ::testing::TestWithParam<BorderCase> {};

TEST_P(BorderSearchCases, FindsAllFour) {
    const BorderCase& c = GetParam();
    const std::vector<uint8_t> pixels = Paint(c);
    EXPECT_EQ(FindBorders(pixels.data(), c.width, c.height), c.expected) << c.name;
}

const Rect kSymbol{20, 15, 59, 44};

INSTANTIATE_TEST_SUITE_P(
    BorderSearch, BorderSearchCases,
    ::testing::Values(
        BorderCase{"no dark pixels", 40, 30, {}, {0, 0, 0, 0}},
        BorderCase{"block", 80, 60, {kSymbol}, {20, 15, 59, 44}},
        // Six-pixel bands above, below and left of the block hold no run of
        // seven; every line across them goes on to the block.
        BorderCase{"six-pixel bands outside",
                   80,
                   60,
                   {kSymbol, {20, 2, 59, 7}, {20, 52, 59, 57}, {2, 15, 7, 44}},
                   {20, 15, 59, 44}},
        // A one-pixel line right of the block moves only its own rows.
        BorderCase{"speck line right of block",
                   80,
                   60,
                   {kSymbol, {70, 20, 70, 29}},
                   {20, 15, 59, 44}},
        // A single dark pixel is a hit for the right border alone.
        BorderCase{"one-pixel vertical line", 40, 30, {{30, 5, 30, 24}}, {0, 5, 30, 24}},
        BorderCase{"touching left edge", 40, 30, {{0, 10, 29, 19}}, {0, 10, 29, 19}},
        BorderCase{"touching right edge", 40, 30, {{10, 10, 39, 19}}, {10, 10, 39, 19}},
        BorderCase{"touching top and bottom", 40, 30, {{10, 0, 29, 29}}, {10, 0, 29, 29}},
        // Column 0 is never examined for the right border: 20 rows whose
        // only dark pixel is there lose to 3 rows with a pixel at 5.
        BorderCase{"right border skips column 0",
                   40,
                   30,
                   {{0, 0, 0, 19}, {5, 20, 5, 22}},
                   {0, 0, 5, 19}},
        // Ten rows each at 10 and 11 for the left, at 30 and 31 for the
        // right: the smaller coordinate wins.
        BorderCase{"left and right ties",
                   40,
                   20,
                   {{10, 0, 30, 9}, {11, 10, 31, 19}},
                   {10, 0, 30, 19}},
        // Ten columns each at 5 and 6 for the top, at 200 and 201 for the
        // bottom.
        BorderCase{"top and bottom ties",
                   20,
                   260,
                   {{0, 5, 9, 200}, {10, 6, 19, 201}},
                   {0, 5, 19, 200}},
        BorderCase{"seven rows at the top", 20, 20, {{0, 0, 19, 6}}, {0, 0, 19, 6}},
        BorderCase{"six rows at the top", 20, 20, {{0, 0, 19, 5}}, {0, 0, 19, 0}},
        BorderCase{"seven rows at the bottom", 20, 20, {{0, 13, 19, 19}}, {0, 13, 19, 19}},
        BorderCase{"six rows at the bottom", 20, 20, {{0, 14, 19, 19}}, {0, 0, 19, 0}},
        BorderCase{"seven columns at the right", 20, 20, {{13, 0, 19, 19}}, {13, 0, 19, 19}},
        BorderCase{"six columns at the right", 20, 20, {{14, 0, 19, 19}}, {0, 0, 19, 19}}));

TEST(BorderSearch, ScratchFailureGivesZero) {
    const BorderCase c{"block", 80, 60, {kSymbol}, {20, 15, 59, 44}};
    const std::vector<uint8_t> pixels = Paint(c);
    const bz::GreyView view{pixels.data(), c.width, c.height};
    const long before = bz::testing::OutstandingBlocks();
    // The left and right finders count their rows' candidates; the top and
    // bottom finders also take their columns' candidates a batch at a time.
    const struct {
        const char* name;
        int32_t (*find)(bz::GreyView);
        int allocations;
    } finders[] = {{"left", bz::FindLeftBorder, 1},
                   {"top", bz::FindTopBorder, 2},
                   {"right", bz::FindRightBorder, 1},
                   {"bottom", bz::FindBottomBorder, 2}};
    int total = 0;
    for (const auto& f : finders) {
        for (int successes = 0; successes < f.allocations; ++successes) {
            bz::testing::FailAllocationsAfter(successes);
            EXPECT_EQ(f.find(view), 0) << f.name << " " << successes;
            bz::testing::FailAllocationsAfter(-1);
            EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
        }
        total += f.allocations;
    }
    bz::testing::ResetAllocationCount();
    EXPECT_EQ(FindBorders(pixels.data(), c.width, c.height), c.expected);
    EXPECT_EQ(bz::testing::AllocationCount(), total);
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
}

// A libzint symbol turned by a few degrees: RenderSymbol's positive tilt
// turns it clockwise on screen, so its top edge descends to the right and
// the estimate reads about 90 + tilt degrees. Turning back by the estimate
// minus 90 about the picture's centre levels it, and the borders fall on
// the symbol's rectangle centred in the picture.
class LevellingRenderedSymbol : public ::testing::TestWithParam<double> {};

TEST_P(LevellingRenderedSymbol, SkewThenRotateThenBorders) {
    const double tilt = GetParam();
    bztest::ZintSymbol symbol;
    std::string error;
    bztest::SymbolRequest request;
    request.payload = "Geometry check: 0123456789 ABCDEFGHIJ abcdefghij";
    request.dataColumns = 5;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 9;
    options.quietZone = 4;
    options.tiltDegrees = tilt;
    bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
    const int32_t width = picture.width, height = picture.height;

    std::vector<int32_t> profile(static_cast<size_t>(width));
    bz::TopEdgeProfile(bz::GreyView{picture.pixels.data(), width, height}, profile.data());
    double skew = 0.0;
    ASSERT_GT(bz::EstimateSkew(profile.data(), width, height, &skew), 0);
    EXPECT_NEAR(skew, 90.0 + tilt, 1.0);

    ASSERT_EQ(bz::RotateImage(bz::GreyView{picture.pixels.data(), width, height}, picture.pixels.data(),
                              (skew - 90.0) * bz::kDegreeToRadian, width * 0.5, height * 0.5),
              bz::Status::Ok);
    const Borders found = FindBorders(picture.pixels.data(), width, height);

    // The symbol, centred in the picture, in pixel columns and rows.
    const double symbolWidth = symbol.widthModules * options.moduleWidth;
    const double symbolHeight = symbol.rows * options.rowHeight;
    const double left = (width - symbolWidth) * 0.5;
    const double top = (height - symbolHeight) * 0.5;
    const double tolerance = 2.0;
    EXPECT_NEAR(found.left, left, tolerance);
    EXPECT_NEAR(found.top, top, tolerance);
    EXPECT_NEAR(found.right, left + symbolWidth - 1, tolerance);
    EXPECT_NEAR(found.bottom, top + symbolHeight - 1, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Tilts, LevellingRenderedSymbol, ::testing::Values(3.0, -4.0, 7.5, 15.0, -22.0));

// The four line profiles the finders vote over, on libzint renders upright
// and tilted (the top-edge profile is taken from tilted pictures).
TEST(BorderSearch, RendersGiveThePixelByPixelLineProfiles) {
    const bztest::TestRender renders[] = {
        {2, 2, 0.0}, {5, 3, 0.0}, {4, 3, 7.5}, {9, 4, -12.0}, {3, 5, 25.0}};
    for (const bztest::TestRender& r : renders) {
        bztest::GreyPicture p;
        std::string error;
        ASSERT_TRUE(bztest::RenderTestSymbol("Scan check 0123456789", r, &p, &error)) << error;
        const bz::GreyView view{p.pixels.data(), p.width, p.height};
        EXPECT_TRUE(bztest::LibraryLineProfiles(view) == bztest::ReferenceLineProfiles(view))
            << "tilt " << r.tilt;
    }
}

// The finders against their pixel-by-pixel form on seeded pictures of
// every kind and edge-case size, and on levelled libzint renders.
TEST(BorderSearch, SameBordersAsThePixelByPixelWalks) {
    std::vector<bztest::GreyPicture> pictures;
    uint32_t seed = 500;
    for (const bztest::PictureSize& size : bztest::EdgeCaseSizes())
        for (bztest::PictureKind kind : bztest::kPictureKinds)
            pictures.push_back(bztest::RandomPicture(seed++, kind, size.width, size.height));
    for (int px : {2, 3, 5}) {
        bztest::GreyPicture p;
        std::string error;
        ASSERT_TRUE(bztest::RenderTestSymbol("Border check", {px + 1, px}, &p, &error)) << error;
        pictures.push_back(p);
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        const bztest::GreyPicture& p = pictures[i];
        const bztest::ReferenceBorders expected =
            bztest::ReferenceFindBorders(bz::GreyView{p.pixels.data(), p.width, p.height});
        EXPECT_EQ(FindBorders(p.pixels.data(), p.width, p.height),
                  (Borders{expected.left, expected.top, expected.right, expected.bottom}))
            << "picture " << i << ", " << p.width << "x" << p.height;
    }
}

// Thin pictures, where each finder counts its candidates either in a
// counter per coordinate or as a sorted list (whichever is fewer), where
// the column walks take a narrow picture's rows as one stretch, and where
// too few rows or columns hold no run at all.
TEST(BorderSearch, ThinPicturesGiveThePixelByPixelBorders) {
    const bztest::PictureSize sizes[] = {{1, 3000}, {2, 3000}, {3, 2000}, {6, 2000},  {7, 2000},
                                         {63, 300}, {64, 300}, {3000, 1}, {3000, 6},  {3000, 7},
                                         {2000, 12}, {1, 7},   {7, 1}};
    uint32_t seed = 1700;
    for (const bztest::PictureSize& size : sizes) {
        for (bztest::PictureKind kind : bztest::kPictureKinds) {
            const bztest::GreyPicture p = bztest::RandomPicture(seed++, kind, size.width, size.height);
            const bz::GreyView view{p.pixels.data(), p.width, p.height};
            const bztest::ReferenceBorders expected = bztest::ReferenceFindBorders(view);
            EXPECT_EQ(FindBorders(p.pixels.data(), p.width, p.height),
                      (Borders{expected.left, expected.top, expected.right, expected.bottom}))
                << size.width << "x" << size.height << " seed " << seed - 1;
            int32_t left = -5, right = -5;
            bz::FindLeftAndRightBorders(view, &left, &right);
            EXPECT_EQ(left, expected.left) << size.width << "x" << size.height;
            EXPECT_EQ(right, expected.right) << size.width << "x" << size.height;
        }
    }
}

// The left and right borders from one walk over the rows against the
// pixel-by-pixel walks, on the same seeded pictures and renders.
TEST(BorderSearch, LeftAndRightTogetherAsThePixelByPixelWalks) {
    uint32_t seed = 900;
    std::vector<bztest::GreyPicture> pictures;
    for (const bztest::PictureSize& size : bztest::EdgeCaseSizes())
        for (bztest::PictureKind kind : bztest::kPictureKinds)
            pictures.push_back(bztest::RandomPicture(seed++, kind, size.width, size.height));
    for (int px : {2, 4}) {
        bztest::GreyPicture p;
        std::string error;
        ASSERT_TRUE(bztest::RenderTestSymbol("Left and right", {px + 2, px}, &p, &error)) << error;
        pictures.push_back(p);
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        const bztest::GreyPicture& p = pictures[i];
        const bz::GreyView view{p.pixels.data(), p.width, p.height};
        const bztest::ReferenceBorders expected = bztest::ReferenceFindBorders(view);
        int32_t left = -5, right = -5;
        bz::FindLeftAndRightBorders(view, &left, &right);
        EXPECT_EQ(left, expected.left) << "picture " << i;
        EXPECT_EQ(right, expected.right) << "picture " << i;
    }
}

// Without the shared profiles, or without the histogram, each border is
// what its own finder gives without scratch (0) and nothing stays held;
// with memory, two blocks serve both.
TEST(BorderSearch, LeftAndRightTogetherWithoutScratch) {
    const BorderCase c{"block", 80, 60, {kSymbol}, {20, 15, 59, 44}};
    const std::vector<uint8_t> pixels = Paint(c);
    const bz::GreyView view{pixels.data(), c.width, c.height};
    const long before = bz::testing::OutstandingBlocks();
    for (int successes : {0, 1}) {
        int32_t left = -5, right = -5;
        bz::testing::FailAllocationsAfter(successes);
        bz::FindLeftAndRightBorders(view, &left, &right);
        bz::testing::FailAllocationsAfter(-1);
        EXPECT_EQ(left, 0) << successes;
        EXPECT_EQ(right, 0) << successes;
        EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
    }
    bz::testing::ResetAllocationCount();
    int32_t left = -5, right = -5;
    bz::FindLeftAndRightBorders(view, &left, &right);
    EXPECT_EQ(left, c.expected.left);
    EXPECT_EQ(right, c.expected.right);
    EXPECT_EQ(bz::testing::AllocationCount(), 2);
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
}

}  // namespace
