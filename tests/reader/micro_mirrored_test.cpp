// MicroPDF417 flipped left-right (seen from behind, through glass), as the
// upright reading may read it: lines read right to left see its rows in
// order, but the locator takes them as running up the frame; the read
// puts row 0 where the patterns say it is. Whatever reads of a flipped
// libzint symbol reads its payload, says mirrored and gives the corners
// in reading order; the same symbols as drawn do not say mirrored.
#include <gtest/gtest.h>

#include <string>

#include "bzreader.h"
#include "core/micro_facts.h"
#include "reader/reader_views.h"
#include "support/micro_symbols.h"
#include "support/zint_render.h"

namespace {

using readertest::View;

bztest::GreyPicture Flipped(const bztest::GreyPicture& picture) {
    bztest::GreyPicture out = picture;
    const std::size_t w = static_cast<std::size_t>(picture.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y)
        for (std::size_t x = 0; x < w; ++x) out.pixels[y * w + x] = picture.pixels[y * w + (w - 1 - x)];
    return out;
}

TEST(MicroMirrored, AFlippedSymbolThatReadsSaysMirroredWithCornersInReadingOrder) {
    int flippedReads = 0;
    for (int k = 0; k < bz::kMicroVersionCount; ++k) {
        const bz::MicroVersion& v = bz::kMicroVersions[k];
        SCOPED_TRACE(std::to_string(v.columns) + "x" + std::to_string(v.rows));
        std::string payload;
        bztest::ZintSymbol symbol;
        ASSERT_TRUE(bztest::MicroSymbolOfVersion(v.columns, v.rows, &payload, &symbol));
        bztest::RenderOptions options;
        options.moduleWidth = 3;
        options.rowHeight = 6;
        options.quietZone = 2;
        const bztest::GreyPicture drawn = bztest::RenderSymbol(symbol, options);
        const bzreader::ReadResult upright = bzreader::Read(View(drawn));
        ASSERT_EQ(upright.status, bzreader::Status::Ok);
        EXPECT_FALSE(upright.mirrored);
        const bzreader::ReadResult r = bzreader::Read(View(Flipped(drawn)));
        if (r.status != bzreader::Status::Ok) continue;
        ++flippedReads;
        EXPECT_EQ(std::string(r.payload.begin(), r.payload.end()), payload);
        EXPECT_EQ(r.format, bzreader::Format::MicroPdf417);
        EXPECT_TRUE(r.mirrored);
        // Row 0 on top, its left pattern (reading order) on the picture's
        // right: the corners go round the other way from the picture's.
        EXPECT_GT(r.corners[0].x, r.corners[1].x);
        EXPECT_GT(r.corners[3].x, r.corners[2].x);
        EXPECT_LT(r.corners[0].y, r.corners[3].y);
        EXPECT_LT(r.corners[1].y, r.corners[2].y);
    }
    // Six versions read so here (1 x 11, 1 x 14, 2 x 14, 3 x 26, 3 x 32,
    // 4 x 44); their corners came bottom first, and the result not
    // mirrored, before the rows were placed by their patterns.
    EXPECT_GE(flippedReads, 1);
}

}  // namespace
