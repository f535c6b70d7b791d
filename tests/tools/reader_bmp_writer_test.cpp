// The 24-bit BMP that --show writes, read back by an independent parser.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "reader_test_files.h"

namespace {

TEST(ReaderBmpWriter, HeadersPaddingAndBottomUpRows) {
    // 5 pixels a row need 15 bytes, padded to 16; the raster's stride is 7,
    // and the two pixels beyond the width must not leak into the file.
    const int32_t width = 5, height = 2, stride = 7;
    std::vector<uint32_t> raster(stride * height, 0x00ABCDEF);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            raster[y * stride + x] = static_cast<uint32_t>((x * 40) << 16 | (y * 100) << 8 | (x + 7 * y));
    const std::vector<uint8_t> bytes = bzcli::EncodeRgbBmp(raster.data(), width, height, stride);
    const std::string file(bytes.begin(), bytes.end());
    ASSERT_EQ(file.size(), 54u + 16u * 2u);
    EXPECT_EQ(readertest::Le32(file, 10), 54u);  // pixels right after the headers
    EXPECT_EQ(readertest::Le32(file, 34), 32u);  // image size

    // The file's first row is the raster's bottom row, blue byte first.
    EXPECT_EQ(static_cast<uint8_t>(file[54]), 0 + 7 * 1);
    EXPECT_EQ(static_cast<uint8_t>(file[55]), 100);
    EXPECT_EQ(static_cast<uint8_t>(file[56]), 0);

    readertest::RgbPicture picture;
    ASSERT_TRUE(readertest::DecodeRgbBmp(file, &picture));
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            EXPECT_EQ(picture.pixels[y * width + x], raster[y * stride + x]) << x << "," << y;
}

TEST(ReaderBmpWriter, RowsOfWholeWordsHaveNoPadding) {
    const std::vector<uint32_t> raster(4 * 3, 0x00102030);
    const std::vector<uint8_t> bytes = bzcli::EncodeRgbBmp(raster.data(), 4, 3, 4);
    EXPECT_EQ(bytes.size(), 54u + 12u * 3u);
}

TEST(ReaderBmpWriter, RefusesImpossibleSizes) {
    const uint32_t pixel = 0;
    EXPECT_TRUE(bzcli::EncodeRgbBmp(&pixel, -1, 1, 1).empty());
    EXPECT_TRUE(bzcli::EncodeRgbBmp(&pixel, 1, -1, 1).empty());
    EXPECT_TRUE(bzcli::EncodeRgbBmp(&pixel, 2, 1, 1).empty());  // stride below width
    // 3 x 2^30 bytes a row would make the file larger than 4 GiB.
    EXPECT_TRUE(bzcli::EncodeRgbBmp(&pixel, 1 << 30, 2, 1 << 30).empty());
}

TEST(ReaderBmpWriter, WriteFailsForAnUnwritablePath) {
    const uint32_t pixel = 0;
    EXPECT_FALSE(bzcli::WriteRgbBmp("/nonexistent-directory/out.bmp", &pixel, 1, 1, 1));
}

}  // namespace
