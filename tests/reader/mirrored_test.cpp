// Symbols seen from behind (flipped left-right): the engine reads them as
// mirrored, with their corners in reading order, and reads the same
// symbols the right way round by its ordinary path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/reader_views.h"
#include "support/picture_flips.h"
#include "support/scene_render.h"
#include "support/zint_render.h"

namespace {

using bztest::FlippedLeftRight;
using readertest::Bytes;
using readertest::View;

bztest::GreyPicture Inverted(bztest::GreyPicture p) {
    for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(255 - v);
    return p;
}

// Seeded scenes of the mirrored category: every one read exactly, by the
// engine and marked mirrored, its corners where the scene put the
// symbol's (start pattern's edge first, row 0 on top) within two modules.
TEST(MirroredSymbols, SeededScenesAreReadWithTheirCornersInReadingOrder) {
    for (uint32_t index = 0; index < 6; ++index) {
        const uint32_t seed = bztest::SceneSeed(23, bztest::SceneCategory::Mirrored, static_cast<int>(index));
        const bztest::Scene scene = bztest::MakeScene(bztest::SceneCategory::Mirrored, seed);
        ASSERT_EQ(scene.symbols.size(), 1u) << index;
        const bztest::TrueSymbol& truth = scene.symbols[0];
        const bzreader::ReadResult r = bzreader::Read(View(scene.picture));
        ASSERT_EQ(r.status, bzreader::Status::Ok) << index;
        EXPECT_EQ(Bytes(r), truth.payload) << index;
        EXPECT_EQ(r.path, bzreader::ReadPath::Engine) << index;
        EXPECT_TRUE(r.mirrored) << index;
        EXPECT_EQ(r.rows, truth.rows) << index;
        EXPECT_EQ(r.dataColumns, truth.dataColumns) << index;
        for (int i = 0; i < 4; ++i) {
            const double error = std::hypot(r.corners[i].x - truth.corners.corners[i].x,
                                            r.corners[i].y - truth.corners.corners[i].y);
            EXPECT_LT(error, 2.0 * truth.moduleWidth) << index << " corner " << i;
        }
    }
}

// One libzint symbol, turned and on either polarity: as rendered it is read
// as it is, flipped left-right as mirrored, with the same bytes and layout
// both ways.
TEST(MirroredSymbols, FlippedRenderReadsLikeTheOriginal) {
    struct Case {
        const char* payload;
        int columns;
        double tilt;
        bool lightOnDark;
    };
    const Case cases[] = {
        {"seen from behind", 3, 0.0, false},
        {"through the glass, turned", 4, 17.0, false},
        {"upside down and mirrored 0123456789", 2, 180.0, false},
        {"light bars, mirrored", 3, -25.0, true},
    };
    for (const Case& c : cases) {
        bztest::SymbolRequest request;
        request.payload = c.payload;
        request.dataColumns = c.columns;
        request.ecLevel = 2;
        bztest::ZintSymbol symbol;
        std::string error;
        ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        bztest::RenderOptions options;
        options.moduleWidth = 3;
        options.rowHeight = 9;
        options.quietZone = 4;
        options.tiltDegrees = c.tilt;
        bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
        if (c.lightOnDark) picture = Inverted(picture);

        const bzreader::ReadResult plain = bzreader::Read(View(picture));
        ASSERT_EQ(plain.status, bzreader::Status::Ok) << c.payload;
        EXPECT_FALSE(plain.mirrored) << c.payload;

        const bztest::GreyPicture flipped = FlippedLeftRight(picture);
        const bzreader::ReadResult mirrored = bzreader::Read(View(flipped));
        ASSERT_EQ(mirrored.status, bzreader::Status::Ok) << c.payload;
        EXPECT_EQ(Bytes(mirrored), c.payload);
        EXPECT_EQ(mirrored.path, bzreader::ReadPath::Engine) << c.payload;
        EXPECT_TRUE(mirrored.mirrored) << c.payload;
        EXPECT_EQ(mirrored.rows, plain.rows) << c.payload;
        EXPECT_EQ(mirrored.dataColumns, plain.dataColumns) << c.payload;
        EXPECT_EQ(mirrored.ecLevel, plain.ecLevel) << c.payload;
        // The flip takes each corner to its mirror image across the
        // picture's vertical centre line.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(mirrored.corners[i].x, picture.width - plain.corners[i].x, 3.0) << c.payload << " " << i;
            EXPECT_NEAR(mirrored.corners[i].y, plain.corners[i].y, 3.0) << c.payload << " " << i;
        }
    }
}

// The C API names the mirrored read with a path code of its own.
TEST(MirroredSymbols, TheCApiReportsTheMirroredPath) {
    const bztest::Scene scene =
        bztest::MakeScene(bztest::SceneCategory::Mirrored,
                          bztest::SceneSeed(5, bztest::SceneCategory::Mirrored, 0));
    ASSERT_EQ(scene.symbols.size(), 1u);
    BzrResult result;
    ASSERT_EQ(BzrRead(scene.picture.pixels.data(), scene.picture.width, scene.picture.height,
                      scene.picture.width, 1, 0.0, &result),
              BzrOk);
    EXPECT_EQ(result.path, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result.payload), result.payloadLength),
              scene.symbols[0].payload);
    BzrFreeResult(&result);
}

}  // namespace
