// --show on Windows: the library paints with GDI into the reader's memory
// device context, and the raster holds exactly the painted pixels; the BMP
// goes to a file named in UTF-16.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "bzdecode.h"
#include "reader_wic_windows_files.h"
#include "show_picture.h"

namespace {

// The product copies the grey into the three low bytes and leaves the top byte 0, so 0x80 becomes
// 0x00808080. With the three colours equal, a swapped red and blue would not show in these tests.
uint32_t GreyAsRgb(uint8_t grey) { return uint32_t{grey} * 0x010101u; }

class ReaderGdiShow : public ::testing::Test {
protected:
    // The record keeps a bare pointer, so the levels move into the fixture's vector first and
    // data() is taken after; a pointer taken earlier would refer to the old buffer. The caller
    // must pass width * height levels, as nothing here checks it.
    void UsePicture(int32_t width, int32_t height, std::vector<uint8_t> levels) {
        pixels = std::move(levels);
        record.image = pixels.data();
        record.width = width;
        record.height = height;
    }
    void SetUp() override {
        BzPDF417Init(&record);
        std::vector<uint8_t> levels;
        // Fifteen different levels, 0, 17, 34 up to 238, so a pixel painted in the wrong place has
        // the wrong grey.
        for (int i = 0; i < 5 * 3; ++i) levels.push_back(static_cast<uint8_t>(i * 17));
        UsePicture(5, 3, levels);
    }
    void TearDown() override { BzPDF417Init(&record); }

    BzBarImage record;
    std::vector<uint8_t> pixels;
    bzcli::Raster raster;
    std::string detail;
};

TEST_F(ReaderGdiShow, EveryGreyLevelComesBackAtItsOwnSize) {
    std::vector<uint8_t> levels;
    // Row 0 rises from 0 to 255 and row 1 falls from 255 to 0, so rows painted in swapped order
    // would be noticed.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 256; ++i) levels.push_back(static_cast<uint8_t>(row == 0 ? i : 255 - i));
    UsePicture(256, 2, levels);
    ASSERT_EQ(bzcli::PaintPicture(&record, 1.0f, &raster, &detail), BzOk) << detail;
    ASSERT_EQ(raster.width, 256);
    ASSERT_EQ(raster.height, 2);
    ASSERT_EQ(raster.pixels.size(), 512u);
    // UsePicture took its argument by value, so levels still holds the source greys.
    for (size_t i = 0; i < 512; ++i) EXPECT_EQ(raster.pixels[i], GreyAsRgb(levels[i])) << i;
}

TEST_F(ReaderGdiShow, DoubleScaleRepeatsEveryPixelTwice) {
    ASSERT_EQ(bzcli::PaintPicture(&record, 2.0f, &raster, &detail), BzOk) << detail;
    ASSERT_EQ(raster.width, 10);
    ASSERT_EQ(raster.height, 6);
    // Halving both coordinates finds the source pixel: painted (7, 3) comes from (3, 1), which is
    // index 8 and grey 136.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(raster.pixels[y * 10 + x], GreyAsRgb(pixels[(y / 2) * 5 + x / 2])) << x << "," << y;
}

TEST_F(ReaderGdiShow, TripleScaleOfAnOddWidth) {
    // Rows of 7 pixels: a DIB row of 8 bytes in the library's copy, 21
    // painted pixels a row here.
    std::vector<uint8_t> levels;
    // The levels fall from 250 to 16 in steps of 18, so none of the fourteen wraps or repeats.
    for (int i = 0; i < 7 * 2; ++i) levels.push_back(static_cast<uint8_t>(250 - 18 * i));
    UsePicture(7, 2, levels);
    ASSERT_EQ(bzcli::PaintPicture(&record, 3.0f, &raster, &detail), BzOk) << detail;
    ASSERT_EQ(raster.width, 21);
    ASSERT_EQ(raster.height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 21; ++x)
            EXPECT_EQ(raster.pixels[y * 21 + x], GreyAsRgb(levels[(y / 3) * 7 + x / 3])) << x << "," << y;
}

TEST_F(ReaderGdiShow, TinyScalePaintsAtOwnSize) {
    // A tenth of 5 x 3 would be less than one pixel each way; the expected raster is the unscaled
    // picture.
    ASSERT_EQ(bzcli::PaintPicture(&record, 0.1f, &raster, &detail), BzOk) << detail;
    ASSERT_EQ(raster.width, 5);
    ASSERT_EQ(raster.height, 3);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(raster.pixels[i], GreyAsRgb(pixels[i])) << i;
}

TEST_F(ReaderGdiShow, DisplayErrorsPassThroughAndLeaveNoPainting) {
    record.image = nullptr;
    EXPECT_EQ(bzcli::PaintPicture(&record, 1.0f, &raster, &detail), BzErrNoImage);
    EXPECT_TRUE(raster.pixels.empty());
    // The image is put back before the height is spoilt, so the second error can only come from
    // the height.
    record.image = pixels.data();
    record.height = 0;
    EXPECT_EQ(bzcli::PaintPicture(&record, 1.0f, &raster, &detail), BzErrImageSize);
    EXPECT_TRUE(raster.pixels.empty());
}

TEST_F(ReaderGdiShow, PaintingWrittenUnderANonAsciiName) {
    ASSERT_EQ(bzcli::PaintPicture(&record, 2.0f, &raster, &detail), BzOk) << detail;
    wintest::ScratchDirectory dir;
    const std::wstring name = L"Bild_\u03C0_\u0436.bmp";
    ASSERT_TRUE(bzcli::WriteRgbBmp(dir.File(name), raster.pixels.data(), raster.width,
                                      raster.height, raster.width));
    const std::string file = wintest::ReadBytes(dir.WideFile(name));
    const std::vector<uint8_t> expected =
        bzcli::EncodeRgbBmp(raster.pixels.data(), raster.width, raster.height, raster.width);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(file, std::string(expected.begin(), expected.end()));
    // The first stored pixel is the bottom row's first: grey of pixel (0, 2).
    ASSERT_GT(file.size(), 57u);
    // Offset 54 is the 14-byte file header plus the 40-byte info header. The grey expected there
    // is pixels[10], which is 170.
    EXPECT_EQ(static_cast<uint8_t>(file[54]), pixels[2 * 5]);
}

}  // namespace

#endif
