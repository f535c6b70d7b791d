// One symbol read into a result: the five functions' stages on the host's
// rows with padding read what they read on packed rows, both polarities.
#include "reader/symbol_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

bztest::GreyPicture Upright(const std::string& payload, bool lightOnDark) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = 4;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.tiltDegrees = 4.0;
    if (lightOnDark) {
        options.dark = 255;
        options.light = 0;
    }
    return bztest::RenderSymbol(symbol, options);
}

TEST(ReadWithDecoder, RowsWithPaddingReadAsPackedRows) {
    for (const bool lightOnDark : {false, true}) {
        const bztest::GreyPicture picture = Upright("padded rows, the decoder's way", lightOnDark);
        const bz::GreyView packed{picture.pixels.data(), picture.width, picture.height};
        bzreader::ReadResult fromPacked;
        ASSERT_TRUE(bz::engine::ReadWithDecoder(packed, lightOnDark, &fromPacked)) << lightOnDark;
        EXPECT_EQ(std::string(fromPacked.payload.begin(), fromPacked.payload.end()),
                  "padded rows, the decoder's way");
        for (const int32_t padding : {1, 7, 64}) {
            SCOPED_TRACE(padding);
            const int32_t stride = picture.width + padding;
            // The padding holds ink, which a reader that ignored the stride
            // would take for bars.
            std::vector<uint8_t> rows(static_cast<size_t>(stride) * picture.height, lightOnDark ? 255 : 0);
            for (int32_t y = 0; y < picture.height; ++y)
                std::copy(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
                          picture.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * picture.width,
                          rows.begin() + static_cast<std::ptrdiff_t>(y) * stride);
            const bz::GreyView padded{rows.data(), picture.width, picture.height, stride};
            bzreader::ReadResult fromPadded;
            ASSERT_TRUE(bz::engine::ReadWithDecoder(padded, lightOnDark, &fromPadded));
            EXPECT_EQ(fromPadded.payload, fromPacked.payload);
            EXPECT_EQ(fromPadded.rows, fromPacked.rows);
            EXPECT_EQ(fromPadded.erasures, fromPacked.erasures);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(fromPadded.corners[i].x, fromPacked.corners[i].x);
                EXPECT_EQ(fromPadded.corners[i].y, fromPacked.corners[i].y);
            }
        }
    }
}

}  // namespace
