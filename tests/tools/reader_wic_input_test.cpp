// Picture input of the reader on Windows: PNG, GIF, TIFF and JPEG through
// the Windows Imaging Component, turned grey by the same rule as on other
// platforms; PNG layout checks; BMP and PGM under names outside the
// ANSI code page; the UTF-8 and UTF-16 conversions behind them.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "file_names.h"
#include "picture_input.h"
#include "reader_wic_windows_files.h"

namespace {

// Writes small pictures to a scratch directory, loads them through bzcli::Picture and compares the
// greys of its record, or the error code and message, with values worked out from the same source
// data. The fixture keeps one Picture and one message string per test, so a second load in a test
// also shows that nothing of the first remains. The later tests turn to names: how a UTF-8 path
// becomes bytes for ANSI calls, or UTF-16 for wide ones.
constexpr int32_t kWidth = 7, kHeight = 3;

// A 7 x 3 picture with a different grey in every pixel.
std::vector<uint8_t> Gradient() {
    // 10 * x stays within 0 to 60 and rows are 80 apart, so levels cannot repeat: (6, 0) is 63 and
    // (0, 1) is 83. The largest, 60 + 160 + 3 = 223, fits a byte.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(static_cast<uint8_t>(10 * x + 80 * y + 3));
    return pixels;
}

// Copies width x height bytes from image, which takes the rows to lie one after another without
// padding. Callers assert BzOk and the size first, since a failed load leaves image null.
std::vector<uint8_t> RecordPixels(BzBarImage* record) {
    return std::vector<uint8_t>(record->image,
                                record->image + static_cast<size_t>(record->width) * record->height);
}

// Colours and the greys they must become: (R + G + B) / 3, rounded down,
// as the library's loader makes its colour-table entries grey.
struct ColourCase {
    uint8_t red, green, blue, grey;
};
// A single full channel gives 85 whichever it is, so a weighted grey would fail here. {200, 100,
// 50} sums to 350 and gives 116, {1, 1, 0} gives 0: rounding to nearest would make them 117 and 1.
const ColourCase kColours[] = {
    {255, 0, 0, 85},     {0, 255, 0, 85},    {0, 0, 255, 85},    {255, 255, 255, 255},
    {0, 0, 0, 0},        {200, 100, 50, 116}, {17, 17, 17, 17},  {10, 240, 130, 126},
    {128, 128, 128, 128}, {1, 1, 0, 0},
};
constexpr int kColourCount = static_cast<int>(sizeof kColours / sizeof kColours[0]);

class ReaderWicInput : public ::testing::Test {
protected:
    // Loads the file and expects exactly these greys, width x height.
    void ExpectGreys(const std::string& path, int32_t width, int32_t height,
                     const std::vector<uint8_t>& greys) {
        // ASSERT leaves this helper only, not the test that called it. The size must be right
        // before RecordPixels uses it to find the end of the buffer.
        ASSERT_EQ(picture.Load(path, &detail), BzOk) << detail;
        ASSERT_EQ(picture.record()->width, width);
        ASSERT_EQ(picture.record()->height, height);
        EXPECT_EQ(RecordPixels(picture.record()), greys);
        // A successful load must also leave no message, even when the load before it failed and
        // set one.
        EXPECT_TRUE(detail.empty()) << detail;
    }

    wintest::ScratchDirectory dir;
    bzcli::Picture picture;
    std::string detail;
};

TEST_F(ReaderWicInput, GreyPngKeepsItsLevels) {
    const std::vector<uint8_t> grey = Gradient();
    const std::wstring path = dir.WideFile(L"grey.bmp");  // the name does not decide
    ASSERT_TRUE(wintest::EncodeWithWic(path, GUID_ContainerFormatPng, GUID_WICPixelFormat8bppGray,
                                       kWidth, kHeight, kWidth, grey));
    ExpectGreys(dir.File(L"grey.bmp"), kWidth, kHeight, grey);
}

TEST_F(ReaderWicInput, ColourPngBecomesGreyByTheLoadersRule) {
    // One row of colours, blue, green, red in each pixel.
    std::vector<uint8_t> bgr, greys;
    for (const ColourCase& c : kColours) {
        bgr.insert(bgr.end(), {c.blue, c.green, c.red});
        greys.push_back(c.grey);
    }
    const std::wstring path = dir.WideFile(L"colour.png");
    ASSERT_TRUE(wintest::EncodeWithWic(path, GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR,
                                       kColourCount, 1, 3 * kColourCount, bgr));
    ExpectGreys(dir.File(L"colour.png"), kColourCount, 1, greys);
}

TEST_F(ReaderWicInput, AlphaIsLaidOverWhite) {
    // Fully transparent pixels are white, half transparent ones halfway.
    std::vector<uint8_t> bgra, greys;
    int i = 0;
    for (const ColourCase& c : kColours) {
        const unsigned alpha = i % 3 == 0 ? 0 : i % 3 == 1 ? 128 : 255;
        bgra.insert(bgra.end(), {c.blue, c.green, c.red, static_cast<uint8_t>(alpha)});
        // The colour is made grey first, then mixed with white; adding 127 rounds the division to
        // nearest. Entry 1, green with grey 85 and alpha 128: (85 x 128 + 255 x 127 + 127) / 255 =
        // 43392 / 255, so 170. Alpha 0 gives 255 and alpha 255 gives the grey unchanged.
        greys.push_back(static_cast<uint8_t>((c.grey * alpha + 255 * (255 - alpha) + 127) / 255));
        ++i;
    }
    const std::wstring path = dir.WideFile(L"alpha.png");
    ASSERT_TRUE(wintest::EncodeWithWic(path, GUID_ContainerFormatPng, GUID_WICPixelFormat32bppBGRA,
                                       kColourCount, 1, 4 * kColourCount, bgra));
    ExpectGreys(dir.File(L"alpha.png"), kColourCount, 1, greys);
}

TEST_F(ReaderWicInput, GifPaletteColoursBecomeGrey) {
    // Palette entry i holds colour i of the table; the picture uses the
    // entries in a pattern over two rows.
    std::vector<uint32_t> palette;
    for (const ColourCase& c : kColours)
        palette.push_back(uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
    const int32_t width = 12, height = 2;
    std::vector<uint8_t> indices, greys;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 3 and 10 share no factor, so ten neighbouring x reach all ten entries, and a width
            // of 12 uses the whole palette in each row. The y term starts row 1 at entry 5, so
            // swapped rows would show.
            const int entry = (x * 3 + y * 5) % kColourCount;
            indices.push_back(static_cast<uint8_t>(entry));
            greys.push_back(kColours[entry].grey);
        }
    const std::wstring path = dir.WideFile(L"palette.gif");
    ASSERT_TRUE(wintest::EncodeWithWic(path, GUID_ContainerFormatGif, GUID_WICPixelFormat8bppIndexed,
                                       width, height, width, indices, palette));
    ExpectGreys(dir.File(L"palette.gif"), width, height, greys);
}

TEST_F(ReaderWicInput, TiffInGreyAndInColour) {
    const std::vector<uint8_t> grey = Gradient();
    const std::wstring greyPath = dir.WideFile(L"grey.tif");
    ASSERT_TRUE(wintest::EncodeWithWic(greyPath, GUID_ContainerFormatTiff,
                                       GUID_WICPixelFormat8bppGray, kWidth, kHeight, kWidth, grey));
    ExpectGreys(dir.File(L"grey.tif"), kWidth, kHeight, grey);

    std::vector<uint8_t> bgr, greys;
    for (const ColourCase& c : kColours) {
        bgr.insert(bgr.end(), {c.blue, c.green, c.red});
        greys.push_back(c.grey);
    }
    const std::wstring colourPath = dir.WideFile(L"colour.tiff");
    ASSERT_TRUE(wintest::EncodeWithWic(colourPath, GUID_ContainerFormatTiff,
                                       GUID_WICPixelFormat24bppBGR, kColourCount, 1,
                                       3 * kColourCount, bgr));
    // The same Picture still holds the 7 x 3 grey file; this load must replace both size and
    // pixels with 10 x 1.
    ExpectGreys(dir.File(L"colour.tiff"), kColourCount, 1, greys);
}

TEST_F(ReaderWicInput, JpegIsReadCloseToItsGreys) {
    // JPEG is lossy: a flat picture of two halves keeps its levels nearly.
    const int32_t width = 32, height = 16;
    std::vector<uint8_t> pixels(width * height);
    // The edge at x = 16 lies on a border of JPEG's 8 x 8 blocks, so each block is flat and loses
    // little.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] = x < width / 2 ? 40 : 220;
    const std::wstring path = dir.WideFile(L"photo.jpg");
    ASSERT_TRUE(wintest::EncodeWithWic(path, GUID_ContainerFormatJpeg, GUID_WICPixelFormat8bppGray,
                                       width, height, width, pixels));
    ASSERT_EQ(picture.Load(dir.File(L"photo.jpg"), &detail), BzOk) << detail;
    ASSERT_EQ(picture.record()->width, width);
    ASSERT_EQ(picture.record()->height, height);
    const std::vector<uint8_t> loaded = RecordPixels(picture.record());
    for (int y = 0; y < height; ++y)
        for (int x : {2, 5, 26, 29}) EXPECT_NEAR(loaded[y * width + x], pixels[y * width + x], 8);
}

TEST_F(ReaderWicInput, PngCutInItsImageDataEndsTooEarly) {
    std::vector<uint8_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7919) >> 3);
    const std::wstring whole = dir.WideFile(L"whole.png"), cut = dir.WideFile(L"cut.png");
    ASSERT_TRUE(wintest::EncodeWithWic(whole, GUID_ContainerFormatPng, GUID_WICPixelFormat8bppGray,
                                       64, 64, 64, pixels));
    const std::string bytes = wintest::ReadBytes(whole);
    // The signature and header chunk take 33 bytes, so half of more than 200 bytes cuts the file
    // behind them, not inside them.
    ASSERT_GT(bytes.size(), 200u);
    ASSERT_TRUE(wintest::WriteBytes(cut, bytes.substr(0, bytes.size() / 2)));
    EXPECT_EQ(picture.Load(dir.File(L"cut.png"), &detail), BzErrFileRead);
    EXPECT_EQ(detail, "the PNG file stops before its end chunk");
    EXPECT_EQ(picture.record()->image, nullptr);
    // Cut just before the end chunk's last byte: still too short.
    ASSERT_TRUE(wintest::WriteBytes(cut, bytes.substr(0, bytes.size() - 1)));
    // The missing byte belongs to the end chunk's checksum: the image data is complete, yet the
    // file is refused.
    EXPECT_EQ(picture.Load(dir.File(L"cut.png"), &detail), BzErrFileRead);
    // The uncut file loads, so the refusals came from the cuts, and picture is usable again after
    // two failed loads.
    ExpectGreys(dir.File(L"whole.png"), 64, 64, pixels);
}

TEST_F(ReaderWicInput, FailuresGiveTheLibrarysCodes) {
    // The same codes as the libraries give elsewhere for these files.
    std::string hugePng("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    // Width and height are big-endian: 00 01 11 70 is 0x11170 = 70000. The explicit length of 13
    // keeps the zero bytes, at which a plain literal would end.
    hugePng += std::string("\x00\x01\x11\x70\x00\x01\x11\x70\x08\x00\x00\x00\x00", 13);  // 70000 x 70000
    // The checksum field completes the header chunk, at 16 + 13 + 4 = 33 bytes, so this file is
    // not refused as cut off there.
    hugePng += std::string(4, '\0');
    const struct {
        const char* name;
        // A row given as a plain literal ends at its first zero byte, so the short BMP is the
        // three bytes B, M and 0x10. Rows that need zero bytes inside pass a length instead.
        std::string bytes;
        int code;
        const char* detailPart;
    } cases[] = {
        {"empty", "", BzErrFileRead, ""},
        {"one byte", "B", BzErrFileRead, ""},
        {"text", "hello, world\n", BzErrBadHeader, "not a picture this reader knows (it reads BMP, PNG"},
        {"cut-off PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), BzErrFileRead,
         "no complete header chunk"},
        {"PNG of size 0", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string(17, '\0'),
         BzErrImageSize, "0 x 0"},
        // Refused from the header, before the decoder makes a pixel buffer.
        {"huge PNG", hugePng, BzErrImageSize, "scale it down"},
        {"PNG without its data", hugePng.substr(0, 8) + std::string("\0\0\0\x0DIHDR", 8) +
                                     std::string("\0\0\0\x10\0\0\0\x10\x08\0\0\0\0", 13) +
                                     std::string(4, '\0'),
         BzErrFileRead, "before its end chunk"},
        {"GIF of nothing but its signature", "GIF89a\x01\x00\x01\x00", BzErrBadHeader,
         "Windows Imaging Component: "},
        {"PGM without pixels", "P5\n4 4\n255\n", BzErrFileRead, ""},
        {"PGM a pixel short", "P5 # size follows\n2 2\n255\n\x01\x02\x03", BzErrFileRead, ""},
        {"PGM maxval 0", "P5\n1 1\n0\n", BzErrBadHeader, "maxval 0"},
        {"PGM header cut off", "P5\n4 4\n", BzErrFileRead, ""},
        {"PGM width beyond 32 bits", "P5\n99999999999 1\n255\n\x01", BzErrBadHeader, "bad header"},
        {"PGM width 0", "P5\n0 1\n255\n", BzErrImageSize, ""},
        {"BMP short header", "BM\x10\x00", BzErrFileRead, ""},
        {"huge PGM", "P5\n70000 70000\n255\n\x01\x02", BzErrImageSize, ""},
    };
    // One file name and one picture serve every row, so each load also starts from what the row
    // before left. The name has no extension, so the kind must come from the bytes.
    for (const auto& c : cases) {
        ASSERT_TRUE(wintest::WriteBytes(dir.WideFile(L"bad"), c.bytes));
        EXPECT_EQ(picture.Load(dir.File(L"bad"), &detail), c.code) << c.name << ": " << detail;
        EXPECT_NE(detail.find(c.detailPart), std::string::npos) << c.name << ": " << detail;
        EXPECT_EQ(picture.record()->image, nullptr) << c.name;
    }
    EXPECT_EQ(picture.Load(dir.File(L"missing.png"), &detail), BzErrFileOpen);
}

TEST_F(ReaderWicInput, NetpbmAndColourBmpAreReadByTheToolItself) {
    // Plain PGM and a 24-bit BMP, which the library's loader refuses.
    ASSERT_TRUE(wintest::WriteBytes(dir.WideFile(L"plain.pgm"), "P2\n2 1\n255\n7 250\n"));
    ExpectGreys(dir.File(L"plain.pgm"), 2, 1, {7, 250});
    // These 30 bytes give pixel data at 0x36 = 54, an info header of 0x28 = 40 bytes, size 1 x 1,
    // one plane and 0x18 = 24 bits, little-endian. The 24 zero bytes that follow fill the rest of
    // the 54, compression 0 among them.
    std::string bmp("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 30);
    bmp += std::string(24, '\0');
    bmp += std::string("\x0A\x14\x1F\0", 4);  // blue 10, green 20, red 31, padding
    ASSERT_TRUE(wintest::WriteBytes(dir.WideFile(L"colour.bmp"), bmp));
    // (10 + 20 + 31) / 3 = 61 / 3, rounded down to 20.
    ExpectGreys(dir.File(L"colour.bmp"), 1, 1, {20});
}

TEST_F(ReaderWicInput, PgmIsReadByTheReaderItself) {
    const std::vector<uint8_t> grey = Gradient();
    std::string bytes = wintest::EncodePgm(kWidth, kHeight, grey);
    bytes += "trailing bytes are not pixels";
    ASSERT_TRUE(wintest::WriteBytes(dir.WideFile(L"a.pgm"), bytes));
    ExpectGreys(dir.File(L"a.pgm"), kWidth, kHeight, grey);
}

// Names with characters of several scripts: 'ü' and 'ß' exist in the usual
// Western ANSI code page, 'π' and the Cyrillic letters do not.
const wchar_t kNonAnsiBmp[] = L"Gr\u00FC\u00DFe_\u03C0.bmp";
const wchar_t kNonAnsiPgm[] = L"\u0421\u043A\u0430\u043D_\u03C0.pgm";
const wchar_t kNonAnsiPng[] = L"\u5199\u771F_\u03C0.png";

// The ANSI code page's bytes for name, when it has an exact form there.
bool HasAnsiForm(const std::wstring& name) {
    // With no buffer, WideCharToMultiByte only reports the length it needs and sets usedDefault if
    // a character had to be replaced. WC_NO_BEST_FIT_CHARS stops lookalikes from passing as exact.
    // The call refuses this flag and pointer for UTF-8, so the test checks GetACP first.
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr,
                                           0, nullptr, &usedDefault);
    return length > 0 && !usedDefault;
}

bool IsAscii(const std::string& text) {
    // char may be signed, and a byte such as 0xCF would then compare as negative without the cast.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

TEST_F(ReaderWicInput, BmpUnderANameOutsideTheAnsiCodePageLoads) {
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "the ANSI code page is UTF-8: every name has a form";
    ASSERT_FALSE(HasAnsiForm(kNonAnsiBmp));
    const std::vector<uint8_t> grey = Gradient();
    const std::wstring wide = dir.WideFile(kNonAnsiBmp);
    // The file must exist before AnsiFileName is asked, as a short name belongs to a file on disk.
    ASSERT_TRUE(wintest::WriteBytes(wide, wintest::EncodeGreyBmp(kWidth, kHeight, grey)));

    // The loader gets the file's short name, which opens the same file.
    std::string narrow, why;
    ASSERT_EQ(bzcli::AnsiFileName(dir.File(kNonAnsiBmp), &narrow, &why), BzOk) << why;
    EXPECT_TRUE(IsAscii(narrow)) << narrow;
    EXPECT_EQ(narrow.find("\xCF\x80"), std::string::npos);  // no UTF-8 'π'
    FILE* file = std::fopen(narrow.c_str(), "rb");
    ASSERT_NE(file, nullptr) << narrow;
    std::fclose(file);

    ExpectGreys(dir.File(kNonAnsiBmp), kWidth, kHeight, grey);
}

TEST_F(ReaderWicInput, NameWithAnExactAnsiFormIsPassedAsThoseBytes) {
    // The name is too long for the 8.3 form, so a short name would differ, and a narrow path
    // ending in these 14 characters shows that the long name was kept.
    const std::wstring name = L"plain-name.bmp";
    const std::vector<uint8_t> grey = Gradient();
    ASSERT_TRUE(wintest::WriteBytes(dir.WideFile(name), wintest::EncodeGreyBmp(kWidth, kHeight, grey)));
    std::string narrow, why;
    ASSERT_EQ(bzcli::AnsiFileName(dir.File(name), &narrow, &why), BzOk) << why;
    const std::string utf8 = dir.File(name);
    // The folder may hold non-ASCII characters; the file's own part is kept.
    EXPECT_EQ(narrow.substr(narrow.size() - name.size()), "plain-name.bmp");
    ExpectGreys(utf8, kWidth, kHeight, grey);
}

TEST_F(ReaderWicInput, NameWithoutAnsiFormOrShortNameIsRefused) {
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "the ANSI code page is UTF-8: every name has a form";
    // No file, so no short name either.
    std::string narrow, why;
    EXPECT_EQ(bzcli::AnsiFileName(dir.File(L"missing_\u03C0.bmp"), &narrow, &why), BzErrFileOpen);
    EXPECT_NE(why.find("outside the ANSI code page"), std::string::npos) << why;
    // These bytes cannot become UTF-16 at all, so the message names the encoding instead of the
    // code page.
    EXPECT_EQ(bzcli::AnsiFileName("\xFF\xFE not UTF-8", &narrow, &why), BzErrFileOpen);
    EXPECT_NE(why.find("UTF-8"), std::string::npos) << why;
}

TEST_F(ReaderWicInput, PgmAndPngUnderNonAsciiNamesLoad) {
    const std::vector<uint8_t> grey = Gradient();
    ASSERT_TRUE(wintest::WriteBytes(dir.WideFile(kNonAnsiPgm), wintest::EncodePgm(kWidth, kHeight, grey)));
    ExpectGreys(dir.File(kNonAnsiPgm), kWidth, kHeight, grey);
    ASSERT_TRUE(wintest::EncodeWithWic(dir.WideFile(kNonAnsiPng), GUID_ContainerFormatPng,
                                       GUID_WICPixelFormat8bppGray, kWidth, kHeight, kWidth, grey));
    ExpectGreys(dir.File(kNonAnsiPng), kWidth, kHeight, grey);
}

TEST(ReaderFileNames, Utf8AndUtf16ConvertBothWays) {
    const std::wstring wide = L"Gr\u00FC\u00DFe_\u03C0_\U0001F600.bmp";  // a pair of surrogates too
    const std::string utf8 = bzcli::Utf8FromWide(wide);
    // The literal is split before the e because a hex escape takes in every hex digit after it,
    // and 9Fe would be read as one number. The last character before the dot is two UTF-16 units
    // but four UTF-8 bytes.
    EXPECT_EQ(utf8, "Gr\xC3\xBC\xC3\x9F" "e_\xCF\x80_\xF0\x9F\x98\x80.bmp");
    std::wstring back;
    ASSERT_TRUE(bzcli::WideFromUtf8(utf8, &back));
    EXPECT_EQ(back, wide);
    EXPECT_FALSE(bzcli::WideFromUtf8("\xC3", &back));          // cut-off sequence
    // Decoded leniently, C0 AF would give U+002F, the slash, whose only valid form is the single
    // byte 2F.
    EXPECT_FALSE(bzcli::WideFromUtf8("\xC0\xAF", &back));      // overlong form
    EXPECT_TRUE(bzcli::WideFromUtf8("", &back));
    EXPECT_TRUE(back.empty());
}

TEST(ReaderFileNames, OpenFileUsesTheUtf16Name) {
    wintest::ScratchDirectory dir;
    const std::wstring name = L"\u03B1\u03B2\u03B3.txt";
    FILE* file = bzcli::OpenFile(dir.File(name), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_GE(std::fputs("abc", file), 0);
    // Closing writes out the buffered text; read earlier, the file could still be empty.
    std::fclose(file);
    EXPECT_EQ(wintest::ReadBytes(dir.WideFile(name)), "abc");
    EXPECT_EQ(bzcli::OpenFile("\xFF not UTF-8", "rb"), nullptr);
}

}  // namespace

#endif
