// --show's painting: the raster size the display fills, and the painted
// pixels themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "reader_test_files.h"
#include "show_picture.h"

namespace {

// Checks the size arithmetic of painting on its own, then the painted pixels. The fixture builds a
// 5 x 3 grey record over a byte vector it keeps, and the painting tests hand that record,
// sometimes with a changed field, to PaintPicture and compare status, raster and message. The size
// tests need no picture: they compare PaintedSize with a table and with its pixel limit.
TEST(ReaderPaintedSize, ProductsTruncateAndZeroMeansOwnSize) {
    const struct {
        int32_t width, height;
        float scale;
        int32_t paintedWidth, paintedHeight;
    } cases[] = {
        {5, 3, 1.0f, 5, 3},
        {5, 3, 2.0f, 10, 6},
        {101, 10, 0.5f, 50, 5},      // 50.5 truncates
        {7, 7, 1.5f, 10, 10},        // 10.5 truncates
        {9, 30, 0.1f, 9, 30},        // 9 x 0.1 is 0: painted at its own size
        {30, 9, 0.1f, 30, 9},
        {1, 1, 0.5f, 1, 1},
    };
    for (const auto& c : cases) {
        int32_t w = -1, h = -1;
        ASSERT_TRUE(bzcli::PaintedSize(c.width, c.height, c.scale, &w, &h)) << c.width;
        EXPECT_EQ(w, c.paintedWidth) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ(h, c.paintedHeight) << c.width << "x" << c.height << " at " << c.scale;
    }
}

TEST(ReaderPaintedSize, RefusesRastersBeyondTheLimit) {
    int32_t w = 0, h = 0;
    EXPECT_TRUE(bzcli::PaintedSize(8192, 8192, 1.0f, &w, &h));     // 2^26 pixels
    EXPECT_FALSE(bzcli::PaintedSize(8192, 8193, 1.0f, &w, &h));
    // Each side becomes 100000 x 1000 = 10^8, which fits 32 bits, but the area of 10^16 does not,
    // so the limit must hold without a wrapped product.
    EXPECT_FALSE(bzcli::PaintedSize(100000, 100000, 1000.0f, &w, &h));  // beyond 32 bits
}

class ReaderPaintPicture : public ::testing::Test {
protected:
    void SetUp() override {
        BzPDF417Init(&record);
        // The levels run from 0 in steps of 17 to 238, all different and within a byte, so a pixel
        // taken from the wrong place shows up.
        for (int i = 0; i < 5 * 3; ++i) pixels.push_back(static_cast<uint8_t>(i * 17));
        // The pointer is taken after the last push_back, because growth could move the vector's
        // buffer.
        record.image = pixels.data();
        record.width = 5;
        record.height = 3;
    }
    void TearDown() override { BzPDF417Init(&record); }

    BzBarImage record;
    std::vector<uint8_t> pixels;
    bzcli::Raster raster;
    std::string detail;
};

TEST_F(ReaderPaintPicture, DoubleScaleRepeatsEveryPixelTwice) {
    ASSERT_EQ(bzcli::PaintPicture(&record, 2.0f, &raster, &detail), BzOk);
    ASSERT_EQ(raster.width, 10);
    ASSERT_EQ(raster.height, 6);
    // Raster pixel (7, 3) must come from column 3, row 1: index 8, level 136, painted as 0x888888.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(raster.pixels[y * 10 + x], readertest::GreyAsRgb(pixels[(y / 2) * 5 + x / 2]))
                << x << "," << y;
}

TEST_F(ReaderPaintPicture, TinyScalePaintsAtOwnSize) {
    ASSERT_EQ(bzcli::PaintPicture(&record, 0.1f, &raster, &detail), BzOk);
    ASSERT_EQ(raster.width, 5);
    ASSERT_EQ(raster.height, 3);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(raster.pixels[i], readertest::GreyAsRgb(pixels[i])) << i;
}

TEST_F(ReaderPaintPicture, DisplayErrorsPassThrough) {
    record.image = nullptr;
    EXPECT_EQ(bzcli::PaintPicture(&record, 1.0f, &raster, &detail), BzErrNoImage);
    record.image = pixels.data();
    record.height = 0;
    EXPECT_EQ(bzcli::PaintPicture(&record, 1.0f, &raster, &detail), BzErrImageSize);
}

TEST_F(ReaderPaintPicture, OversizedRasterIsRefusedBeforePainting) {
    record.width = 5000;  // never read: the size check comes first
    record.height = 5000;
    // 5000 x 10 gives sides of 50000 and 2.5 x 10^9 pixels, far over 2^26.
    EXPECT_EQ(bzcli::PaintPicture(&record, 10.0f, &raster, &detail), BzErrImageSize);
    EXPECT_NE(detail.find("larger than"), std::string::npos);
    EXPECT_TRUE(raster.pixels.empty());
}

}  // namespace
