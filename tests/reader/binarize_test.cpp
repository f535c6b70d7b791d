// The adaptive threshold: every module of a rendered symbol comes out right
// at several grey levels, under a light gradient and printed light on dark;
// flat areas, including the inside of a dark patch larger than the
// threshold's neighbourhood, keep their meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "reader/binarize.h"
#include "support/zint_render.h"

namespace {

using bz::GreyView;
using bz::engine::BinaryImage;
using bz::engine::Binarize;

GreyView View(const bztest::GreyPicture& p) { return GreyView{p.pixels.data(), p.width, p.height}; }

bztest::ZintSymbol Encode(const std::string& payload, int rows) {
    bztest::ZintSymbol symbol;
    std::string error;
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = 3;
    request.rows = rows;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    return symbol;
}

// Counts module centres (and quiet-zone samples) whose binary value is not
// the symbol's module.
int WrongModules(const bztest::ZintSymbol& symbol, const bztest::RenderOptions& o, const BinaryImage& b) {
    const int quiet = o.quietZone * o.moduleWidth;
    int wrong = 0;
    for (int r = 0; r < symbol.rows; ++r) {
        for (int c = 0; c < symbol.widthModules; ++c) {
            const int x = quiet + c * o.moduleWidth + o.moduleWidth / 2;
            const int y = quiet + r * o.rowHeight + o.rowHeight / 2;
            if (b.IsBar(x, y) != (symbol.modules[r][c] != 0)) ++wrong;
        }
    }
    for (int x = 0; x < b.width; ++x) {  // the quiet zone above and below
        if (b.IsBar(x, quiet / 2)) ++wrong;
        if (b.IsBar(x, b.height - 1 - quiet / 2)) ++wrong;
    }
    return wrong;
}

struct LevelCase {
    int moduleWidth;
    uint8_t dark, light;
    double gradientTo;  // the light level at the right-hand side, as a fraction of `light`
};

class BinarizeLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(BinarizeLevels, EveryModuleOfARenderedSymbol) {
    const LevelCase c = GetParam();
    const bztest::ZintSymbol symbol = Encode("Binary threshold 0123456789", 6);
    bztest::RenderOptions o;
    o.moduleWidth = c.moduleWidth;
    o.rowHeight = 3 * c.moduleWidth;
    o.quietZone = 4;
    o.dark = c.dark;
    o.light = c.light;
    bztest::GreyPicture picture = bztest::RenderSymbol(symbol, o);
    // Uneven light: every grey falls off linearly from left to right.
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint8_t& v = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            const double f = 1.0 + (c.gradientTo - 1.0) * x / (picture.width - 1);
            v = static_cast<uint8_t>(std::lround(v * f));
        }
    }
    EXPECT_EQ(WrongModules(symbol, o, Binarize(View(picture), false)), 0);

    // The same picture in negative is read with lightOnDark.
    for (uint8_t& v : picture.pixels) v = static_cast<uint8_t>(255 - v);
    EXPECT_EQ(WrongModules(symbol, o, Binarize(View(picture), true)), 0);
    // ... and without it every bar is a space.
    EXPECT_GT(WrongModules(symbol, o, Binarize(View(picture), false)), symbol.rows * 20);
}

INSTANTIATE_TEST_SUITE_P(Greys, BinarizeLevels,
                         ::testing::Values(LevelCase{3, 0, 255, 1.0}, LevelCase{2, 0, 255, 1.0},
                                           LevelCase{6, 0, 255, 1.0},  // 48-pixel start bar
                                           LevelCase{3, 90, 170, 1.0}, LevelCase{3, 0, 255, 140.0 / 255},
                                           LevelCase{5, 30, 255, 140.0 / 255}));

TEST(Binarize, UniformPicturesHaveNoBars) {
    for (const int grey : {0, 128, 255}) {
        bztest::GreyPicture p;
        p.width = 123;
        p.height = 77;
        p.pixels.assign(static_cast<size_t>(p.width) * p.height, static_cast<uint8_t>(grey));
        for (const bool lightOnDark : {false, true}) {
            const BinaryImage b = Binarize(View(p), lightOnDark);
            ASSERT_EQ(b.width, p.width);
            ASSERT_EQ(b.height, p.height);
            int bars = 0;
            for (uint8_t v : b.bar) bars += v;
            EXPECT_EQ(bars, 0) << "grey " << grey << " lightOnDark " << lightOnDark;
        }
    }
}

TEST(Binarize, NoisyPaperStaysPaper) {
    // Plain paper with sensor noise (its darkest and lightest pixels some
    // 80 levels apart) next to a symbol: the paper away from the symbol
    // must not turn into speckle.
    const bztest::ZintSymbol symbol = Encode("Noisy paper", 3);
    bztest::RenderOptions o;
    o.quietZone = 40;
    bztest::GreyPicture picture = bztest::RenderSymbol(symbol, o);
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 12.0);
    for (uint8_t& v : picture.pixels)
        v = static_cast<uint8_t>(std::clamp(std::lround(20 + 0.8 * v + noise(random)), 0L, 255L));
    const BinaryImage b = Binarize(View(picture), false);
    EXPECT_EQ(WrongModules(symbol, o, b), 0);
    int speckle = 0, paper = 0;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (y > 40 && y < b.height - 40 && x > 40 && x < b.width - 40) continue;  // near the symbol
            ++paper;
            speckle += b.IsBar(x, y);
        }
    }
    EXPECT_LT(speckle, paper / 200);
}

TEST(Binarize, InsideOfALargePatchKeepsItsColour) {
    // A 200-pixel dark square on light paper with a faint gradient: its
    // middle sees no contrast nearby and must still be a bar, the paper far
    // from it a space.
    bztest::GreyPicture p;
    p.width = 400;
    p.height = 300;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const bool ink = x >= 100 && x < 300 && y >= 50 && y < 250;
            p.pixels[static_cast<size_t>(y) * p.width + x] =
                static_cast<uint8_t>(ink ? 40 + x / 40 : 230 - x / 20);
        }
    }
    const BinaryImage b = Binarize(View(p), false);
    EXPECT_TRUE(b.IsBar(200, 150));
    EXPECT_TRUE(b.IsBar(110, 60));
    EXPECT_FALSE(b.IsBar(20, 150));
    EXPECT_FALSE(b.IsBar(380, 280));
    EXPECT_FALSE(b.IsBar(200, 10));
}

// Thresholds made for another picture's size, or none, give a view of
// spaces, never a read past the thresholds; uniform ones of the right size
// threshold every pixel alike.
TEST(ApplyThresholds, TakesOnlyThisPicturesBlocks) {
    bztest::GreyPicture p;
    p.width = 45;
    p.height = 30;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint8_t>(i % 2 == 0 ? 10 : 240);
    const bz::engine::BlockThresholds fits = bz::engine::UniformThresholds(View(p), 2 * 128);
    ASSERT_EQ(fits.blocksWide, 6);
    ASSERT_EQ(fits.twice.size(), 6u * 4u);
    const BinaryImage b = bz::engine::ApplyThresholds(View(p), fits, false);
    ASSERT_EQ(b.bar.size(), p.pixels.size());
    for (size_t i = 0; i < b.bar.size(); ++i) ASSERT_EQ(b.bar[i], i % 2 == 0 ? 1 : 0) << i;

    bz::engine::BlockThresholds narrow = fits, shorter = fits;
    const bz::engine::BlockThresholds none;
    narrow.blocksWide = 5;
    shorter.twice.pop_back();
    bztest::GreyPicture smaller = p;
    smaller.width = 40;
    smaller.pixels.resize(static_cast<size_t>(smaller.width) * smaller.height);
    const bz::engine::BlockThresholds other = bz::engine::UniformThresholds(View(smaller), 2 * 128);
    const bz::engine::BlockThresholds* const mismatched[] = {&narrow, &shorter, &none, &other};
    for (const bz::engine::BlockThresholds* t : mismatched) {
        const BinaryImage spaces = bz::engine::ApplyThresholds(View(p), *t, false);
        ASSERT_EQ(spaces.bar.size(), p.pixels.size());
        int bars = 0;
        for (uint8_t v : spaces.bar) bars += v;
        EXPECT_EQ(bars, 0);
    }
}

TEST(Binarize, EmptyPicture) {
    const BinaryImage b = Binarize(GreyView{nullptr, 0, 0}, false);
    EXPECT_EQ(b.width, 0);
    EXPECT_TRUE(b.bar.empty());
}

}  // namespace
