// Thin pictures through the decoder: libzint symbols in long strips decode
// as they do alone, and a decode of any shape holds at most half the
// picture beyond its copy (and 16 MB), however long and thin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "core/memory.h"
#include "support/zint_render.h"

namespace {

enum class Content { Paper, Noise, Bars, Black };

// The picture's bytes: white paper, noise of every grey, bars 3 pixels wide
// 8 apart across the long side (dark runs on every line of it), or black.
std::vector<uint8_t> Fill(int32_t width, int32_t height, Content content) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
    uint32_t state = 99;
    const bool tall = height >= width;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t& p = pixels[static_cast<size_t>(y) * width + x];
            if (content == Content::Noise) {
                state = state * 1664525u + 1013904223u;
                p = static_cast<uint8_t>(state >> 24);
            } else if (content == Content::Bars) {
                p = (tall ? y : x) % 8 < 3 ? 20 : 255;
            } else if (content == Content::Black) {
                p = 0;
            }
        }
    }
    return pixels;
}

bool SameRecord(const BzBarImage& a, const BzBarImage& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// No symbol in any of these: 0, with the record and the pixels as they
// were, and at most 1.5 x the picture + 16 MB held at once (the copy
// included); a picture one pixel wide or high, whose levelled form is all
// paper (no position interpolates), holds its copy and hardly anything
// more (no array along its long side).
TEST(ThinPicture, DecodeHoldsAtMostHalfThePictureBeyondItsCopy) {
    const struct {
        int32_t width, height;
    } shapes[] = {{1, 4000000}, {4000000, 1}, {2, 2000000}, {3, 1500000}, {7, 1000000},
                  {8, 1000000}, {64, 100000}, {2000000, 2}, {1500000, 3}, {1000000, 7},
                  {1000000, 8}, {700000, 12}, {100000, 64}};
    for (const auto& shape : shapes) {
        for (const Content content :
             {Content::Paper, Content::Noise, Content::Bars, Content::Black}) {
            SCOPED_TRACE(::testing::Message() << shape.width << " x " << shape.height << " content "
                                              << static_cast<int>(content));
            std::vector<uint8_t> pixels = Fill(shape.width, shape.height, content);
            const std::vector<uint8_t> original = pixels;
            BzBarImage record;
            BzPDF417Init(&record);
            record.image = pixels.data();
            record.width = shape.width;
            record.height = shape.height;
            record.dataLength = 41;
            const BzBarImage before = record;
            bz::testing::ResetPeakBytes();
            const std::size_t held = bz::testing::PeakBytes();
            EXPECT_EQ(BzPDF417Decode(&record), BzNotDecoded);
            const double picture = static_cast<double>(pixels.size());
            const double peak = static_cast<double>(bz::testing::PeakBytes() - held);
            EXPECT_LE(peak, 1.5 * picture + 16e6);
            if (std::min(shape.width, shape.height) == 1) {
                EXPECT_LE(peak, 1.05 * picture + 1e6);
            }
            EXPECT_TRUE(SameRecord(record, before));
            EXPECT_TRUE(pixels == original) << "pixels changed";
        }
    }
}

// A libzint symbol in the middle of a long strip of paper, upright and
// tilted, decodes to its payload: the strip's length changes nothing. (The
// picture is levelled by a turn about its centre, which would carry a
// symbol far from the centre of a strip out of it; and a top edge that
// descends to the right far from the picture's left side casts no vote,
// its distances being negative there, so the tilt rises to the right.)
TEST(ThinPicture, SymbolInALongStripDecodes) {
    bztest::SymbolRequest request;
    request.payload = "In a long strip 0123456789";
    request.dataColumns = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    for (const double tilt : {0.0, -4.0}) {
        bztest::RenderOptions options;
        options.moduleWidth = 2;
        options.rowHeight = 6;
        options.quietZone = 4;
        options.tiltDegrees = tilt;
        const bztest::GreyPicture s = bztest::RenderSymbol(symbol, options);
        const struct {
            int32_t width, height, x0, y0;
        } strips[] = {{s.width, 200000, 0, 100000 - s.height / 2},
                      {300000, s.height, 150000 - s.width / 2, 0},
                      {s.width + 3, 150000, 2, 75000 - s.height / 2}};
        for (const auto& strip : strips) {
            SCOPED_TRACE(::testing::Message() << strip.width << " x " << strip.height << " tilt "
                                              << tilt);
            std::vector<uint8_t> pixels(static_cast<size_t>(strip.width) * strip.height, 255);
            for (int32_t y = 0; y < s.height; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y + strip.y0) * strip.width + strip.x0],
                            &s.pixels[static_cast<size_t>(y) * s.width],
                            static_cast<size_t>(s.width));
            BzBarImage record;
            BzPDF417Init(&record);
            record.image = pixels.data();
            record.width = strip.width;
            record.height = strip.height;
            ASSERT_EQ(BzPDF417Decode(&record), BzOk);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data), record.dataLength),
                      request.payload);
        }
    }
}

}  // namespace
