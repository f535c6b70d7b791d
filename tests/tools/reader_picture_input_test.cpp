// Picture input of the reader: BMP through the library's loader, PNG,
// JPEG and PGM through stb_image, chosen by signature; sizes guarded.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/memory.h"
#include "bzdecode.h"
#include "picture_input.h"
#include "reader_test_files.h"
#include "support/zint_render.h"

namespace {

// A 7 x 3 picture with a different grey in every pixel.
bztest::GreyPicture Gradient() {
    bztest::GreyPicture picture;
    picture.width = 7;
    picture.height = 3;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(static_cast<uint8_t>(10 * x + 80 * y + 3));
    return picture;
}

std::vector<uint8_t> RecordPixels(BzBarImage* record) {
    return std::vector<uint8_t>(record->image,
                                record->image + static_cast<size_t>(record->width) * record->height);
}

class ReaderPictureInput : public ::testing::Test {
protected:
    readertest::ScratchDirectory dir;
    bzcli::Picture picture;
    std::string detail;
};

TEST_F(ReaderPictureInput, BmpGoesThroughTheLibraryLoader) {
    const bztest::GreyPicture grey = Gradient();
    const std::string path = dir.File("picture.png");  // the name does not decide
    ASSERT_TRUE(bztest::WriteBmp(grey, 8, path));
    const long before = bz::testing::OutstandingBlocks();
    ASSERT_EQ(picture.Load(path, &detail), BzOk);
    // The library's allocator holds the picture: one block more.
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before + 1);
    EXPECT_EQ(picture.record()->width, 7);
    EXPECT_EQ(picture.record()->height, 3);
    EXPECT_EQ(RecordPixels(picture.record()), grey.pixels);
    EXPECT_TRUE(detail.empty());
}

TEST_F(ReaderPictureInput, BinaryPgmIsReadAsIs) {
    const bztest::GreyPicture grey = Gradient();
    const std::string path = dir.File("picture.bmp");  // a misleading name
    ASSERT_TRUE(readertest::WriteBytes(path, readertest::EncodePgm(grey.width, grey.height, grey.pixels)));
    const long before = bz::testing::OutstandingBlocks();
    ASSERT_EQ(picture.Load(path, &detail), BzOk) << detail;
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before) << "stb_image, not the library, allocates";
    EXPECT_EQ(picture.record()->width, 7);
    EXPECT_EQ(picture.record()->height, 3);
    EXPECT_EQ(RecordPixels(picture.record()), grey.pixels);
}

TEST_F(ReaderPictureInput, GreyAndColourPngBecomeGrey) {
    const bztest::GreyPicture grey = Gradient();
    const std::string greyPath = dir.File("grey.png");
    ASSERT_TRUE(stbi_write_png(greyPath.c_str(), grey.width, grey.height, 1, grey.pixels.data(),
                               grey.width));
    ASSERT_EQ(picture.Load(greyPath, &detail), BzOk) << detail;
    EXPECT_EQ(RecordPixels(picture.record()), grey.pixels);

    // Equal red, green and blue must come back as that grey exactly.
    std::vector<uint8_t> rgb;
    for (uint8_t v : grey.pixels) rgb.insert(rgb.end(), {v, v, v});
    const std::string rgbPath = dir.File("rgb.png");
    ASSERT_TRUE(stbi_write_png(rgbPath.c_str(), grey.width, grey.height, 3, rgb.data(), 3 * grey.width));
    ASSERT_EQ(picture.Load(rgbPath, &detail), BzOk) << detail;
    EXPECT_EQ(picture.record()->width, 7);
    EXPECT_EQ(RecordPixels(picture.record()), grey.pixels);
}

TEST_F(ReaderPictureInput, PngCutInItsImageDataEndsTooEarly) {
    std::vector<uint8_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7919) >> 3);
    const std::string whole = dir.File("whole.png"), cut = dir.File("cut.png");
    ASSERT_TRUE(stbi_write_png(whole.c_str(), 64, 64, 1, pixels.data(), 64));
    const std::string bytes = readertest::ReadBytes(whole);
    ASSERT_GT(bytes.size(), 200u);
    ASSERT_TRUE(readertest::WriteBytes(cut, bytes.substr(0, bytes.size() / 2)));
    EXPECT_EQ(picture.Load(cut, &detail), BzErrFileRead);
    EXPECT_EQ(detail, "stb_image: outofdata");
    EXPECT_EQ(picture.record()->image, nullptr);
    ASSERT_EQ(picture.Load(whole, &detail), BzOk) << detail;
    EXPECT_EQ(RecordPixels(picture.record()), pixels);
}

TEST_F(ReaderPictureInput, JpegIsReadCloseToItsGreys) {
    // JPEG is lossy: a flat picture of two halves keeps its levels nearly.
    const int width = 32, height = 16;
    std::vector<uint8_t> pixels(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] = x < width / 2 ? 40 : 220;
    const std::string path = dir.File("photo.jpg");
    ASSERT_TRUE(stbi_write_jpg(path.c_str(), width, height, 1, pixels.data(), 95));
    ASSERT_EQ(picture.Load(path, &detail), BzOk) << detail;
    ASSERT_EQ(picture.record()->width, width);
    ASSERT_EQ(picture.record()->height, height);
    const std::vector<uint8_t> loaded = RecordPixels(picture.record());
    for (int y = 0; y < height; ++y)
        for (int x : {2, 5, 26, 29}) EXPECT_NEAR(loaded[y * width + x], pixels[y * width + x], 8);
}

TEST_F(ReaderPictureInput, ReloadingReleasesEachKindWithItsOwnAllocator) {
    const bztest::GreyPicture grey = Gradient();
    const std::string bmp = dir.File("a.bmp"), pgm = dir.File("a.pgm");
    ASSERT_TRUE(bztest::WriteBmp(grey, 8, bmp));
    ASSERT_TRUE(readertest::WriteBytes(pgm, readertest::EncodePgm(grey.width, grey.height, grey.pixels)));
    const long before = bz::testing::OutstandingBlocks();
    for (const std::string& path : {bmp, pgm, pgm, bmp, bmp, pgm}) {
        ASSERT_EQ(picture.Load(path, &detail), BzOk) << path;
        EXPECT_EQ(RecordPixels(picture.record()), grey.pixels) << path;
    }
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
    ASSERT_EQ(picture.Load(dir.File("none"), &detail), BzErrFileOpen);
    EXPECT_EQ(picture.record()->image, nullptr);
}

TEST_F(ReaderPictureInput, FailuresGiveTheLibrarysCodes) {
    const struct {
        const char* name;
        std::string bytes;
        int code;
        const char* detailPart;
    } cases[] = {
        {"empty", "", BzErrFileRead, ""},
        {"one byte", "B", BzErrFileRead, ""},
        {"text", "hello, world\n", BzErrBadHeader, "not a BMP, PNG, JPEG or binary PGM"},
        {"ascii PGM is not read", "P2\n1 1\n255\n7\n", BzErrBadHeader, "not a BMP"},
        {"cut-off PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), BzErrBadHeader, "stb_image: "},
        {"PGM without pixels", "P5\n4 4\n255\n", BzErrFileRead, ""},
        {"PGM a pixel short", "P5 # size follows\n2 2\n255\n\x01\x02\x03", BzErrFileRead, ""},
        // Two-byte samples would come out of stb_image byte-swapped.
        {"PGM of 16 bits", "P5\n1 1\n65535\n\x01\x02", BzErrBadHeader, "maxval 1 to 255"},
        {"PGM maxval 0", "P5\n1 1\n0\n", BzErrBadHeader, "PGM header"},
        {"PGM header cut off", "P5\n4 4\n", BzErrFileRead, ""},
        {"PGM width beyond 32 bits", "P5\n99999999999 1\n255\n\x01", BzErrBadHeader, "PGM header"},
        {"PGM letter for a size", "P5\nx 1\n255\n\x01", BzErrBadHeader, "PGM header"},
        {"PGM width 0", "P5\n0 1\n255\n", BzErrImageSize, ""},
        {"BMP short header", "BM\x10\x00", BzErrFileRead, ""},
        // 70000 x 70000 pixels do not fit a signed 32-bit size: refused
        // from the header, before any pixel buffer is made.
        {"huge PGM", "P5\n70000 70000\n255\n\x01\x02", BzErrImageSize, ""},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("bad");
        ASSERT_TRUE(readertest::WriteBytes(path, c.bytes));
        EXPECT_EQ(picture.Load(path, &detail), c.code) << c.name;
        EXPECT_NE(detail.find(c.detailPart), std::string::npos) << c.name << ": " << detail;
        EXPECT_EQ(picture.record()->image, nullptr) << c.name;
    }
    EXPECT_EQ(picture.Load(dir.File("missing.png"), &detail), BzErrFileOpen);
}

}  // namespace
