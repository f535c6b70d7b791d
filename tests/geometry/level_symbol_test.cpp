#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "geometry/level_symbol.h"
#include "geometry/reference_geometry.h"
#include "support/zint_render.h"

namespace {

struct Levelled {
    std::vector<uint8_t> pixels;
    bz::Borders borders{};
    bz::SineCosine turn{};
};

// Levels pixels apart from them (into a buffer of a different grey) or in
// place; Ok expected.
Levelled Level(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, bool inPlace) {
    Levelled out;
    out.pixels = inPlace ? pixels : std::vector<uint8_t>(pixels.size(), 0x5A);
    const bz::GreyView source{inPlace ? out.pixels.data() : pixels.data(), width, height};
    EXPECT_EQ(bz::LevelSymbol(source, bz::GreyImage{out.pixels.data(), width, height},
                              &out.borders, &out.turn),
              bz::Status::Ok);
    return out;
}

void ExpectSameAsReference(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    const bztest::ReferenceLevelled expected =
        bztest::ReferenceLevel(bz::GreyView{pixels.data(), width, height});
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "apart");
        const Levelled got = Level(pixels, width, height, inPlace);
        EXPECT_EQ(got.turn.sine, expected.turn.sine);
        EXPECT_EQ(got.turn.cosine, expected.turn.cosine);
        EXPECT_EQ(got.borders.left, expected.borders.left);
        EXPECT_EQ(got.borders.top, expected.borders.top);
        EXPECT_EQ(got.borders.right, expected.borders.right);
        EXPECT_EQ(got.borders.bottom, expected.borders.bottom);
        ASSERT_EQ(got.pixels.size(), expected.pixels.size());
        for (size_t i = 0; i < got.pixels.size(); ++i)
            ASSERT_EQ(got.pixels[i], expected.pixels[i]) << i % width << "," << i / width;
    }
}

// libzint symbols from -30 to +30 degrees, exactly upright among them, in
// grey levels that put some edges near the dark threshold.
TEST(LevelSymbol, SameAsStraightforwardFormOnRenderedSymbols) {
    bztest::SymbolRequest request;
    request.payload = "Levelled 0123456789 abc";
    request.dataColumns = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    int step = 0;
    for (double tilt = -30.0; tilt <= 30.0; tilt += 2.0, ++step) {
        SCOPED_TRACE(tilt);
        bztest::RenderOptions options;
        options.moduleWidth = 2 + step % 2;
        options.rowHeight = 3 * options.moduleWidth;
        options.tiltDegrees = tilt;
        options.dark = static_cast<uint8_t>(step % 3 * 60);
        options.light = static_cast<uint8_t>(255 - step % 4 * 20);
        const bztest::GreyPicture p = bztest::RenderSymbol(symbol, options);
        ExpectSameAsReference(p.pixels, p.width, p.height);
    }
}

// Seeded pictures: dark blocks with noisy, sloped top edges on a light
// ground, and plain noise; 1 x 1, single rows and columns, odd sizes, and
// thin ones: too few rows for a run (6) or just enough (7), a narrow tall
// picture turned a column at a time, a wide one whose few points vote.
TEST(LevelSymbol, SameAsStraightforwardFormOnSeededPictures) {
    struct Size {
        int32_t width, height;
    } sizes[] = {{1, 1},   {1, 12},  {12, 1},  {2, 3},   {31, 17}, {120, 80}, {203, 151},
                 {1, 900}, {900, 1}, {4, 300}, {300, 6}, {300, 7}, {9, 500},  {700, 9}};
    std::mt19937 random(11u);
    for (const Size& size : sizes) {
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height << " trial "
                                              << trial);
            std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            const double slope = (unit(random) - 0.5) * 0.9;
            const double top = unit(random) * size.height * 0.6;
            for (int32_t y = 0; y < size.height; ++y) {
                for (int32_t x = 0; x < size.width; ++x) {
                    const bool dark = trial == 5 ? random() % 2 == 0
                                                 : y >= top + slope * x && random() % 8 != 0;
                    pixels[static_cast<size_t>(y) * size.width + x] =
                        static_cast<uint8_t>(dark ? random() % 150 : 150 + random() % 106);
                }
            }
            ExpectSameAsReference(pixels, size.width, size.height);
        }
    }
}

// Without memory: the vote's two blocks (the profile, the vote's own) end
// the stage with nothing written; a turn in place without its copy leaves
// the picture unturned and goes on. Apart from the source the vote keeps
// its block in the levelled picture before the turn, and the turn needs
// no storage: only the profile is allocated.
TEST(LevelSymbol, AllocationFailures) {
    bztest::SymbolRequest request;
    request.payload = "no memory";
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.tiltDegrees = 6.0;
    const bztest::GreyPicture p = bztest::RenderSymbol(symbol, options);
    const bztest::ReferenceLevelled reference =
        bztest::ReferenceLevel(bz::GreyView{p.pixels.data(), p.width, p.height});

    struct Case {
        const char* name;
        bool inPlace;
        int successes;
        bz::Status status;
        bool turned;
    } cases[] = {
        {"profile, apart", false, 0, bz::Status::Failed, false},
        {"nothing more, apart", false, 1, bz::Status::Ok, true},
        {"profile, in place", true, 0, bz::Status::Failed, false},
        {"vote, in place", true, 1, bz::Status::Failed, false},
        {"turn's copy, in place", true, 2, bz::Status::Ok, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels = p.pixels;
        std::vector<uint8_t> levelled(p.pixels.size(), 0x5A);
        uint8_t* target = c.inPlace ? pixels.data() : levelled.data();
        const std::vector<uint8_t> before(target, target + p.pixels.size());
        bz::Borders borders{-1, -1, -1, -1};
        const long blocks = bz::testing::OutstandingBlocks();
        bz::testing::FailAllocationsAfter(c.successes);
        const bz::Status status =
            bz::LevelSymbol(bz::GreyView{pixels.data(), p.width, p.height},
                            bz::GreyImage{target, p.width, p.height}, &borders);
        bz::testing::FailAllocationsAfter(-1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(bz::testing::OutstandingBlocks(), blocks);
        const std::vector<uint8_t> after(target, target + p.pixels.size());
        if (status == bz::Status::Failed) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(borders.left, -1);
        } else {
            // (The border finders, without memory too, are not examined.)
            EXPECT_EQ(after, c.turned ? reference.pixels : p.pixels);
        }
    }
}

}  // namespace
