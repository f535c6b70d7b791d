// Pictures of one pixel, one column and one row through every entry point:
// loaded from a BMP file, decoded, painted, and read by the reader engine.
// Such a picture holds no symbol; each call must still end with its defined
// result and leave the record and the pixels as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "bzreader.h"
#include "support/grey_picture.h"
#include "support/test_canvas.h"

namespace {

constexpr uint32_t kUntouched = 0x00ABCDEF;  // not a grey
constexpr int32_t kRaster = 24;

struct Degenerate {
    int32_t width, height;
};

// Black and white only, so that a 1-bit file holds the picture exactly.
std::vector<bztest::GreyPicture> Contents(Degenerate size) {
    std::vector<bztest::GreyPicture> pictures;
    for (int kind = 0; kind < 3; ++kind) {
        bztest::GreyPicture p;
        p.width = size.width;
        p.height = size.height;
        p.pixels.resize(static_cast<size_t>(size.width) * size.height);
        for (size_t i = 0; i < p.pixels.size(); ++i)
            p.pixels[i] = kind == 0 ? 255 : kind == 1 ? 0 : (i % 2 == 0 ? 0 : 255);
        pictures.push_back(p);
    }
    return pictures;
}

std::string TempPath(Degenerate size, int bits) {
    return testing::TempDir() + bztest::ProcessUniqueName("bz_degenerate") + "_" +
           std::to_string(size.width) + "x" + std::to_string(size.height) + "_" +
           std::to_string(bits) + ".bmp";
}

bool SameRecord(const BzBarImage& a, const BzBarImage& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

uint32_t Grey(uint8_t v) { return static_cast<uint32_t>(v) * 0x010101u; }

// Paints the record at (0, 0) and checks every raster pixel: pixel (x, y)
// of the picture covers scale x scale raster pixels; the rest is untouched.
void ExpectPainted(BzBarImage* record, int scale) {
    bztest::TestCanvas canvas(kRaster, kRaster, kUntouched);
    BzBarImage before;
    std::memcpy(&before, record, sizeof before);
    const std::vector<uint8_t> pixels(record->image,
                                      record->image + static_cast<size_t>(record->width) * record->height);
    ASSERT_EQ(BzShowBarImage(record, canvas.dc(), 0, 0, static_cast<float>(scale)), BzOk);
    EXPECT_TRUE(SameRecord(*record, before));
    EXPECT_EQ(0, std::memcmp(record->image, pixels.data(), pixels.size()));
    const std::vector<uint32_t> raster = canvas.Pixels();
    for (int32_t y = 0; y < kRaster; ++y) {
        for (int32_t x = 0; x < kRaster; ++x) {
            const bool inside = x < record->width * scale && y < record->height * scale;
            const uint32_t expected =
                inside ? Grey(pixels[static_cast<size_t>(y / scale) * record->width + x / scale])
                       : kUntouched;
            ASSERT_EQ(raster[static_cast<size_t>(y) * canvas.stride() + x], expected)
                << "raster (" << x << ", " << y << ") at scale " << scale;
        }
    }
}

void ExpectEngineFindsNothing(const bztest::GreyPicture& picture) {
    const std::vector<uint8_t> pixels = picture.pixels;
    const bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
    EXPECT_EQ(bzreader::Read(view).status, bzreader::Status::NotFound);
    EXPECT_TRUE(bzreader::ReadAll(view).empty());
    BzrResult result;
    EXPECT_EQ(BzrRead(picture.pixels.data(), picture.width, picture.height, 0, 2, 0.0, &result),
              BzrNotFound);
    EXPECT_EQ(result.payload, nullptr);
    BzrFreeResult(&result);
    EXPECT_EQ(picture.pixels, pixels) << "pixels changed";
}

TEST(DegeneratePicture, EveryEntryPointEndsWithItsResult) {
    // 4099 is past the decoder's 1000-entry profile and 3000-entry arrays.
    const Degenerate sizes[] = {{1, 1}, {1, 2}, {2, 1}, {1, 4099}, {4099, 1}};
    for (const Degenerate& size : sizes) {
        for (const bztest::GreyPicture& picture : Contents(size)) {
            for (int bits : {1, 8}) {
                SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", "
                                                << bits << " bits, first pixel "
                                                << int{picture.pixels[0]});
                const std::string path = TempPath(size, bits);
                ASSERT_TRUE(bztest::WriteBmp(picture, bits, path));
                BzBarImage record;
                BzPDF417Init(&record);
                std::memset(record.data, 0x5A, sizeof record.data);
                record.dataLength = 33;
                const int loaded = BzLoadBmpfile(path.c_str(), &record);
                std::remove(path.c_str());
                ASSERT_EQ(loaded, BzOk);
                ASSERT_EQ(record.width, size.width);
                ASSERT_EQ(record.height, size.height);
                ASSERT_EQ(0, std::memcmp(record.image, picture.pixels.data(), picture.pixels.size()));
                EXPECT_EQ(record.dataLength, 33);  // the loader leaves the result alone

                // No symbol: 0, and the record is byte for byte as it was.
                BzBarImage before;
                std::memcpy(&before, &record, sizeof before);
                EXPECT_EQ(BzPDF417Decode(&record), BzNotDecoded);
                EXPECT_TRUE(SameRecord(record, before));
                EXPECT_EQ(0, std::memcmp(record.image, picture.pixels.data(), picture.pixels.size()));

                ExpectPainted(&record, 1);
                ExpectPainted(&record, 2);
                BzPDF417MemoryFree(&record);
                EXPECT_EQ(record.image, nullptr);
            }
            ExpectEngineFindsNothing(picture);
        }
    }
}

}  // namespace
