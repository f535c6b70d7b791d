// The thinnest pictures of the largest sizes the five functions take:
// one column of 2^31 - 1 rows and one row of 2^31 - 1 columns (2 GB each),
// and 10^8 pixels either way, decoded and painted. A decode ends with 0,
// holds at most 1.5 x the picture + 16 MB and leaves the record and the
// pixels as they were; a paint whose padded copy would pass 2^31 - 1 bytes
// is refused, the largest it takes is painted. A program of its own (CTest
// label "huge"), built for the plain and the sanitizer builds, so that
// every size and index of these shapes runs under UndefinedBehaviorSanitizer
// and AddressSanitizer; one test at a time, for the memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bzdecode.h"
#include "core/memory.h"
#include "support/test_canvas.h"

namespace {

constexpr int32_t kLargest = 2147483647;
constexpr uint32_t kUntouched = 0x00ABCDEF;

// A checksum of every byte, eight at a time: a copy of 2 GB to compare
// with would double the test's memory.
uint64_t Checksum(const std::vector<uint8_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= pixels.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, &pixels[i], 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < pixels.size(); ++i) h = (h ^ pixels[i]) * 1099511628211ull;
    return h;
}

// White paper with dark marks where the stages look: runs of dark pixels
// at a few places along the picture (near its start, middle and end, the
// last ten pixels among them), isolated dark pixels, and a stretch of
// noise.
std::vector<uint8_t> ThinPicture(int64_t pixelCount) {
    std::vector<uint8_t> pixels(static_cast<size_t>(pixelCount), 255);
    const auto mark = [&](int64_t from, int64_t count, uint8_t grey) {
        for (int64_t i = from; i < from + count && i < pixelCount; ++i)
            pixels[static_cast<size_t>(i)] = grey;
    };
    mark(3, 12, 0);
    mark(pixelCount / 2, 9, 40);
    mark(pixelCount / 2 + 100, 1, 0);
    mark(pixelCount - 10, 10, 10);
    uint32_t state = 7;
    for (int64_t i = pixelCount / 3; i < pixelCount / 3 + 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(state >> 24);
    }
    return pixels;
}

BzBarImage RecordOf(std::vector<uint8_t>* pixels, int32_t width, int32_t height) {
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels->data();
    record.width = width;
    record.height = height;
    std::memset(record.data, 0x5A, sizeof record.data);
    record.dataLength = 17;
    return record;
}

bool SameRecord(const BzBarImage& a, const BzBarImage& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Decodes the picture: 0, within the heap bound, and nothing changed.
void ExpectThinDecode(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels = ThinPicture(static_cast<int64_t>(width) * height);
    const uint64_t checksum = Checksum(pixels);
    BzBarImage record = RecordOf(&pixels, width, height);
    const BzBarImage before = record;
    bz::testing::ResetPeakBytes();
    const std::size_t held = bz::testing::PeakBytes();
    EXPECT_EQ(BzPDF417Decode(&record), BzNotDecoded);
    const double picture = static_cast<double>(pixels.size());
    EXPECT_LE(static_cast<double>(bz::testing::PeakBytes() - held), 1.5 * picture + 16e6);
    EXPECT_TRUE(SameRecord(record, before));
    EXPECT_EQ(Checksum(pixels), checksum) << "pixels changed";
}

// Paints the picture at (0, 0), its own size, into an 8 x 8 raster: 1 and
// the raster's pixels are the picture's corner, or `refused` with the
// raster untouched; the record is as it was either way.
void ExpectThinPaint(int32_t width, int32_t height, int refused) {
    std::vector<uint8_t> pixels = ThinPicture(static_cast<int64_t>(width) * height);
    BzBarImage record = RecordOf(&pixels, width, height);
    const BzBarImage before = record;
    bztest::TestCanvas canvas(8, 8, kUntouched);
    const int result = BzShowBarImage(&record, canvas.dc(), 0, 0, 1.0f);
    EXPECT_TRUE(SameRecord(record, before));
    const std::vector<uint32_t> raster = canvas.Pixels();
    if (refused != BzOk) {
        EXPECT_EQ(result, refused);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(raster[static_cast<size_t>(y) * canvas.stride() + x], kUntouched);
        return;
    }
    ASSERT_EQ(result, BzOk);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x < width && y < height;
            const uint32_t expected =
                inside ? pixels[static_cast<size_t>(y) * width + x] * 0x010101u : kUntouched;
            EXPECT_EQ(raster[static_cast<size_t>(y) * canvas.stride() + x], expected)
                << x << ", " << y;
        }
    }
}

TEST(HugeThinPicture, OneColumnOfTheLargestHeightDecodes) { ExpectThinDecode(1, kLargest); }

TEST(HugeThinPicture, OneRowOfTheLargestWidthDecodes) { ExpectThinDecode(kLargest, 1); }

TEST(HugeThinPicture, HundredMillionPixelsEitherWayDecode) {
    ExpectThinDecode(1, 100000000);
    ExpectThinDecode(100000000, 1);
    ExpectThinDecode(3, 33333333);
    ExpectThinDecode(33333333, 3);
}

// The padded copy of a picture one pixel wide takes 4 bytes a row, and of
// one a row high the width rounded up to 4: 2^31 - 1 of either passes the
// platform's 2^31 - 1 bytes of a bitmap, and the paint is refused.
TEST(HugeThinPicture, PaintsBeyondTheBitmapLimitAreRefused) {
    ExpectThinPaint(1, kLargest, BzErrImageSize);
    ExpectThinPaint(kLargest, 1, BzErrImageSize);
    ExpectThinPaint(1, kLargest / 4 + 1, BzErrImageSize);
}

// The largest thin pictures whose copy fits: 536870911 rows of 4 bytes,
// one row of 2147483644.
TEST(HugeThinPicture, LargestPaintedPicturesArePainted) {
    ExpectThinPaint(1, kLargest / 4, BzOk);
    ExpectThinPaint(kLargest - 3, 1, BzOk);
    ExpectThinPaint(1, 100000000, BzOk);
    ExpectThinPaint(100000000, 1, BzOk);
}

}  // namespace
