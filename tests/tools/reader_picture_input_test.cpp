// Picture input of the reader: BMP through the library's loader (and the
// tool's own BMP reader for what the loader refuses), PNG, JPEG, GIF and
// TIFF through their libraries, Netpbm through the tool's own reader;
// colour made grey by the loader's rule; every damaged file refused with
// a clear code.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <tiffio.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bzdecode.h"
#include "core/memory.h"
#include "picture_input.h"
#include "picture_writers.h"
#include "reader_test_files.h"
#include "support/grey_picture.h"

namespace {

using readertest::Samples;

// Copies the picture out, so the result stays valid after the next Load replaces the record. The
// rows are taken as lying end to end without padding, and the record must hold an image. Widening
// the width first keeps the product from overflowing an int.
std::vector<uint8_t> RecordPixels(BzBarImage* record) {
    return std::vector<uint8_t>(record->image,
                                record->image + static_cast<size_t>(record->width) * record->height);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Samples of 8-bit colour reduced to 5-6-5 bits and scaled back, as the
// reader reads a 16-bit BMP.
Samples As565(const Samples& s) {
    // The copy keeps size and channel count; only the values change. The samples must have three
    // channels, because the position modulo 3 picks the bit count.
    Samples reduced = s;
    for (size_t i = 0; i < s.values.size(); ++i) {
        // The middle sample of each triple is green and keeps 6 bits, the others 5. A sample of
        // 200 becomes 25 of 31 in red and scales back to 206; in green it becomes 50 of 63 and
        // scales back to 202. Adding half of max rounds to the nearest level.
        const unsigned bits = i % 3 == 1 ? 6 : 5, max = (1u << bits) - 1;
        reduced.values[i] = static_cast<uint16_t>(((s.values[i] >> (8 - bits)) * 255u + max / 2) / max);
    }
    return reduced;
}

// The grey of palette-index pictures: each entry's mean, then alpha.
std::vector<uint8_t> PaletteGrey(const std::vector<uint8_t>& palette, const std::vector<uint8_t>& alphas,
                                 const std::vector<uint8_t>& indices) {
    std::vector<uint8_t> grey;
    for (uint8_t i : indices) {
        // The mean is cut down to a whole number before alpha is applied; blending first could
        // give another grey.
        const unsigned level = (palette[3 * i] + palette[3 * i + 1] + palette[3 * i + 2]) / 3;
        // The alpha list may be shorter than the palette, and entries past its end are opaque.
        const unsigned alpha = i < alphas.size() ? alphas[i] : 255;
        // Blends the level over white with rounding. Level 100 at alpha 128 gives 45312 / 255,
        // which is 177; alpha 255 returns the level itself and alpha 0 gives 255.
        grey.push_back(static_cast<uint8_t>((level * alpha + 255 * (255 - alpha) + 127) / 255));
    }
    return grey;
}

// Every index is below modulo, so it fits a palette of that many entries. The i / 5 term shifts
// the sequence every five pixels: with modulo 16 the indices run 0, 7, 14, 5, 12 and then 4
// instead of 3. The modulo may be at most 256, or the cast would cut the value.
std::vector<uint8_t> Indices(int count, int modulo) {
    std::vector<uint8_t> indices;
    for (int i = 0; i < count; ++i) indices.push_back(static_cast<uint8_t>((i * 7 + i / 5) % modulo));
    return indices;
}

// Three bytes per entry in the order red, green, blue. The casts wrap on purpose for large
// palettes: entry 7 has red 259, stored as 3. The result depends on the entry number alone, so the
// encoder and the expected greys can share one palette.
std::vector<uint8_t> ColourPalette(int entries) {
    std::vector<uint8_t> palette;
    for (int i = 0; i < entries; ++i)
        palette.insert(palette.end(), {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
                                       static_cast<uint8_t>(i * i)});
    return palette;
}

// The height is not kept; the number of greys together with the width settles it.
struct FormatCase {
    std::string name;
    std::string bytes;
    std::vector<uint8_t> grey;  // what the reader must make of it
    int width;
    int tolerance;  // 0: exact
};

// One file of every kind and variant the reader takes, with its greys.
std::vector<FormatCase> LosslessCases() {
    std::vector<FormatCase> cases;
    auto add = [&](const std::string& name, const std::string& bytes, const Samples& s, int tolerance = 0) {
        cases.push_back(FormatCase{name, bytes, readertest::ExpectedGrey(s), s.width, tolerance});
    };
    const Samples grey = readertest::Pattern(13, 7, 1), greyAlpha = readertest::Pattern(13, 7, 2);
    const Samples rgb = readertest::Pattern(13, 7, 3), rgba = readertest::Pattern(13, 7, 4);
    const Samples grey16 = readertest::Pattern(9, 5, 1, 16), rgba16 = readertest::Pattern(9, 5, 4, 16);
    const Samples rgb16 = readertest::Pattern(9, 5, 3, 16);
    add("PNG grey", readertest::EncodePng(grey), grey);
    add("PNG grey and alpha", readertest::EncodePng(greyAlpha), greyAlpha);
    add("PNG colour", readertest::EncodePng(rgb), rgb);
    add("PNG colour and alpha", readertest::EncodePng(rgba), rgba);
    add("PNG grey 16 bits", readertest::EncodePng(grey16), grey16);
    add("PNG colour and alpha 16 bits", readertest::EncodePng(rgba16), rgba16);
    add("PNG interlaced", readertest::EncodePng(rgb, true), rgb);
    for (int bits : {1, 4, 8}) {
        const std::vector<uint8_t> palette = ColourPalette(1 << bits);
        const std::vector<uint8_t> alphas = bits == 8 ? std::vector<uint8_t>{0, 128, 255, 7} : std::vector<uint8_t>{};
        const std::vector<uint8_t> indices = Indices(11 * 6, 1 << bits);
        cases.push_back(FormatCase{"PNG palette " + std::to_string(bits) + " bits",
                                   readertest::EncodePalettePng(11, 6, bits, palette, alphas, indices),
                                   PaletteGrey(palette, alphas, indices), 11, 0});
    }
    add("BMP 24 bits", readertest::EncodeRgbBmp(rgb, 24, false), rgb);
    add("BMP 24 bits top-down", readertest::EncodeRgbBmp(rgb, 24, true), rgb);
    add("BMP 32 bits", readertest::EncodeRgbBmp(rgb, 32, false), rgb);
    add("BMP 32 bits with alpha", readertest::EncodeRgbBmp(rgba, 32, false), rgba);
    add("BMP 16 bits 5-6-5", readertest::EncodeBmp565(rgb), As565(rgb));
    for (int bits : {4, 8}) {
        std::vector<uint8_t> palette;
        for (int i = 0; i < (1 << bits); ++i) palette.push_back(static_cast<uint8_t>(255 - i * (bits == 4 ? 17 : 1)));
        // Runs and literal stretches: long runs of one index, then a ramp.
        std::vector<uint8_t> indices;
        for (int i = 0; i < 23 * 5; ++i)
            indices.push_back(static_cast<uint8_t>(i % 23 < 9 ? (i / 23) * 3 : (i * 5) % (1 << bits)));
        std::vector<uint8_t> greys;
        for (uint8_t i : indices) greys.push_back(palette[i]);
        cases.push_back(FormatCase{"BMP RLE" + std::to_string(bits),
                                   readertest::EncodeRleBmp(23, 5, bits, palette, indices), greys, 23, 0});
    }
    // Rows wider than the piece the BMP and Netpbm readers take at a time
    // (16384 pixels); alpha is looked for across every piece first.
    const Samples wide = readertest::Pattern(16390, 2, 3), wideAlpha = readertest::Pattern(16390, 2, 4);
    const Samples wide16 = readertest::Pattern(16390, 2, 3, 16);
    add("BMP 24 bits wider than a piece", readertest::EncodeRgbBmp(wide, 24, false), wide);
    add("BMP 32 bits with alpha wider than a piece", readertest::EncodeRgbBmp(wideAlpha, 32, false), wideAlpha);
    add("PPM 16 bits wider than a piece", readertest::EncodePnm(wide16, 65535, false), wide16);
    {
        std::string pbm = "P4\n16390 2\n";
        std::vector<uint8_t> greys;
        for (int y = 0; y < 2; ++y) {
            std::string row((16390 + 7) / 8, '\0');
            for (int x = 0; x < 16390; ++x) {
                const bool black = (x * 7 + y) % 3 == 0;
                if (black) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
                greys.push_back(black ? 0 : 255);
            }
            pbm += row;
        }
        cases.push_back(FormatCase{"PBM wider than a piece", pbm, greys, 16390, 0});
    }
    // Interlaced pictures too small for some of the seven passes, and a
    // picture a pixel wide.
    for (const auto& size : {std::pair<int, int>{1, 1}, {1, 9}, {3, 2}, {9, 1}, {5, 5}}) {
        const Samples s = readertest::Pattern(size.first, size.second, 4, 16);
        add("PNG interlaced " + std::to_string(size.first) + " x " + std::to_string(size.second),
            readertest::EncodePng(s, true), s);
    }
    const Samples tall = readertest::Pattern(1, 300, 4, 16);
    add("PNG 1 x 300 colour and alpha 16 bits", readertest::EncodePng(tall), tall);
    add("PGM binary", readertest::EncodePnm(grey, 255, false), grey);
    add("PGM binary 16 bits", readertest::EncodePnm(grey16, 65535, false), grey16);
    add("PPM binary 16 bits", readertest::EncodePnm(rgb16, 65535, false), rgb16);
    add("PPM plain", readertest::EncodePnm(rgb, 255, true), rgb);
    Samples grey1000 = grey;
    grey1000.maxval = 1000;
    for (uint16_t& v : grey1000.values) v = static_cast<uint16_t>(v * 1000 / 255);
    add("PGM plain maxval 1000", readertest::EncodePnm(grey1000, 1000, true), grey1000);
    {
        const std::vector<uint8_t> palette = ColourPalette(16);
        const std::vector<uint8_t> indices = Indices(12 * 9, 16);
        const struct {
            const char* name;
            int transparent;
            bool interlaced;
            int extraFrames;
        } gifs[] = {{"GIF", -1, false, 0}, {"GIF transparent", 3, false, 0},
                    {"GIF interlaced", -1, true, 0}, {"GIF first of three frames", -1, false, 2}};
        for (const auto& g : gifs) {
            std::vector<uint8_t> alphas(16, 255);
            if (g.transparent >= 0) alphas[g.transparent] = 0;
            cases.push_back(FormatCase{g.name,
                                       readertest::EncodeGif(12, 9, palette, indices, g.transparent,
                                                             g.interlaced, g.extraFrames),
                                       PaletteGrey(palette, alphas, indices), 12, 0});
        }
    }
    add("TIFF grey", readertest::EncodeTiff(grey, COMPRESSION_NONE), grey);
    // libtiff's RGBA interface maps 16-bit grey to 8 bits by a rounding of
    // its own, at most one level from the reader's.
    add("TIFF grey 16 bits", readertest::EncodeTiff(grey16, COMPRESSION_LZW), grey16, 1);
    add("TIFF colour", readertest::EncodeTiff(rgb, COMPRESSION_ADOBE_DEFLATE), rgb);
    // libtiff hands out alpha already multiplied into the colour, rounded:
    // over white the grey may differ from the direct rule by one level.
    add("TIFF colour and alpha", readertest::EncodeTiff(rgba, COMPRESSION_LZW), rgba, 1);
    return cases;
}

// One Picture serves all loads of a test, so each Load also has to replace what the one before
// left behind. Members are destroyed in reverse order, so the picture goes before the scratch
// directory does.
class ReaderPictureInput : public ::testing::Test {
protected:
    readertest::ScratchDirectory dir;
    bzcli::Picture picture;
    std::string detail;
};

TEST_F(ReaderPictureInput, EveryLosslessKindGivesTheLoadersGreys) {
    // Each case overwrites the same file, so the kind must be found from the content every time.
    for (const FormatCase& c : LosslessCases()) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const std::string path = dir.File("picture.bin");  // the name does not decide
        ASSERT_TRUE(readertest::WriteBytes(path, c.bytes)) << c.name;
        ASSERT_EQ(picture.Load(path, &detail), BzOk) << c.name << ": " << detail;
        // The width is checked apart from the pixel count, since 13 x 7 and 7 x 13 hold equally
        // many.
        ASSERT_EQ(picture.record()->width, c.width) << c.name;
        const std::vector<uint8_t> loaded = RecordPixels(picture.record());
        // The sizes must agree before the loop, which indexes both vectors by the same number.
        ASSERT_EQ(loaded.size(), c.grey.size()) << c.name;
        int worst = 0;
        // The bytes are promoted to int before the subtraction, so a negative difference keeps its
        // sign until abs. Keeping the largest one gives a single failure for a picture instead of
        // one for each pixel.
        for (size_t i = 0; i < loaded.size(); ++i) worst = std::max(worst, std::abs(loaded[i] - c.grey[i]));
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

// JPEG is lossy: pictures of four flat blocks, each one 16 x 16 unit of
// the file (colour is stored at half resolution), keep their levels
// within a few steps at the highest quality.
TEST_F(ReaderPictureInput, JpegGreyColourAndCmykKeepTheirLevels) {
    // One row per block, of which a case uses as many values as it has channels. The fourth value
    // is the black ink and matters to the CMYK cases alone.
    const unsigned kColours[4][4] = {{30, 200, 90, 0}, {250, 240, 10, 0}, {0, 60, 120, 40}, {128, 128, 128, 200}};
    const struct {
        const char* name;
        int channels;
        readertest::JpegInk ink;
    } cases[] = {{"grey", 1, readertest::JpegInk::None},
                 {"colour", 3, readertest::JpegInk::None},
                 {"CMYK", 4, readertest::JpegInk::Plain},
                 {"Adobe inverted CMYK", 4, readertest::JpegInk::AdobeInverted}};
    for (const auto& c : cases) {
        Samples s;
        s.width = s.height = 32;
        s.channels = c.channels;
        std::vector<uint8_t> expected;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The pixel at x 20, y 5 falls in block 1, the top right one; the blocks of the
                // lower half are 2 and 3.
                const unsigned* colour = kColours[(y / 16) * 2 + x / 16];
                for (int k = 0; k < c.channels; ++k) s.values.push_back(static_cast<uint16_t>(colour[k]));
                unsigned grey;
                // Grey takes the first value as it is, and colour the mean, so block 0 gives 320 /
                // 3 = 106. For inks each colour is worked out and cut to a whole number first:
                // block 2 with 0, 60, 120 and black 40 gives 215, 164 and 113, and their mean is
                // 164.
                if (c.channels == 1) grey = colour[0];
                else if (c.channels == 3) grey = (colour[0] + colour[1] + colour[2]) / 3;
                else  // inks: red is (255 - C)(255 - K) / 255, and so on
                    grey = ((255 - colour[0]) * (255 - colour[3]) / 255 + (255 - colour[1]) * (255 - colour[3]) / 255 +
                            (255 - colour[2]) * (255 - colour[3]) / 255) / 3;
                expected.push_back(static_cast<uint8_t>(grey));
            }
        const std::string path = dir.File("photo.jpg");
        // The same expected greys serve both CMYK cases, so the plain and the inverted storage of
        // the inks must lead to one picture.
        ASSERT_TRUE(readertest::WriteBytes(path, readertest::EncodeJpeg(s, 100, c.ink))) << c.name;
        ASSERT_EQ(picture.Load(path, &detail), BzOk) << c.name << ": " << detail;
        ASSERT_EQ(picture.record()->width, 32);
        const std::vector<uint8_t> loaded = RecordPixels(picture.record());
        // Colour is smoothed across the edges of the blocks: their insides count.
        for (size_t i = 0; i < expected.size(); ++i)
            if (i % 16 >= 2 && i % 16 < 14 && (i / 32) % 16 >= 2 && (i / 32) % 16 < 14) {
                // Two pixels along each side of a block are left out, so 12 x 12 of each 16 x 16
                // count. Four levels either way are allowed, and the assertion stops at the first
                // miss so that one wrong block does not print a long list of failures.
                ASSERT_NEAR(loaded[i], expected[i], 4) << c.name << " pixel " << i;
            }
    }
}

TEST_F(ReaderPictureInput, BmpGoesThroughTheLibraryLoader) {
    // Seven pixels make a BMP row of 8 bytes, so the loader has to drop one padding byte a row.
    // The 21 levels run from 3 to 243 without repeating.
    bztest::GreyPicture grey;
    grey.width = 7;
    grey.height = 3;
    for (int i = 0; i < 21; ++i) grey.pixels.push_back(static_cast<uint8_t>(12 * i + 3));
    const std::string path = dir.File("picture.png");  // the name does not decide
    ASSERT_TRUE(bztest::WriteBmp(grey, 8, path));
    // The count is taken right before the load, so blocks held by anything earlier do not enter
    // the comparison.
    const long before = bz::testing::OutstandingBlocks();
    ASSERT_EQ(picture.Load(path, &detail), BzOk);
    // The library's allocator holds the picture: one block more.
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before + 1);
    EXPECT_EQ(RecordPixels(picture.record()), grey.pixels);
    EXPECT_TRUE(detail.empty());

    // A 24-bit BMP, which the loader refuses, comes from the tool's reader.
    const Samples rgb = readertest::Pattern(5, 4, 3);
    ASSERT_TRUE(readertest::WriteBytes(path, readertest::EncodeRgbBmp(rgb, 24, false)));
    ASSERT_EQ(picture.Load(path, &detail), BzOk) << detail;
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before) << "the library's picture was released";
    EXPECT_EQ(RecordPixels(picture.record()), readertest::ExpectedGrey(rgb));
}

TEST_F(ReaderPictureInput, ReloadingReleasesEachKindWithItsOwnAllocator) {
    // The same pixels go into both files, so one expectation fits every load and only the owner of
    // the memory differs.
    bztest::GreyPicture grey;
    grey.width = 4;
    grey.height = 2;
    grey.pixels = {0, 10, 20, 30, 40, 50, 60, 70};
    const std::string bmp = dir.File("a.bmp"), pgm = dir.File("a.pgm");
    ASSERT_TRUE(bztest::WriteBmp(grey, 8, bmp));
    ASSERT_TRUE(readertest::WriteBytes(pgm, readertest::EncodePgm(grey.width, grey.height, grey.pixels)));
    const long before = bz::testing::OutstandingBlocks();
    // The order covers each change of owner: library to tool, tool to tool, tool to library, and
    // library to library. It ends on the PGM, so no library block may be left when the loop is
    // done.
    for (const std::string& path : {bmp, pgm, pgm, bmp, bmp, pgm}) {
        ASSERT_EQ(picture.Load(path, &detail), BzOk) << path;
        EXPECT_EQ(RecordPixels(picture.record()), grey.pixels) << path;
    }
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
    // A failed load also drops the picture held before; the record is left without an image
    // instead of with the old one.
    ASSERT_EQ(picture.Load(dir.File("none"), &detail), BzErrFileOpen);
    EXPECT_EQ(picture.record()->image, nullptr);
}

// Every kind cut short and damaged: a clear code, never a crash, and a
// picture only when one of the right size was read.
TEST_F(ReaderPictureInput, CutAndDamagedFilesOfEveryKindGiveClearCodes) {
    const Samples rgb = readertest::Pattern(24, 16, 3);
    const struct {
        const char* name;
        std::string bytes;
    } whole[] = {
        {"PNG", readertest::EncodePng(rgb)},
        {"JPEG", readertest::EncodeJpeg(rgb, 90)},
        {"GIF", readertest::EncodeGif(24, 16, ColourPalette(16), Indices(24 * 16, 16))},
        {"TIFF", readertest::EncodeTiff(rgb, COMPRESSION_NONE)},
        {"BMP", readertest::EncodeRgbBmp(rgb, 24, false)},
        {"BMP RLE8", readertest::EncodeRleBmp(24, 16, 8, std::vector<uint8_t>(256, 9), Indices(24 * 16, 256))},
        {"PPM", readertest::EncodePnm(rgb, 255, false)},
        {"PPM plain", readertest::EncodePnm(rgb, 255, true)},
    };
    for (const auto& w : whole) {
        ASSERT_GT(w.bytes.size(), 100u) << w.name;
        const std::vector<uint8_t> bytes = Bytes(w.bytes);
        bzcli::GreyImage image;
        ASSERT_EQ(bzcli::DecodePictureBytes(bytes.data(), bytes.size(), &image, &detail), BzOk)
            << w.name << ": " << detail;
        // Cut inside the header, and halfway through the pixels: from
        // memory (standard input) and from a file alike.
        for (size_t length : {size_t{12}, bytes.size() / 2}) {
            const int result = bzcli::DecodePictureBytes(bytes.data(), length, &image, &detail);
            EXPECT_EQ(result, BzErrFileRead) << w.name << " cut to " << length << ": " << detail;
            EXPECT_FALSE(detail.empty()) << w.name;
            const std::string path = dir.File("cut");
            ASSERT_TRUE(readertest::WriteBytes(path, w.bytes.substr(0, length)));
            EXPECT_EQ(picture.Load(path, &detail), BzErrFileRead) << w.name << " cut to " << length << ": " << detail;
        }
        // Damage: every 7th byte past the signature turned over, in a few
        // patterns; any outcome but a crash or a wrong size is fine.
        for (unsigned pattern = 1; pattern < 4; ++pattern) {
            std::vector<uint8_t> damaged = bytes;
            for (size_t i = 8 + pattern; i < damaged.size(); i += 7 * pattern) damaged[i] ^= 0xA5;
            const int result = bzcli::DecodePictureBytes(damaged.data(), damaged.size(), &image, &detail);
            if (result == BzOk) {
                EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height) << w.name;
            } else {
                EXPECT_TRUE(result >= BzErrFileOpen && result <= BzErrImageSize) << w.name << ": " << result;
                EXPECT_FALSE(detail.empty()) << w.name << " damaged, code " << result;
            }
        }
    }
}

TEST_F(ReaderPictureInput, RefusalsSayWhatIsWrong) {
    const struct {
        const char* name;
        std::string bytes;
        int code;
        const char* detailPart;
    } cases[] = {
        {"empty", "", BzErrFileRead, "empty"},
        {"one byte", "B", BzErrFileRead, "empty"},
        {"text", "hello, world\n", BzErrBadHeader, "not a picture this reader knows"},
        {"PNG header cut off", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), BzErrFileRead, "PNG: "},
        {"PGM without pixels", "P5\n4 4\n255\n", BzErrFileRead, "Netpbm"},
        {"PGM a pixel short", "P5 # size follows\n2 2\n255\n\x01\x02\x03", BzErrFileRead, "Netpbm"},
        {"PGM sample above maxval", "P5\n1 1\n200\n\xC9", BzErrBadHeader, "above maxval"},
        {"plain PGM sample above maxval", "P2\n1 1\n9\n10\n", BzErrBadHeader, "maxval"},
        {"PGM maxval 0", "P5\n1 1\n0\n", BzErrBadHeader, "maxval 0"},
        {"PGM maxval beyond 16 bits", "P5\n1 1\n65536\n\x01\x02", BzErrBadHeader, "bad header"},
        {"PGM header cut off", "P5\n4 4\n", BzErrFileRead, "header"},
        {"PGM width beyond 32 bits", "P5\n99999999999 1\n255\n\x01", BzErrBadHeader, "bad header"},
        {"PGM letter for a size", "P5\nx 1\n255\n\x01", BzErrBadHeader, "bad header"},
        {"PGM width 0", "P5\n0 1\n255\n", BzErrImageSize, "0 x 1"},
        // Refused from the header, before any pixel buffer is made.
        {"huge PGM", "P5\n70000 70000\n255\n\x01\x02", BzErrImageSize, "scale it down"},
        {"BMP short header", "BM\x10\x00", BzErrFileRead, ""},
        {"GIF without a frame", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), BzErrBadHeader, "GIF: "},
        {"TIFF without a directory", std::string("II*\0\0\0\0\0", 8), BzErrBadHeader, "TIFF: "},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("bad");
        ASSERT_TRUE(readertest::WriteBytes(path, c.bytes));
        EXPECT_EQ(picture.Load(path, &detail), c.code) << c.name << ": " << detail;
        EXPECT_NE(detail.find(c.detailPart), std::string::npos) << c.name << ": " << detail;
        EXPECT_EQ(picture.record()->image, nullptr) << c.name;
    }
    EXPECT_EQ(picture.Load(dir.File("missing.png"), &detail), BzErrFileOpen);
    EXPECT_EQ(picture.Load(dir.File(""), &detail), BzErrFileOpen) << "a folder";
    EXPECT_NE(detail.find("is a folder"), std::string::npos) << detail;
}

std::string Be32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

std::string Le(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

// A PNG chunk with its length and checksum.
std::string PngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return Be32(static_cast<uint32_t>(data.size())) + body + Be32(static_cast<uint32_t>(crc));
}

// A PNG of a header chunk, an empty data chunk and the end chunk.
std::string PngHeaderOnly(uint32_t width, uint32_t height, int bits, int colourType) {
    return std::string("\x89PNG\r\n\x1A\n", 8) +
           PngChunk("IHDR", Be32(width) + Be32(height) +
                                std::string{static_cast<char>(bits), static_cast<char>(colourType), 0, 0, 0}) +
           PngChunk("IDAT", "") + PngChunk("IEND", "");
}

// A BMP's headers (and colour table) naming width x height, without pixels.
std::string BmpHeaderOnly(int32_t width, int32_t height, int bits, uint32_t headerSize = 40) {
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const uint32_t entryBytes = headerSize == 12 ? 3 : 4;
    std::string out = "BM" + Le(0, 4) + Le(0, 4) + Le(14 + headerSize + entryBytes * colours, 4) + Le(headerSize, 4);
    if (headerSize == 12) return out + Le(static_cast<uint32_t>(width), 2) + Le(static_cast<uint32_t>(height), 2) +
                                 Le(1, 2) + Le(static_cast<uint32_t>(bits), 2) + std::string(3 * colours, '\x40');
    out += Le(static_cast<uint32_t>(width), 4) + Le(static_cast<uint32_t>(height), 4) + Le(1, 2) +
           Le(static_cast<uint32_t>(bits), 2) + std::string(headerSize - 16, '\0');
    return out + std::string(4 * colours, '\x40');
}

// A GIF of a screen and a first frame's descriptor (and its code size),
// with no pixel data.
std::string GifFrameOnly(uint16_t screenWidth, uint16_t screenHeight, uint16_t frameWidth, uint16_t frameHeight) {
    return "GIF89a" + Le(screenWidth, 2) + Le(screenHeight, 2) + std::string("\x80\x00\x00", 3) +
           std::string("\x00\x00\x00\xFF\xFF\xFF", 6) + "," + Le(0, 2) + Le(0, 2) + Le(frameWidth, 2) +
           Le(frameHeight, 2) + std::string("\x00\x02", 2);
}

// A little-endian TIFF directory of a grey page of width x height in one
// uncompressed strip that the file does not hold.
std::string TiffDirectoryOnly(uint32_t width, uint32_t height) {
    const struct {
        uint16_t tag, type;
        uint32_t value;
    } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1},
                   {262, 3, 1},     {273, 4, 200},   {278, 4, height}, {279, 4, width * height}};
    std::string out = std::string("II*\0", 4) + Le(8, 4) + Le(8, 2);
    for (const auto& e : entries) out += Le(e.tag, 2) + Le(e.type, 2) + Le(1, 4) + Le(e.value, 4);
    return out + Le(0, 4);
}

// A real JPEG with its frame header's size changed.
std::string JpegOfSize(uint16_t width, uint16_t height) {
    std::string jpeg = readertest::EncodeJpeg(readertest::Pattern(16, 16, 1), 90);
    const size_t sof = jpeg.find("\xFF\xC0");
    if (sof == std::string::npos) return std::string();
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width);
    return jpeg;
}

// Headers that name more than the reader's pixel cap, with no pixel data
// behind them: a reader that decoded anything before checking the size
// would report the missing data (514) or its memory (768), not 771. The
// BMPs that the library's loader would take are checked before it sees
// them.
TEST_F(ReaderPictureInput, PixelCapHoldsInEveryFormatBeforeAnythingIsDecoded) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"1-bit BMP 46341 x 46340", BmpHeaderOnly(46341, 46340, 1)},
        {"8-bit BMP 20000 x 20000", BmpHeaderOnly(20000, 20000, 8)},
        {"8-bit BMP, core header, 65535 x 65535", BmpHeaderOnly(65535, 65535, 8, 12)},
        {"24-bit BMP top-down 1 x 200000000", BmpHeaderOnly(1, -200000000, 24)},
        {"PNG 1 x 134217729 colour and alpha 16 bits", PngHeaderOnly(1, (1u << 27) + 1, 16, 6)},
        {"PNG 20000 x 20000", PngHeaderOnly(20000, 20000, 8, 0)},
        {"GIF frame 65535 x 65535 on a 1 x 1 screen", GifFrameOnly(1, 1, 65535, 65535)},
        {"GIF screen 65535 x 65535", GifFrameOnly(65535, 65535, 1, 1)},
        {"TIFF 20000 x 20000", TiffDirectoryOnly(20000, 20000)},
        {"JPEG 65500 x 65500", JpegOfSize(65500, 65500)},
        {"PGM 1 x 134217729", "P5\n1 134217729\n255\n"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const std::vector<uint8_t> bytes = Bytes(c.bytes);
        bzcli::GreyImage image;
        EXPECT_EQ(bzcli::DecodePictureBytes(bytes.data(), bytes.size(), &image, &detail), BzErrImageSize)
            << c.name << ": " << detail;
        EXPECT_NE(detail.find("at most 134217728 pixels"), std::string::npos) << c.name << ": " << detail;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
        const std::string path = dir.File("large");
        ASSERT_TRUE(readertest::WriteBytes(path, c.bytes));
        const long before = bz::testing::OutstandingBlocks();
        EXPECT_EQ(picture.Load(path, &detail), BzErrImageSize) << c.name << ": " << detail;
        EXPECT_EQ(bz::testing::OutstandingBlocks(), before) << c.name << ": the library's loader made a picture";
        EXPECT_EQ(picture.record()->image, nullptr) << c.name;
    }
    // Just within the cap, the same files are refused only for what they lack.
    const std::vector<uint8_t> within = Bytes(GifFrameOnly(1, 1, 8192, 16384));
    bzcli::GreyImage image;
    EXPECT_EQ(bzcli::DecodePictureBytes(within.data(), within.size(), &image, &detail), BzErrFileRead) << detail;
}

// libjpeg decodes data that stops early as grey and only warns: the data
// of a scan stopping at a marker, a component that never had its scan, or
// progressive refinements that never came. Each is a file cut short, read
// from a file or from memory, while whole files of every scan layout read.
TEST_F(ReaderPictureInput, JpegDataThatStopsBeforeThePictureEndsIsCutShort) {
    const Samples rgb = readertest::Pattern(64, 48, 3);
    const struct {
        const char* name;
        readertest::JpegScans scans;
    } layouts[] = {{"interleaved", readertest::JpegScans::Interleaved},
                   {"with restart markers", readertest::JpegScans::Restarts},
                   {"progressive", readertest::JpegScans::Progressive},
                   {"a scan per component", readertest::JpegScans::OneScanPerComponent}};
    const std::string end("\xFF\xD9", 2);
    for (const auto& layout : layouts) {
        const std::string whole = readertest::EncodeJpeg(rgb, 90, readertest::JpegInk::None, layout.scans);
        std::vector<size_t> scans;  // where each scan's header starts
        for (size_t at = whole.find("\xFF\xDA"); at != std::string::npos; at = whole.find("\xFF\xDA", at + 2))
            scans.push_back(at);
        ASSERT_FALSE(scans.empty()) << layout.name;
        ASSERT_EQ(whole.compare(whole.size() - 2, 2, end), 0) << layout.name;
        std::vector<std::pair<std::string, std::string>> files = {
            {"whole", whole},
            {"the last scan's data stopping at the end marker",
             whole.substr(0, (scans.back() + whole.size()) / 2) + end},
            {"the first scan's data stopping at the end marker",
             whole.substr(0, scans.front() + (scans.size() > 1 ? (scans[1] - scans[0]) / 2 : 40)) + end},
        };
        if (scans.size() > 1) files.push_back({"the end marker before the last scan", whole.substr(0, scans.back()) + end});
        for (const auto& file : files) {
            const int expected = file.first == std::string("whole") ? BzOk : BzErrFileRead;
            const std::vector<uint8_t> bytes = Bytes(file.second);
            bzcli::GreyImage image;
            EXPECT_EQ(bzcli::DecodePictureBytes(bytes.data(), bytes.size(), &image, &detail), expected)
                << layout.name << ", " << file.first << ": " << detail;
            const std::string path = dir.File("photo.jpg");
            ASSERT_TRUE(readertest::WriteBytes(path, file.second));
            EXPECT_EQ(picture.Load(path, &detail), expected) << layout.name << ", " << file.first << ": " << detail;
        }
    }
}

// A TIFF is read a band of strips at a time, or a row at a time where one
// strip holds more than a band (2^20 pixels): the two give the same greys,
// in every orientation that flips rows or columns.
TEST_F(ReaderPictureInput, TiffReadsAlikeInBandsAndInRowsInEveryOrientation) {
    const Samples rgba = readertest::Pattern(1025, 1024, 4);
    const std::vector<uint8_t> upright = readertest::ExpectedGrey(rgba);
    const struct {
        int orientation;
        bool flipRows, flipColumns;
    } orientations[] = {{ORIENTATION_TOPLEFT, false, false},
                        {ORIENTATION_BOTLEFT, true, false},
                        {ORIENTATION_TOPRIGHT, false, true},
                        {ORIENTATION_BOTRIGHT, true, true}};
    for (const auto& o : orientations) {
        std::vector<uint8_t> expected(upright.size());
        for (int y = 0; y < rgba.height; ++y)
            for (int x = 0; x < rgba.width; ++x)
                expected[static_cast<size_t>(y) * rgba.width + x] =
                    upright[static_cast<size_t>(o.flipRows ? rgba.height - 1 - y : y) * rgba.width +
                            (o.flipColumns ? rgba.width - 1 - x : x)];
        std::vector<std::vector<uint8_t>> read;
        for (const int rowsPerStrip : {1, rgba.height}) {
            const std::string path = dir.File("page.tif");
            ASSERT_TRUE(readertest::WriteBytes(
                path, readertest::EncodeTiff(rgba, COMPRESSION_ADOBE_DEFLATE, rowsPerStrip, o.orientation)));
            ASSERT_EQ(picture.Load(path, &detail), BzOk) << o.orientation << ": " << detail;
            read.push_back(RecordPixels(picture.record()));
            ASSERT_EQ(read.back().size(), expected.size());
            int worst = 0;
            for (size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs(read.back()[i] - expected[i]));
            // libtiff multiplies colour by alpha and rounds on its own.
            EXPECT_LE(worst, 1) << "orientation " << o.orientation << ", " << rowsPerStrip << " rows a strip";
        }
        EXPECT_EQ(read[0], read[1]) << "orientation " << o.orientation;
    }
}

// Inputs that once broke the fuzz target end cleanly here too, so that the
// sanitizer builds of the tests keep them fixed.
TEST_F(ReaderPictureInput, FuzzRegressionInputsEndCleanly) {
    const std::string folder = std::string(BZDECODE_SOURCE_DIR) + "/fuzz/regressions/picture_input";
    int count = 0;
    // The iterator gives the files in no fixed order and does not enter subfolders. It throws if
    // the folder does not exist, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::vector<uint8_t> bytes = Bytes(readertest::ReadBytes(entry.path().string()));
        bzcli::GreyImage image;
        const int result = bzcli::DecodePictureBytes(bytes.data(), bytes.size(), &image, &detail);
        // No particular result is expected of these inputs; what counts is that a success has a
        // matching size and a failure has an explanation.
        if (result == BzOk) EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height);
        else EXPECT_FALSE(detail.empty()) << entry.path();
        // Without the count, an empty folder would let the test pass with nothing checked.
        ++count;
    }
    EXPECT_GT(count, 0);
}

}  // namespace

#endif  // _WIN32
