// The histogram binarizer: one grey level for the whole picture, the
// lowest that best splits its greys in two; every module of an evenly lit
// libzint symbol comes out right at several grey levels, the light-on-dark
// view is the exact inverse, and a picture with too little contrast has no
// bars.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/binarize.h"
#include "reader/histogram_binarize.h"
#include "support/zint_render.h"

namespace {

using bz::GreyView;
using bz::engine::BinaryImage;
using bz::engine::BlockThresholds;
using bz::engine::ComputeHistogramThreshold;

GreyView View(const bztest::GreyPicture& p) { return GreyView{p.pixels.data(), p.width, p.height}; }

BinaryImage Apply(const bztest::GreyPicture& p, bool lightOnDark) {
    return bz::engine::Binarize(View(p), lightOnDark, bz::engine::kHistogramBinarizer);
}

// A picture whose left `darkColumns` columns are `dark`, the rest `light`.
bztest::GreyPicture TwoGreys(int32_t width, int32_t height, int32_t darkColumns, uint8_t dark,
                             uint8_t light) {
    bztest::GreyPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            p.pixels[static_cast<std::size_t>(y) * width + x] = x < darkColumns ? dark : light;
    return p;
}

struct GreyCase {
    int moduleWidth;
    uint8_t dark, light;
};

class HistogramLevels : public ::testing::TestWithParam<GreyCase> {};

TEST_P(HistogramLevels, EveryModuleOfAnEvenlyLitSymbol) {
    const GreyCase c = GetParam();
    bztest::SymbolRequest request;
    request.payload = "Histogram threshold 0123456789";
    request.dataColumns = 3;
    request.rows = 6;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions o;
    o.moduleWidth = c.moduleWidth;
    o.rowHeight = 3 * c.moduleWidth;
    o.quietZone = 4;
    o.dark = c.dark;
    o.light = c.light;
    const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, o);
    const BinaryImage b = Apply(picture, false);
    const int quiet = o.quietZone * o.moduleWidth;
    int wrong = 0;
    for (int r = 0; r < symbol.rows; ++r) {
        for (int m = 0; m < symbol.widthModules; ++m) {
            const int x = quiet + m * o.moduleWidth + o.moduleWidth / 2;
            const int y = quiet + r * o.rowHeight + o.rowHeight / 2;
            wrong += b.IsBar(x, y) != (symbol.modules[r][m] != 0);
        }
    }
    for (int x = 0; x < b.width; ++x) wrong += b.IsBar(x, quiet / 2);  // paper above
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Greys, HistogramLevels,
                         ::testing::Values(GreyCase{3, 0, 255}, GreyCase{2, 0, 255}, GreyCase{3, 90, 170},
                                           GreyCase{4, 180, 230}));

// Two greys: the threshold is the darker one (the lowest level of the best
// split), as uniform thresholds of the picture's blocks; a grey at it is a
// bar, one above it is not.
TEST(HistogramBinarizer, TwoGreysSplitAtTheDarker) {
    const bztest::GreyPicture p = TwoGreys(101, 37, 40, 60, 200);
    const BlockThresholds t = ComputeHistogramThreshold(View(p));
    EXPECT_EQ(t.blocksWide, (101 + 7) / 8);
    ASSERT_EQ(t.twice.size(), static_cast<std::size_t>((101 + 7) / 8) * ((37 + 7) / 8));
    for (const int16_t twice : t.twice) EXPECT_EQ(twice, 2 * 60 + 1);
    const BinaryImage b = Apply(p, false);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) ASSERT_EQ(b.IsBar(x, y), x < 40) << x << ", " << y;
}

// The light-on-dark view swaps every pixel, the threshold lying between
// two greys.
TEST(HistogramBinarizer, LightOnDarkIsTheExactInverse) {
    bztest::GreyPicture p;
    p.width = 64;
    p.height = 48;
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint8_t>((i * 37) % 256);
    const BinaryImage dark = Apply(p, false), light = Apply(p, true);
    ASSERT_EQ(dark.bar.size(), light.bar.size());
    int bars = 0;
    for (std::size_t i = 0; i < dark.bar.size(); ++i) {
        EXPECT_NE(dark.bar[i], light.bar[i]) << i;
        bars += dark.bar[i];
    }
    EXPECT_GT(bars, 0);
    EXPECT_LT(bars, static_cast<int>(dark.bar.size()));
}

// Class means less than kMinThresholdContrast apart give no thresholds and
// no bars; that much apart, a split.
TEST(HistogramBinarizer, TooLittleContrastHasNoBars) {
    struct Case {
        uint8_t dark, light;
        bool split;
    };
    for (const Case c :
         {Case{128, 128, false}, Case{0, 0, false}, Case{100, 119, false}, Case{100, 120, true}}) {
        const bztest::GreyPicture p = TwoGreys(50, 20, 25, c.dark, c.light);
        EXPECT_EQ(ComputeHistogramThreshold(View(p)).twice.empty(), !c.split)
            << int(c.dark) << " " << int(c.light);
        for (const bool lightOnDark : {false, true}) {
            const BinaryImage b = Apply(p, lightOnDark);
            ASSERT_EQ(b.bar.size(), p.pixels.size());
            int bars = 0;
            for (const uint8_t v : b.bar) bars += v;
            EXPECT_EQ(bars, c.split ? 25 * 20 : 0)
                << int(c.dark) << " " << int(c.light) << " " << lightOnDark;
        }
    }
}

TEST(HistogramBinarizer, EmptyPicture) {
    EXPECT_TRUE(ComputeHistogramThreshold(GreyView{nullptr, 0, 0}).twice.empty());
    const BinaryImage b =
        bz::engine::Binarize(GreyView{nullptr, 0, 0}, false, bz::engine::kHistogramBinarizer);
    EXPECT_EQ(b.width, 0);
    EXPECT_TRUE(b.bar.empty());
}

}  // namespace
