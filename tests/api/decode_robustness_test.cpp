// Pictures that hold no whole symbol, or one pressed against the picture's
// edges: every decode must end with a result (under the sanitizers: without
// touching memory outside its buffers), and a success must be the truth.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "support/zint_render.h"

namespace {

// The record only borrows the vector's storage, so the vector must hold width x height bytes and
// outlive the call, and nothing is freed here. The payload is written on BzOk alone; on any other
// result it keeps what the caller put in it.
int Decode(std::vector<uint8_t>& pixels, int32_t width, int32_t height, std::string* payload) {
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels.data();
    record.width = width;
    record.height = height;
    const int result = BzPDF417Decode(&record);
    if (result == BzOk) payload->assign(reinterpret_cast<char*>(record.data), record.dataLength);
    return result;
}

TEST(DecodeRobustness, DegeneratePicturesEndWithoutASymbol) {
    const struct {
        int32_t width, height;
    } sizes[] = {{1, 1}, {1, 60}, {60, 1}, {2, 2}, {7, 7}, {10, 11}, {17, 900}, {900, 17}};
    // A fixed seed gives the same noise on each run, so a failing picture can be reproduced.
    std::mt19937 random(29);
    for (const auto& size : sizes) {
        const size_t n = static_cast<size_t>(size.width) * size.height;
        std::vector<std::vector<uint8_t>> contents = {
            std::vector<uint8_t>(n, 0), std::vector<uint8_t>(n, 255), std::vector<uint8_t>(n)};
        for (uint8_t& p : contents[2]) p = static_cast<uint8_t>(random() & 0xFF);
        std::vector<uint8_t> stripes(n);
        // Vertical stripes three pixels wide, the nearest of these pictures to bars: at width 7,
        // columns 0 to 2 are black, 3 to 5 white and 6 black. At widths 1 and 2 the stripes are
        // plain black.
        for (size_t i = 0; i < n; ++i) stripes[i] = (i % size.width / 3) % 2 ? 255 : 0;
        contents.push_back(stripes);
        for (auto& pixels : contents) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
            std::string payload;
            // Asking for BzNotDecoded exactly also fails a decode that ends with some other error
            // code.
            EXPECT_EQ(Decode(pixels, size.width, size.height, &payload), BzNotDecoded);
        }
    }
}

TEST(DecodeRobustness, CroppedAndEdgeTouchingSymbolsNeverDecodeWrongly) {
    const std::string text = "Cropped symbols must never read as something else 0123456789";
    bztest::SymbolRequest request;
    request.payload = text;
    request.dataColumns = 5;
    request.ecLevel = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    std::mt19937 random(417417);
    int decoded = 0;
    for (int trial = 0; trial < 60; ++trial) {
        bztest::RenderOptions options;
        options.moduleWidth = 2 + static_cast<int>(random() % 4);
        options.rowHeight = 3 * options.moduleWidth;
        options.quietZone = static_cast<int>(random() % 3);  // 0: the symbol touches the edges
        // The cast to int comes before the subtraction because the generator's values are unsigned
        // and would wrap below zero. The range is -10 to +10 degrees in half-degree steps.
        options.tiltDegrees = (static_cast<int>(random() % 41) - 20) * 0.5;
        const bztest::GreyPicture full = bztest::RenderSymbol(symbol, options);
        // Odd trials: a random window of the picture, from a sliver to all
        // of it. Even trials: the whole picture, with little or no margin.
        const bool crop = trial % 2 == 1;
        // The corner lies in the left half, so at least half the width remains to its right.
        const int32_t x0 = crop ? static_cast<int32_t>(random() % (full.width / 2)) : 0;
        const int32_t y0 = crop ? static_cast<int32_t>(random() % (full.height / 2)) : 0;
        // At a full width of 400 and x0 = 150, w runs from 1 to 250, so the window can reach the
        // right edge but never pass it.
        const int32_t w = crop ? 1 + static_cast<int32_t>(random() % (full.width - x0)) : full.width;
        const int32_t h = crop ? 1 + static_cast<int32_t>(random() % (full.height - y0)) : full.height;
        std::vector<uint8_t> pixels;
        // Rows are packed without padding, since Decode passes no stride and the width alone tells
        // where the next row begins.
        for (int32_t y = y0; y < y0 + h; ++y)
            pixels.insert(pixels.end(), full.pixels.begin() + y * full.width + x0,
                          full.pixels.begin() + y * full.width + x0 + w);
        std::string payload;
        const int result = Decode(pixels, w, h, &payload);
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(result == BzOk || result == BzNotDecoded) << result;
        // A crop that is not decoded is accepted; only a decode that reports success is held to
        // the text.
        if (result == BzOk) {
            EXPECT_EQ(payload, text);
            ++decoded;
        }
    }
    // The count is printed for information and no minimum is set for it.
    std::printf("cropped symbols: %d of 60 decoded\n", decoded);
}

}  // namespace
