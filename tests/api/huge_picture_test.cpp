// A picture of 20000 x 20000 pixels (400 MB) held by the host, with one
// symbol in the middle of white paper: the five functions decode and paint
// it, and the reader engine reads it and keeps its time budget on the same
// paper without the symbol. Where the engine stops is checked on a clock
// the test drives (tests/support/test_clock.h), never on the machine's. A program of its own, built only for the
// plain native build (CTest label "huge"): under the sanitizers and Wine
// the picture would cost minutes and gigabytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "core/memory.h"
#include "bzreader.h"
#include "reader/engine.h"
#include "support/test_canvas.h"
#include "support/test_clock.h"
#include "support/zint_render.h"

namespace {

constexpr int32_t kSide = 20000;
constexpr int32_t kSymbolAt = 9000;  // upper-left corner of the drawn symbol
const char kPayload[] = "Twenty thousand pixels square, one symbol 0123456789";

struct HugePicture {
    std::vector<uint8_t> pixels;
    bztest::GreyPicture symbol;
};

// White paper with the symbol drawn upright at (kSymbolAt, kSymbolAt); each
// test makes its own, so that no process holds two.
HugePicture MakePicture() {
    HugePicture p;
    bztest::SymbolRequest request;
    request.payload = kPayload;
    request.dataColumns = 4;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.moduleWidth = 4;
    options.rowHeight = 12;
    options.quietZone = 4;
    p.symbol = bztest::RenderSymbol(symbol, options);
    p.pixels.assign(static_cast<size_t>(kSide) * kSide, 255);
    for (int32_t y = 0; y < p.symbol.height; ++y)
        std::memcpy(&p.pixels[static_cast<size_t>(y + kSymbolAt) * kSide + kSymbolAt],
                    &p.symbol.pixels[static_cast<size_t>(y) * p.symbol.width],
                    static_cast<size_t>(p.symbol.width));
    return p;
}

// FNV-1a over every pixel: a copy of 400 MB to compare with would double
// the test's memory.
uint64_t Checksum(const std::vector<uint8_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t v : pixels) h = (h ^ v) * 1099511628211ull;
    return h;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST(HugePicture, FiveFunctionsDecodeAndPaintIt) {
    HugePicture picture = MakePicture();
    std::vector<uint8_t>& pixels = picture.pixels;
    const uint64_t checksum = Checksum(pixels);
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels.data();
    record.width = kSide;
    record.height = kSide;

    bz::testing::ResetPeakBytes();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(BzPDF417Decode(&record), BzOk);
    // Reported, not checked: the decode's heap is being cut.
    std::printf("decode of %d x %d: %.0f ms, heap peak %.1f MB beyond the host's picture\n", kSide,
                kSide, MillisecondsSince(start), static_cast<double>(bz::testing::PeakBytes()) / 1e6);
    ASSERT_TRUE(record.dataLength >= 0 && record.dataLength <= 2999) << record.dataLength;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data), record.dataLength), kPayload);
    EXPECT_EQ(record.data[record.dataLength], 0);
    EXPECT_EQ(record.image, pixels.data());
    EXPECT_EQ(record.width, kSide);
    EXPECT_EQ(record.height, kSide);
    EXPECT_EQ(Checksum(pixels), checksum) << "pixels changed";

    // Painted at 1/1000: 20 x 20 pixels, each the picture's pixel at
    // (1000 k + 500, 1000 m + 500), all of them paper.
    bztest::TestCanvas canvas(24, 24, 0x00ABCDEF);
    BzBarImage before;
    std::memcpy(&before, &record, sizeof before);
    ASSERT_EQ(BzShowBarImage(&record, canvas.dc(), 0, 0, 0.001f), BzOk);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    const std::vector<uint32_t> raster = canvas.Pixels();
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x)
            ASSERT_EQ(raster[static_cast<size_t>(y) * canvas.stride() + x],
                      x < 20 && y < 20 ? 0x00FFFFFFu : 0x00ABCDEFu)
                << x << ", " << y;
    EXPECT_EQ(Checksum(pixels), checksum) << "pixels changed";
    BzPDF417Init(&record);  // the pixels are ours, not the library's
}

TEST(HugePicture, ReaderEngineReadsItAndKeepsItsBudget) {
    HugePicture picture = MakePicture();
    std::vector<uint8_t>& pixels = picture.pixels;
    const uint64_t checksum = Checksum(pixels);
    bzreader::GreyView view;
    view.data = pixels.data();
    view.width = kSide;
    view.height = kSide;

    auto start = std::chrono::steady_clock::now();
    const bzreader::ReadResult read = bzreader::Read(view);
    std::printf("engine read of %d x %d: %.0f ms\n", kSide, kSide, MillisecondsSince(start));
    ASSERT_EQ(read.status, bzreader::Status::Ok);
    EXPECT_EQ(std::string(read.payload.begin(), read.payload.end()), kPayload);
    EXPECT_EQ(Checksum(pixels), checksum) << "pixels changed";

    // Without the symbol the whole scan of 400 million pixels takes far
    // longer than half a second; even its binary view is expected to take
    // longer than that (6 ms a megapixel): on a clock that stands still the
    // engine begins nothing and ends at once, as TimedOut.
    const bztest::GreyPicture& symbol = picture.symbol;
    for (int32_t y = 0; y < symbol.height; ++y)
        std::memset(&pixels[static_cast<size_t>(y + kSymbolAt) * kSide + kSymbolAt], 255,
                    static_cast<size_t>(symbol.width));
    const bz::GreyView blank{pixels.data(), kSide, kSide};
    {
        bztest::TestClock still(0);
        const bz::engine::Budget budget(500.0, still.clock());
        bz::engine::ReadOutcome outcome;
        EXPECT_TRUE(bz::engine::ReadSymbols(blank, bzreader::ReadOptions(), budget, &outcome).empty());
        EXPECT_TRUE(outcome.timedOut);
        EXPECT_TRUE(outcome.begun.empty());
    }
    // A budget of 3 s affords the binary view (2.4 s expected); on a clock
    // that moves a millisecond a look, the coarse scan's lines (7071 in
    // each of 4 directions) use up the rest, and neither the decoder's
    // stages nor a later scan begin.
    {
        bztest::TestClock stepping(0, 1'000'000);
        const bz::engine::Budget budget(3000.0, stepping.clock());
        stepping.Watch(3'000'000'000);
        bz::engine::ReadOutcome outcome;
        EXPECT_TRUE(bz::engine::ReadSymbols(blank, bzreader::ReadOptions(), budget, &outcome).empty());
        EXPECT_TRUE(outcome.timedOut);
        ASSERT_EQ(outcome.begun.size(), 2u);
        EXPECT_EQ(outcome.begun[0].stage, bz::engine::Stage::BinaryView);
        EXPECT_EQ(outcome.begun[1].stage, bz::engine::Stage::CoarseScan);
        EXPECT_LE(stepping.readsPast(), 12);
    }
    EXPECT_EQ(bzreader::Read(view, bzreader::ReadOptions()).status, bzreader::Status::NotFound)
        << "without a budget the blank picture is scanned to the end";
}

// The same symbol with every data column wiped to paper: the scans match
// its guard patterns and fit its outline, but nothing there can be read.
// The scans stop at the budget; the decoder's stages and the look at twice
// the size cannot be stopped once begun, and are begun only where the
// budget's rest affords what they cost on 400 million pixels. On a clock
// that moves 0.05 ms a look, an 8 s budget: the coarse scan's 4 and 8
// directions (28284 and 56568 lines) take about 4.2 s of it, the decoder's
// stages (1.6 s expected) begin, the full scan runs out of time, the look
// at twice the size (11.2 s expected, and too large a picture for it) does
// not begin, and the read ends as TimedOut at the first looks past the end.
TEST(HugePicture, ReaderEngineKeepsItsBudgetWhereItSeesGuardPatternsItCannotRead) {
    HugePicture picture = MakePicture();
    std::vector<uint8_t>& pixels = picture.pixels;
    const bztest::GreyPicture& symbol = picture.symbol;
    // Quiet zone 4, start pattern and left row indicator 34 modules, 4
    // data columns of 17, 4 pixels a module.
    const int32_t dataFrom = (4 + 34) * 4, dataTo = (4 + 34 + 4 * 17) * 4;
    for (int32_t y = 0; y < symbol.height; ++y)
        std::memset(&pixels[static_cast<size_t>(y + kSymbolAt) * kSide + kSymbolAt + dataFrom], 255,
                    static_cast<size_t>(dataTo - dataFrom));
    const bz::GreyView view{pixels.data(), kSide, kSide};
    constexpr double kBudgetMs = 8000.0;
    bztest::TestClock stepping(0, 50'000);
    const bz::engine::Budget budget(kBudgetMs, stepping.clock());
    stepping.Watch(static_cast<int64_t>(kBudgetMs * 1e6));
    bz::engine::ReadOutcome outcome;
    EXPECT_TRUE(bz::engine::ReadSymbols(view, bzreader::ReadOptions(), budget, &outcome).empty());
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_LE(stepping.readsPast(), 12);
    bool decoder = false;
    for (const bz::engine::StageStart& start : outcome.begun) {
        EXPECT_LT(start.elapsedMs, kBudgetMs) << static_cast<int>(start.stage);
        EXPECT_LE(start.elapsedMs + start.costMs, kBudgetMs) << static_cast<int>(start.stage);
        EXPECT_NE(start.stage, bz::engine::Stage::TwiceSize);
        decoder = decoder || start.stage == bz::engine::Stage::Decoder;
    }
    EXPECT_TRUE(decoder) << "the decoder's stages fit into the rest";
    ASSERT_FALSE(outcome.begun.empty());
    EXPECT_EQ(outcome.begun.front().stage, bz::engine::Stage::BinaryView);
    EXPECT_EQ(outcome.begun.back().stage, bz::engine::Stage::FullScan);
    for (const bz::engine::StageStart& start : outcome.begun)
        std::printf("stage %d began at %.1f ms of the test's clock\n", static_cast<int>(start.stage),
                    start.elapsedMs);
}

}  // namespace
