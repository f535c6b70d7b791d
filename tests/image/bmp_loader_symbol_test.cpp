// BzLoadBmpfile on a symbol picture as the decoder will meet it: a libzint
// render written at 1 and 8 bits loads back pixel for pixel and decodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "support/zint_render.h"

namespace {

// A single rendered symbol serves both depths, so the two passes must give identical pixels and
// the same payload.
TEST(BmpLoaderSymbol, RenderedSymbolLoadsBackAndDecodes) {
    bztest::SymbolRequest request;
    request.payload = "BMP loader";
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, bztest::RenderOptions{});
    const std::string path = ::testing::TempDir() + "bzbmp_symbol.bmp";
    for (int bits : {1, 8}) {
        SCOPED_TRACE("bits " + std::to_string(bits));
        ASSERT_TRUE(bztest::WriteBmp(picture, bits, path));
        BzBarImage record;
        // The record is a fresh local in each pass and has to be initialised before the load,
        // because the loader releases whatever picture the record already holds.
        BzPDF417Init(&record);
        ASSERT_EQ(BzLoadBmpfile(path.c_str(), &record), BzOk);
        EXPECT_EQ(record.width, picture.width);
        EXPECT_EQ(record.height, picture.height);
        // Fatal on null, since the copy below reads through this pointer.
        ASSERT_NE(record.image, nullptr);
        const std::vector<uint8_t> loaded(record.image,
                                          record.image + picture.pixels.size());
        EXPECT_EQ(loaded, picture.pixels);
        ASSERT_EQ(BzPDF417Decode(&record), BzOk);
        // The string is built from dataLength, 10 bytes for this payload, so the comparison does
        // not rely on a terminator.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data),
                              static_cast<size_t>(record.dataLength)),
                  request.payload);
        BzPDF417MemoryFree(&record);
    }
    // Both depths use this one path, so it is removed only after the loop.
    std::remove(path.c_str());
}

}  // namespace
