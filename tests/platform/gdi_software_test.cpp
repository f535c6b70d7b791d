// The software painting calls on their own: colour-table byte order, the
// nearest-pixel rule, bitmap row order, mirroring, clipping at extreme
// coordinates and what is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi.h"

namespace {

// No Colour value can equal this marker: its low byte 0xEF would need 0x10 in the green byte,
// where the marker has 0xCD. A pixel that still holds it was therefore not painted from the table.
constexpr uint32_t kUntouched = 0x00ABCDEF;
constexpr int32_t kWidth = 8;
constexpr int32_t kHeight = 4;
// One more than the width, so each raster row ends in a padding element that painting must leave
// alone.
constexpr int32_t kStride = 9;

// A colour table whose red, green and blue all differ, so a swapped
// channel shows.
bz::RgbQuad TableEntry(int i) {
    return bz::RgbQuad{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                       static_cast<uint8_t>(i ^ 0x5A), 0};
}

// Raster value of colour-table entry i: 0x00RRGGBB.
uint32_t Colour(int i) {
    // The first RgbQuad member lands in the low byte and the third in bits 16 to 23. Entry 1 is
    // stored as 1, 254, 0x5B and must read back as 0x005BFE01.
    return static_cast<uint32_t>(i ^ 0x5A) << 16 | static_cast<uint32_t>(255 - i) << 8 |
           static_cast<uint32_t>(i);
}

// Builds an 8-bit header with a full 256-entry table. The sign of height sets the row order:
// negative means the first stored row is the top one, positive means it is the bottom one.
// Value-initialisation leaves compression and clrUsed at 0, which the refusal test later changes
// one at a time.
bz::BitmapInfo Describe(int32_t width, int32_t height) {
    bz::BitmapInfo info{};
    info.header.size = 40;
    info.header.width = width;
    info.header.height = height;
    info.header.planes = 1;
    info.header.bitCount = 8;
    for (int i = 0; i < 256; ++i) info.colors[i] = TableEntry(i);
    return info;
}

class SoftwareGdi : public ::testing::Test {
protected:
    // Must be declared before dc, whose initialiser takes raster.data(). Tests that refill it
    // assign the same size, so the buffer stays put and dc's pointer remains valid.
    std::vector<uint32_t> raster = std::vector<uint32_t>(kStride * kHeight, kUntouched);
    BzDeviceContext dc{raster.data(), kWidth, kHeight, kStride, 0};

    uint32_t At(int x, int y) const { return raster[static_cast<size_t>(y * kStride + x)]; }
    // Walks the whole vector, padding included, and the ASSERT leaves this function at the first
    // painted pixel, so a failure reports once instead of for up to 36 pixels.
    void ExpectUntouched() const {
        for (uint32_t pixel : raster) ASSERT_EQ(pixel, kUntouched);
    }
};

TEST_F(SoftwareGdi, StretchModeIsStoredAndPreviousReturned) {
    dc.stretchMode = 1;
    EXPECT_EQ(bz::SetStretchBltMode(&dc, bz::kColorOnColor), 1);
    EXPECT_EQ(dc.stretchMode, 3);
    // Modes 0 and 5 are refused: the call returns 0 and the stored mode stays 3. Since 0 also
    // answers a null context, it marks failure and not a previous mode.
    EXPECT_EQ(bz::SetStretchBltMode(&dc, 0), 0);
    EXPECT_EQ(bz::SetStretchBltMode(&dc, 5), 0);
    EXPECT_EQ(dc.stretchMode, 3);
    EXPECT_EQ(bz::SetStretchBltMode(nullptr, 3), 0);
}

// Destination column k takes source column floor((k + 0.5) * source / destination).
TEST_F(SoftwareGdi, StretchPicksNearestSourceColumn) {
    struct Case {
        int destWidth;
        std::vector<int> columns;
    };
    const uint8_t bits[4] = {10, 20, 30, 40};  // one row, already 4-byte aligned
    const bz::BitmapInfo info = Describe(4, -1);
    // For width 5 the products are 0.4, 1.2, 2.0, 2.8 and 3.6, giving 0, 1, 2, 2, 3. Column 2
    // falls exactly on 2.0, so rounding slightly low would show.
    for (const Case& c : {Case{3, {0, 2, 3}}, Case{5, {0, 1, 2, 2, 3}}, Case{2, {1, 3}},
                          Case{8, {0, 0, 1, 1, 2, 2, 3, 3}}}) {
        SCOPED_TRACE(c.destWidth);
        raster.assign(raster.size(), kUntouched);
        EXPECT_EQ(bz::StretchDIBits(&dc, 0, 1, c.destWidth, 1, 0, 0, 4, 1, bits, &info,
                                    bz::kDibRgbColors, bz::kSrcCopy),
                  1);
        for (int x = 0; x < kWidth; ++x) {
            // The width test comes first because columns has only destWidth entries.
            const uint32_t expected = x < c.destWidth ? Colour(bits[c.columns[x]]) : kUntouched;
            EXPECT_EQ(At(x, 1), expected) << "x " << x;
            EXPECT_EQ(At(x, 0), kUntouched);
            EXPECT_EQ(At(x, 2), kUntouched);
        }
    }
}

TEST_F(SoftwareGdi, PositiveHeightBitmapStoresBottomRowFirst) {
    // Rows are padded to 4 bytes, so the second row starts at index 4, not 2.
    const uint8_t bits[8] = {1, 2, 0, 0, 3, 4, 0, 0};  // stored rows: bottom, then top
    const bz::BitmapInfo info = Describe(2, 2);
    EXPECT_EQ(bz::StretchDIBits(&dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, &info, bz::kDibRgbColors,
                                bz::kSrcCopy),
              2);
    EXPECT_EQ(At(0, 0), Colour(3));
    EXPECT_EQ(At(1, 0), Colour(4));
    EXPECT_EQ(At(0, 1), Colour(1));
    EXPECT_EQ(At(1, 1), Colour(2));
    EXPECT_EQ(At(2, 0), kUntouched);
    EXPECT_EQ(At(0, 2), kUntouched);
}

TEST_F(SoftwareGdi, NegativeWidthMirrorsAboutTheOrigin) {
    const uint8_t bits[4] = {7, 8, 9, 0};
    const bz::BitmapInfo info = Describe(3, -1);
    // Source column k goes to x = 5 - k, so the origin column itself is painted: 7 at x 5, 8 at x
    // 4, 9 at x 3.
    EXPECT_EQ(bz::StretchDIBits(&dc, 5, 0, -3, 1, 0, 0, 3, 1, bits, &info, bz::kDibRgbColors,
                                bz::kSrcCopy),
              1);
    const uint32_t expected[kWidth] = {kUntouched, kUntouched, kUntouched, Colour(9),
                                       Colour(8),  Colour(7),  kUntouched, kUntouched};
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(At(x, 0), expected[x]) << "x " << x;
    EXPECT_EQ(At(5, 1), kUntouched);
}

// Destination rectangles two billion pixels wide, reaching into the raster
// from either side: only the raster is visited, with no overflow, and the
// nearest rule still holds (source column 1 of 2 in both cases).
TEST_F(SoftwareGdi, ExtremeDestinationsAreClippedExactly) {
    struct Case {
        int x;
        int destWidth;
    };
    const uint8_t bits[4] = {50, 60, 0, 0};
    const bz::BitmapInfo info = Describe(2, -1);
    // Both rectangles end exactly at a raster edge. The first runs left from INT32_MAX, and its
    // last column, k = 2^31 - 1, is x 0. The second starts at -2147483639, and its last column, k
    // = 2^31 - 2, is x 7. Being one off in either would leave an edge pixel unpainted.
    for (const Case& c : {Case{INT32_MAX, INT32_MIN}, Case{-(INT32_MAX - 8), INT32_MAX}}) {
        SCOPED_TRACE(c.x);
        raster.assign(raster.size(), kUntouched);
        EXPECT_EQ(bz::StretchDIBits(&dc, c.x, 0, c.destWidth, 1, 0, 0, 2, 1, bits, &info,
                                    bz::kDibRgbColors, bz::kSrcCopy),
                  1);
        for (int x = 0; x < kWidth; ++x) EXPECT_EQ(At(x, 0), Colour(60)) << "x " << x;
        EXPECT_EQ(raster[kWidth], kUntouched);  // the stride padding
        EXPECT_EQ(At(0, 1), kUntouched);
    }
}

TEST_F(SoftwareGdi, UnsupportedCallsPaintNothing) {
    // The defaults describe a valid 4 x 2 source, so each fault below is the only reason for
    // refusal. dc and bits have no default and must be set before use.
    struct Call {
        BzDeviceContext* dc;
        int destWidth = 2, destHeight = 2, xSrc = 0, ySrc = 0, srcWidth = 4, srcHeight = 2;
        const void* bits;
        bz::BitmapInfo info = Describe(4, -2);
        uint32_t usage = bz::kDibRgbColors, rop = bz::kSrcCopy;
    };
    const uint8_t bits[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The stride is one less than the width, so rows would overlap.
    BzDeviceContext narrow{raster.data(), kWidth, kHeight, kWidth - 1, 0};
    BzDeviceContext noPixels{nullptr, kWidth, kHeight, kStride, 0};
    const std::vector<std::function<void(Call&)>> faults = {
        [](Call& c) { c.info.header.bitCount = 24; },
        [](Call& c) { c.info.header.compression = 1; },
        [](Call& c) { c.info.header.planes = 2; },
        [](Call& c) { c.info.header.size = 12; },
        [](Call& c) { c.info.header.clrUsed = 16; },
        [](Call& c) { c.info.header.height = 0; },
        [](Call& c) { c.info.header.width = 0; },
        [](Call& c) { c.usage = 1; },
        [](Call& c) { c.rop = 0x00EE0086; },
        [](Call& c) { c.xSrc = -1; },
        [](Call& c) { c.srcWidth = 5; },
        [](Call& c) { c.ySrc = 1; },
        [](Call& c) { c.srcHeight = 0; },
        [](Call& c) { c.srcWidth = -4; },
        [](Call& c) { c.destWidth = 0; },
        [](Call& c) { c.bits = nullptr; },
        [&narrow](Call& c) { c.dc = &narrow; },
        [&noPixels](Call& c) { c.dc = &noPixels; },
    };
    for (size_t i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(i);
        // A fresh Call each time keeps faults from piling up. The fault is applied after dc and
        // bits are set, otherwise the null and replaced pointers would be overwritten.
        Call call;
        call.dc = &dc;
        call.bits = bits;
        faults[i](call);
        EXPECT_EQ(bz::StretchDIBits(call.dc, 0, 0, call.destWidth, call.destHeight, call.xSrc,
                                    call.ySrc, call.srcWidth, call.srcHeight, call.bits,
                                    &call.info, call.usage, call.rop),
                  0);
        ExpectUntouched();
    }
}

TEST_F(SoftwareGdi, SetDIBitsDrawsSourceRectangleAtOwnSize) {
    // 4 x 3, top row first; value 10 * row + column.
    const uint8_t bits[12] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
    const bz::BitmapInfo info = Describe(4, -3);
    // Source column 1 falls on x -1 and is clipped, so x 0 shows column 2: row 1, column 2 is
    // value 12. The result is 3, the number of scan lines passed in, although only two rows are
    // drawn.
    EXPECT_EQ(bz::SetDIBitsToDevice(&dc, -1, 0, 3, 2, 1, 1, 0, 3, bits, &info,
                                    bz::kDibRgbColors),
              3);
    EXPECT_EQ(At(0, 0), Colour(12));
    EXPECT_EQ(At(1, 0), Colour(13));
    EXPECT_EQ(At(0, 1), Colour(22));
    EXPECT_EQ(At(1, 1), Colour(23));
    EXPECT_EQ(At(2, 0), kUntouched);
    EXPECT_EQ(At(0, 2), kUntouched);
}

TEST_F(SoftwareGdi, SetDIBitsTakesOnlyWholeBitmaps) {
    // Zero bytes still select Colour(0), 0x005AFF00, so a stray paint would be noticed.
    const uint8_t bits[12] = {};
    const bz::BitmapInfo info = Describe(4, -3);
    // The refused calls are, in turn, a start line of 1, two lines out of three, and a width of 5
    // from a bitmap 4 wide.
    EXPECT_EQ(bz::SetDIBitsToDevice(&dc, 0, 0, 4, 3, 0, 0, 1, 3, bits, &info,
                                    bz::kDibRgbColors),
              0);
    EXPECT_EQ(bz::SetDIBitsToDevice(&dc, 0, 0, 4, 3, 0, 0, 0, 2, bits, &info,
                                    bz::kDibRgbColors),
              0);
    EXPECT_EQ(bz::SetDIBitsToDevice(&dc, 0, 0, 5, 3, 0, 0, 0, 3, bits, &info,
                                    bz::kDibRgbColors),
              0);
    ExpectUntouched();
}

}  // namespace
