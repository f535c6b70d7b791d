// The engine's public API: argument checks, what each path reports, the C
// API's ownership, and symbols that only the engine reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bzreader.h"
#include "reader/reader_views.h"
#include "support/micro_symbols.h"
#include "support/scene_render.h"
#include "support/tight_render.h"
#include "support/zint_render.h"

namespace {

// A libzint symbol of at least rows rows (libzint may add rows to fit the
// payload; *actualRows tells how many it drew).
bztest::GreyPicture Render(const std::string& payload, int rows, double tilt, int columns = 3,
                           int* actualRows = nullptr) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = columns;
    request.rows = rows;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    if (actualRows != nullptr) *actualRows = symbol.rows;
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 9;
    options.quietZone = 4;
    options.tiltDegrees = tilt;
    return bztest::RenderSymbol(symbol, options);
}

using readertest::Bytes;
using readertest::View;

TEST(ReadApi, RefusesPicturesItCannotRead) {
    std::vector<uint8_t> pixels(16, 255);
    struct Case {
        const uint8_t* data;
        int32_t width, height, stride;
    };
    for (const Case& c : {Case{nullptr, 4, 4, 0}, Case{pixels.data(), 0, 4, 0},
                          Case{pixels.data(), 4, -1, 0}, Case{pixels.data(), 4, 4, 3}}) {
        bzreader::GreyView view;
        view.data = c.data;
        view.width = c.width;
        view.height = c.height;
        view.stride = c.stride;
        EXPECT_EQ(bzreader::Read(view).status, bzreader::Status::InvalidArgument);
        EXPECT_TRUE(bzreader::ReadAll(view).empty());
    }
    bzreader::GreyView blank;
    blank.data = pixels.data();
    blank.width = 4;
    blank.height = 4;
    EXPECT_EQ(bzreader::Read(blank).status, bzreader::Status::NotFound);
}

// An upright symbol: the same bytes, with its layout and corners around the
// symbol. The engine's coarse scan comes first and reads it before the
// decoder's stages are tried.
TEST(ReadApi, UprightSymbolIsReadByTheCoarseScan) {
    int rows = 0;
    const bztest::GreyPicture picture = Render("upright, read by the decoder", 6, 0.0, 3, &rows);
    const bzreader::ReadResult r = bzreader::Read(View(picture));
    ASSERT_EQ(r.status, bzreader::Status::Ok);
    EXPECT_EQ(Bytes(r), "upright, read by the decoder");
    EXPECT_EQ(r.path, bzreader::ReadPath::Engine);
    EXPECT_EQ(r.rows, rows);
    EXPECT_EQ(r.dataColumns, 3);
    EXPECT_GE(r.ecLevel, 0);
    // The symbol starts 4 modules of 3 pixels in; the outline is within a
    // module or two of the drawn one.
    EXPECT_NEAR(r.corners[0].x, 12.0, 6.0);
    EXPECT_NEAR(r.corners[0].y, 12.0, 6.0);
}

// What the decoder's algorithm cannot read: 3 rows, a quarter and half
// turn, light on dark.
TEST(ReadApi, EngineReadsWhatTheDecoderCannot) {
    struct Case {
        const char* name;
        int rows;
        int columns;
        double tilt;
        bool invert;
    };
    for (const Case& c :
         {Case{"3 rows", 3, 6, 0.0, false}, Case{"quarter turn", 8, 3, 90.0, false},
          Case{"upside down", 8, 3, 180.0, false}, Case{"turned 143", 6, 3, 143.0, false},
          Case{"light on dark", 6, 3, 0.0, true}}) {
        SCOPED_TRACE(c.name);
        int rows = 0;
        bztest::GreyPicture picture =
            Render(std::string("engine: ") + c.name, c.rows, c.tilt, c.columns, &rows);
        if (c.invert)
            for (uint8_t& v : picture.pixels) v = static_cast<uint8_t>(255 - v);
        const bzreader::ReadResult r = bzreader::Read(View(picture));
        ASSERT_EQ(r.status, bzreader::Status::Ok);
        EXPECT_EQ(Bytes(r), std::string("engine: ") + c.name);
        EXPECT_EQ(r.rows, rows);
        if (c.rows == 3) {
            EXPECT_EQ(rows, 3);
        }
    }
}

// Modules of 1.2 to 1.3 pixels: seeded scenes of the read-rate program's
// finest category (libzint symbols on photo-like paper; scene 15 of that
// seed, 1.21 px, is one the engine still misses). The one-pixel scan
// lines see such modules as grey, the picture at twice the size reads
// them, and the corners come back in the given picture's pixels (within a
// tenth of the diagonal: a symbol read at twice the size and not scaled
// back would be off by the whole diagonal).
TEST(ReadApi, ModulesUnderOnePointThreePixelsAreRead) {
    for (const int index : {1, 6, 16, 23, 30}) {
        const bztest::Scene scene = bztest::MakeScene(
            bztest::SceneCategory::TinyModules, bztest::SceneSeed(1, bztest::SceneCategory::TinyModules, index));
        ASSERT_EQ(scene.symbols.size(), 1u);
        const bztest::TrueSymbol& truth = scene.symbols[0];
        SCOPED_TRACE("scene " + std::to_string(index) + ", modules of " + std::to_string(truth.moduleWidth) +
                     " px");
        EXPECT_LT(truth.moduleWidth, 1.3);
        bzreader::GreyView view;
        view.data = scene.picture.pixels.data();
        view.width = scene.picture.width;
        view.height = scene.picture.height;
        const bzreader::ReadResult r = bzreader::Read(view);
        ASSERT_EQ(r.status, bzreader::Status::Ok);
        EXPECT_EQ(Bytes(r), truth.payload);
        const bztest::ScenePoint* t = truth.corners.corners;
        const double diagonal = std::hypot(t[2].x - t[0].x, t[2].y - t[0].y);
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::hypot(r.corners[c].x - t[c].x, r.corners[c].y - t[c].y), 0.1 * diagonal)
                << "corner " << c;
    }
}

TEST(ReadApi, CApiOwnsAndReleasesThePayload) {
    int rows = 0;
    const bztest::GreyPicture picture = Render("through the C API", 5, 0.0, 3, &rows);
    BzrResult result;
    ASSERT_EQ(BzrRead(picture.pixels.data(), picture.width, picture.height, 0, 1, 0.0, &result),
              BzrOk);
    ASSERT_NE(result.payload, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result.payload), result.payloadLength),
              "through the C API");
    EXPECT_EQ(result.payload[result.payloadLength], 0);
    EXPECT_EQ(result.rows, rows);
    BzrFreeResult(&result);
    EXPECT_EQ(result.payload, nullptr);
    EXPECT_EQ(result.payloadLength, 0u);

    std::vector<uint8_t> blank(100 * 100, 255);
    EXPECT_EQ(BzrRead(blank.data(), 100, 100, 100, 0, 0.0, &result), BzrNotFound);
    EXPECT_EQ(result.payload, nullptr);
    EXPECT_EQ(BzrRead(nullptr, 100, 100, 0, 0, 0.0, &result), BzrInvalidArgument);
    EXPECT_EQ(BzrRead(blank.data(), 100, 100, 0, 0, 0.0, nullptr), BzrInvalidArgument);
    BzrFreeResult(nullptr);  // harmless
}

// Two symbols side by side, one turned: ReadAll finds both, Read the first.
TEST(ReadApi, ReadAllFindsEverySymbol) {
    const bztest::GreyPicture left = Render("left symbol", 6, 0.0);
    const bztest::GreyPicture right = Render("right symbol", 6, 90.0);
    bztest::GreyPicture both;
    both.width = left.width + right.width + 20;
    both.height = std::max(left.height, right.height) + 10;
    both.pixels.assign(static_cast<size_t>(both.width) * both.height, 255);
    auto paste = [&](const bztest::GreyPicture& p, int x0) {
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&both.pixels[static_cast<size_t>(y + 5) * both.width + x0],
                        &p.pixels[static_cast<size_t>(y) * p.width], static_cast<size_t>(p.width));
    };
    paste(left, 0);
    paste(right, left.width + 20);
    const std::vector<bzreader::ReadResult> all = bzreader::ReadAll(View(both));
    std::vector<std::string> payloads;
    for (const bzreader::ReadResult& r : all) payloads.push_back(Bytes(r));
    std::sort(payloads.begin(), payloads.end());
    EXPECT_EQ(payloads, (std::vector<std::string>{"left symbol", "right symbol"}));
}

// Calls on different pictures at once: each thread reads its own symbol,
// turned its own way, several times over.
// A symbol of fine modules (1.5 to 2 px, seeded scenes) beside one of 3 px
// modules: the coarse scan reads the large one at once and only sees the
// fine one, whose guard pattern matches lie off every symbol read, so the
// later stages still look for it.
TEST(ReadApi, ReadAllFindsAFineSymbolBesideALargeOne) {
    const bztest::GreyPicture large = Render("the large one", 6, 0.0);
    // Scenes the coarse scan alone does not read. Scenes 4 and 23 of this
    // seed are still missed beside a large symbol: no scan fits an edge to
    // their patterns, and the look at twice the size is left for pictures
    // with nothing read.
    for (const int index : {2, 9, 36}) {
        const bztest::Scene fine = bztest::MakeScene(
            bztest::SceneCategory::SmallModules, bztest::SceneSeed(1, bztest::SceneCategory::SmallModules, index));
        ASSERT_EQ(fine.symbols.size(), 1u);
        SCOPED_TRACE("scene " + std::to_string(index));
        bztest::GreyPicture both;
        both.width = large.width + fine.picture.width;
        both.height = std::max(large.height, fine.picture.height);
        both.pixels.assign(static_cast<size_t>(both.width) * both.height, 255);
        for (int y = 0; y < large.height; ++y)
            std::memcpy(&both.pixels[static_cast<size_t>(y) * both.width],
                        &large.pixels[static_cast<size_t>(y) * large.width], static_cast<size_t>(large.width));
        for (int y = 0; y < fine.picture.height; ++y)
            std::memcpy(&both.pixels[static_cast<size_t>(y) * both.width + large.width],
                        &fine.picture.pixels[static_cast<size_t>(y) * fine.picture.width],
                        static_cast<size_t>(fine.picture.width));
        std::vector<std::string> payloads;
        for (const bzreader::ReadResult& r : bzreader::ReadAll(View(both))) payloads.push_back(Bytes(r));
        std::vector<std::string> expected = {"the large one", fine.symbols[0].payload};
        std::sort(payloads.begin(), payloads.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(payloads, expected);
    }
}

TEST(ReadApi, ReadsOnSeveralThreadsAtOnce) {
    std::vector<bztest::GreyPicture> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(Render("thread " + std::to_string(i), 5, 40.0 * i));
    std::vector<int> correct(pictures.size(), 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < pictures.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) {
                const bzreader::ReadResult r = bzreader::Read(View(pictures[i]));
                if (r.status == bzreader::Status::Ok && Bytes(r) == "thread " + std::to_string(i))
                    ++correct[i];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(correct, std::vector<int>(pictures.size(), 3));
}

// A symbol cropped to its bars (no quiet zone), as tools that turn a
// boarding pass's symbol by a quarter turn write it: read at every quarter
// turn, its guard patterns touching the picture's edges at either end of
// the scan lines.
TEST(ReadApi, SymbolsCroppedToTheirBarsAreReadAtEveryQuarterTurn) {
    const std::string payload = "M1DOE/JOHN            EABC123 LHRJFKBA 0001 123Y012A0001 100";
    for (const int columns : {2, 5, 8}) {
        for (const int moduleWidth : {2, 3}) {
            bztest::SymbolRequest request;
            request.payload = payload;
            request.dataColumns = columns;
            bztest::ZintSymbol symbol;
            std::string error;
            ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
            bztest::GreyPicture picture = bztest::RenderWithoutQuietZone(symbol, moduleWidth);
            for (int turn = 0; turn < 4; ++turn) {
                const bzreader::ReadResult r = bzreader::Read(View(picture));
                EXPECT_EQ(r.status, bzreader::Status::Ok)
                    << columns << " columns, " << moduleWidth << " px, " << 90 * turn << " degrees";
                if (r.status == bzreader::Status::Ok) {
                    EXPECT_EQ(Bytes(r), payload);
                }
                // A quarter turn clockwise: row y becomes column height - 1 - y.
                picture = bztest::QuarterTurned(picture, 1);
            }
        }
    }
}

// Rows with padding are read as the packed rows they hold, whatever the
// padding holds (here bars' ink): the same bytes at the same corners.
TEST(ReadApi, PaddedRowsReadLikePackedOnes) {
    const bztest::GreyPicture picture = Render("rows with padding", 5, 12.0);
    for (const int32_t padding : {1, 13, 64}) {
        const int32_t stride = picture.width + padding;
        std::vector<uint8_t> padded(static_cast<size_t>(stride) * picture.height, 0);
        for (int32_t y = 0; y < picture.height; ++y)
            std::memcpy(&padded[static_cast<size_t>(y) * stride],
                        &picture.pixels[static_cast<size_t>(y) * picture.width],
                        static_cast<size_t>(picture.width));
        bzreader::GreyView view;
        view.data = padded.data();
        view.width = picture.width;
        view.height = picture.height;
        view.stride = stride;
        const bzreader::ReadResult fromPadded = bzreader::Read(view);
        const bzreader::ReadResult fromPacked = bzreader::Read(View(picture));
        ASSERT_EQ(fromPadded.status, bzreader::Status::Ok) << padding;
        EXPECT_EQ(Bytes(fromPadded), "rows with padding") << padding;
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(fromPadded.corners[i].x, fromPacked.corners[i].x) << padding;
            EXPECT_DOUBLE_EQ(fromPadded.corners[i].y, fromPacked.corners[i].y) << padding;
        }
    }
}

}  // namespace
