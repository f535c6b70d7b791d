// BzShowBarImage into a device context (a software raster, or on Windows a
// memory device context through real GDI): the painted pixels, the
// destination size, argument checks and failures. Every call also checks
// that the record and its picture are left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/memory.h"
#include "bzdecode.h"
#include "support/test_canvas.h"

namespace {

constexpr uint32_t kUntouched = 0x00ABCDEF;  // not a grey
constexpr int32_t kRasterSize = 24;
constexpr int kInitialMode = bztest::TestCanvas::kInitialStretchMode;

uint32_t Grey(int level) { return static_cast<uint32_t>(level) * 0x010101u; }

// Picture value at row r, column c (distinct while the width is at most 10).
uint8_t Value(int r, int c) { return static_cast<uint8_t>(10 * r + c + 1); }

class ShowBarImage : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&record, 0, sizeof record);
        BzPDF417Init(&record);
        record.dataLength = 3;
        std::memcpy(record.data, "abc", 4);
    }

    void SetPicture(int32_t width, int32_t height) {
        picture.assign(static_cast<size_t>(width) * height, 0);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) picture[static_cast<size_t>(r) * width + c] = Value(r, c);
        record.image = picture.data();
        record.width = width;
        record.height = height;
    }

    int Show(int32_t x, int32_t y, float scale) { return ShowInto(canvas.dc(), x, y, scale); }

    int ShowInto(void* target, int32_t x, int32_t y, float scale) {
        BzBarImage before;
        std::memcpy(&before, &record, sizeof record);
        const std::vector<uint8_t> pictureBefore = picture;
        const int result = BzShowBarImage(&record, target, x, y, scale);
        EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0) << "record changed";
        EXPECT_EQ(picture, pictureBefore) << "picture changed";
        return result;
    }

    // Sets the expected value of raster pixel (x, y) if it lies on the raster.
    void Expect(int64_t x, int64_t y, uint32_t value) {
        if (x < 0 || y < 0 || x >= kRasterSize || y >= kRasterSize) return;
        expected[static_cast<size_t>(y * canvas.stride() + x)] = value;
    }

    // The picture at its own size with its upper-left corner at (x, y).
    void ExpectOwnSize(int x, int y) {
        for (int r = 0; r < record.height; ++r)
            for (int c = 0; c < record.width; ++c)
                Expect(x + c, y + r, Grey(picture[static_cast<size_t>(r) * record.width + c]));
    }

    void ExpectUntouched() {
        EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(expected.size(), kUntouched));
        EXPECT_EQ(canvas.StretchMode(), kInitialMode);
    }

    // Back to the state before any painting.
    void ResetCanvas() {
        canvas.Fill(kUntouched);
        canvas.SetStretchMode(kInitialMode);
        expected.assign(expected.size(), kUntouched);
    }

    BzBarImage record;
    std::vector<uint8_t> picture;
    bztest::TestCanvas canvas{kRasterSize, kRasterSize, kUntouched};
    std::vector<uint32_t> expected =
        std::vector<uint32_t>(static_cast<size_t>(canvas.stride()) * kRasterSize, kUntouched);
};

TEST_F(ShowBarImage, PaintsGreyLevelsUprightWithoutSkew) {
    SetPicture(5, 3);  // 5 wide: the bitmap rows are padded to 8 bytes
    picture[0] = 0;
    picture[1] = 255;
    picture[2] = 128;
    ASSERT_EQ(Show(2, 1, 1.0f), BzOk);
    const std::vector<uint32_t> raster = canvas.Pixels();
    EXPECT_EQ(raster[1 * canvas.stride() + 2], 0x00000000u);
    EXPECT_EQ(raster[1 * canvas.stride() + 3], 0x00FFFFFFu);
    EXPECT_EQ(raster[1 * canvas.stride() + 4], 0x00808080u);
    ExpectOwnSize(2, 1);  // row 0 on top, nothing outside the 5 x 3 rectangle
    EXPECT_EQ(canvas.Pixels(), expected);
    EXPECT_EQ(canvas.StretchMode(), 3);
}

// 5 x 4 at 0.5: 2 x 2 (2.5 truncates to 2). Whatever rows and columns the
// device keeps, it keeps them whole: every painted pixel is the picture's
// pixel at its row's source row and its column's source column, in order,
// with no blend. The software raster takes floor((k + 0.5) * 5 / 2) = 1, 3
// and floor((k + 0.5) * 4 / 2) = 1, 3; GDI's choice is its own.
TEST_F(ShowBarImage, HalfScaleDropsWholeRowsAndColumns) {
    SetPicture(5, 4);
    ASSERT_EQ(Show(3, 2, 0.5f), BzOk);
    const std::vector<uint32_t> raster = canvas.Pixels();
    int sourceRow[2] = {-1, -1};
    int sourceColumn[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const uint32_t painted = raster[static_cast<size_t>(2 + i) * canvas.stride() + 3 + j];
            const int level = static_cast<int>(painted & 0xFF);
            ASSERT_EQ(painted, Grey(level)) << "not a grey: blended or untouched";
            const int r = (level - 1) / 10;
            const int c = (level - 1) % 10;
            ASSERT_TRUE(r < 4 && c < 5 && level == Value(r, c)) << "not a picture value";
            if (j == 0) sourceRow[i] = r;
            if (i == 0) sourceColumn[j] = c;
            EXPECT_EQ(r, sourceRow[i]) << "a row mixes source rows";
            EXPECT_EQ(c, sourceColumn[j]) << "a column mixes source columns";
            Expect(3 + j, 2 + i, painted);
        }
    }
    EXPECT_LT(sourceRow[0], sourceRow[1]);
    EXPECT_LT(sourceColumn[0], sourceColumn[1]);
#ifndef _WIN32
    EXPECT_EQ(sourceRow[0], 1);
    EXPECT_EQ(sourceRow[1], 3);
    EXPECT_EQ(sourceColumn[0], 1);
    EXPECT_EQ(sourceColumn[1], 3);
#endif
    EXPECT_EQ(canvas.Pixels(), expected);  // nothing outside the 2 x 2 rectangle
    EXPECT_EQ(canvas.StretchMode(), 3);
}

// Scale 2 from a negative offset: pixel k shows source k / 2, so the clipped
// part must not shift the rest.
TEST_F(ShowBarImage, EnlargesAndClipsAtNegativeOffset) {
    SetPicture(5, 3);
    ASSERT_EQ(Show(-3, -1, 2.0f), BzOk);
    for (int m = 0; m < 6; ++m)
        for (int k = 0; k < 10; ++k) Expect(-3 + k, -1 + m, Grey(Value(m / 2, k / 2)));
    EXPECT_EQ(canvas.Pixels(), expected);
}

TEST_F(ShowBarImage, ClipsAtFarRasterEdge) {
    SetPicture(5, 3);
    ASSERT_EQ(Show(kRasterSize - 2, kRasterSize - 1, 1.0f), BzOk);
    ExpectOwnSize(kRasterSize - 2, kRasterSize - 1);
    EXPECT_EQ(canvas.Pixels(), expected);  // the stride padding included
}

// A destination size of 0 paints at the picture's own size.
TEST_F(ShowBarImage, ZeroOrTinyScalePaintsAtOwnSize) {
    struct Case {
        int32_t width, height;
        float scale;
    };
    // 9 x 0.1 truncates to 0; 20 x 0.1 to 2, so only one size is 0.
    for (const Case& c : {Case{9, 2, 0.0f}, Case{9, 2, 0.1f}, Case{9, 20, 0.1f},
                          Case{20, 9, 0.1f}, Case{3, 3, -0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale);
        ResetCanvas();
        SetPicture(c.width, c.height);
        ASSERT_EQ(Show(1, 2, c.scale), BzOk);
        ExpectOwnSize(1, 2);
        EXPECT_EQ(canvas.Pixels(), expected);
        EXPECT_EQ(canvas.StretchMode(), 3);
    }
}

// Scale -1: the rectangle runs leftward and upward from (x, y), turning the
// picture half a turn.
TEST_F(ShowBarImage, NegativeScaleMirrorsBothWays) {
    SetPicture(3, 2);
    ASSERT_EQ(Show(10, 10, -1.0f), BzOk);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) Expect(10 - c, 10 - r, Grey(Value(r, c)));
    EXPECT_EQ(canvas.Pixels(), expected);
}

TEST_F(ShowBarImage, ArgumentsAreCheckedInOrder) {
    struct Case {
        const char* what;
        bool image, dc;
        int32_t width, height;
        int result;
    };
    const Case cases[] = {
        {"null image, null dc", false, false, 0, 0, BzErrNoImage},
        {"null image", false, true, 4, 4, BzErrNoImage},
        {"null dc, bad sizes", true, false, 0, -1, BzErrNoDC},
        {"width 0", true, true, 0, 4, BzErrImageSize},
        {"width -5", true, true, -5, 4, BzErrImageSize},
        {"height -1", true, true, 4, -1, BzErrImageSize},
        {"height 0", true, true, 4, 0, BzErrImageSize},
    };
    uint8_t pixels[16] = {};
    bz::testing::ResetAllocationCount();
    EXPECT_EQ(BzShowBarImage(nullptr, nullptr, 0, 0, 1.0f), BzErrNoImage);
    EXPECT_EQ(BzShowBarImage(nullptr, canvas.dc(), 0, 0, 1.0f), BzErrNoImage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.image = c.image ? pixels : nullptr;
        record.width = c.width;
        record.height = c.height;
        EXPECT_EQ(ShowInto(c.dc ? canvas.dc() : nullptr, 0, 0, 1.0f), c.result);
    }
    EXPECT_EQ(bz::testing::AllocationCount(), 0);
    ExpectUntouched();
}

TEST_F(ShowBarImage, ScaleWhoseSizeDoesNotFitIsRefused) {
    struct Case {
        int32_t width, height;
        float scale;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float twoTo30 = 1073741824.0f;
    const Case cases[] = {
        {2, 2, std::nanf("")}, {2, 2, inf},          {2, 2, -inf},
        {100, 1, 3e7f},        {2, 1, twoTo30},      {1, 2, twoTo30},  // 2^31, one over
        {2, 3, -twoTo30},  // width fits (-2^31), height does not
        {1, 1, 3e38f},
    };
    bz::testing::ResetAllocationCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale);
        SetPicture(c.width, c.height);
        EXPECT_EQ(Show(0, 0, c.scale), BzErrImageSize);
    }
    EXPECT_EQ(bz::testing::AllocationCount(), 0);
    ExpectUntouched();
}

// Sizes that truncate to the int32 limits still fit:
//   4369 x 491527.5 = 2147483647.5 -> 2147483647,
//   641 x -3350208.5 = -2147483648.5 -> -2147483648,
//   2 x -2^30 = -2^31 (the rectangle then runs from x - 2^31 + 1 to x).
// Negative sizes grow from the bottom-right raster corner (23, 23).
// The raster sees only the first 24 destination pixels of each axis, and
// they all take source row and column 0, as floor((k + 0.5) * size / |dest|)
// is 0 for k < 24 in all three.
// Software raster only: the sizes reach GDI unchanged on Windows, where
// extents near 2^31 are the system's affair (Wine 8 faults inside
// StretchDIBits on them).
#ifndef _WIN32
TEST_F(ShowBarImage, DestinationSizesAtTheLimitsArePainted) {
    struct Case {
        int32_t width;
        float scale;
        int32_t x, y;  // the corner the rectangle grows from
    };
    for (const Case& c : {Case{4369, 491527.5f, 0, 0}, Case{641, -3350208.5f, 23, 23},
                          Case{2, -1073741824.0f, 23, 23}}) {
        SCOPED_TRACE(c.width);
        ResetCanvas();
        SetPicture(c.width, 1);
        ASSERT_EQ(Show(c.x, c.y, c.scale), BzOk);
        // The picture is one row high, so the destination height is the
        // scale itself, far taller than the raster: every raster pixel is
        // painted with the picture's pixel (0, 0).
        for (int m = 0; m < kRasterSize; ++m)
            for (int k = 0; k < kRasterSize; ++k) Expect(k, m, Grey(Value(0, 0)));
        EXPECT_EQ(canvas.Pixels(), expected);
    }
}
#endif

// The padded copy must fit a signed 32-bit byte count: width INT32_MAX pads
// to 2^31; 46344 x 46341 is 2147627304. Refused before anything is read.
TEST_F(ShowBarImage, PixelCopyThatDoesNotFitIsRefused) {
    struct Case {
        int32_t width, height;
    };
    uint8_t pixels[4] = {};
    bz::testing::ResetAllocationCount();
    for (const Case& c : {Case{INT32_MAX, 1}, Case{46341, 46341}, Case{65536, 32768}}) {
        SCOPED_TRACE(c.width);
        record.image = pixels;
        record.width = c.width;
        record.height = c.height;
        EXPECT_EQ(Show(0, 0, 0.0f), BzErrImageSize);
    }
    EXPECT_EQ(bz::testing::AllocationCount(), 0);
    ExpectUntouched();
}

TEST_F(ShowBarImage, MemoryFailurePaintsNothing) {
    SetPicture(5, 3);
    const long before = bz::testing::OutstandingBlocks();
    for (int successes : {0, 1}) {
        SCOPED_TRACE(successes);
        bz::testing::FailAllocationsAfter(successes);
        EXPECT_EQ(Show(0, 0, 1.0f), BzErrMemory);
        bz::testing::FailAllocationsAfter(-1);
        EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
        ExpectUntouched();
    }
    ASSERT_EQ(Show(0, 0, 1.0f), BzOk);
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
}

#ifdef _WIN32
// Painting failures are not reported: a device-context object without a
// handle takes no paint, and the call still succeeds.
TEST_F(ShowBarImage, ObjectWithoutHandleTakesNoPaint) {
    SetPicture(3, 3);
    BzCDCLayout noHandle = {nullptr, nullptr};
    EXPECT_EQ(ShowInto(&noHandle, 0, 0, 1.0f), BzOk);
    EXPECT_EQ(ShowInto(&noHandle, 0, 0, 0.0f), BzOk);
    ExpectUntouched();
}
#else
// Painting failures are not reported; the stretch mode is still set.
TEST_F(ShowBarImage, UnusableRasterTakesNoPaint) {
    SetPicture(3, 3);
    const int32_t stride = kRasterSize + 3;
    std::vector<uint32_t> raster(static_cast<size_t>(stride) * kRasterSize, kUntouched);
    BzDeviceContext noPixels{nullptr, kRasterSize, kRasterSize, stride, 0};
    BzDeviceContext narrow{raster.data(), kRasterSize, kRasterSize, kRasterSize - 1, 0};
    BzDeviceContext empty{raster.data(), 0, kRasterSize, stride, 0};
    for (BzDeviceContext* target : {&noPixels, &narrow, &empty}) {
        EXPECT_EQ(ShowInto(target, 0, 0, 1.0f), BzOk);
        EXPECT_EQ(target->stretchMode, 3);
    }
    EXPECT_EQ(raster, std::vector<uint32_t>(raster.size(), kUntouched));
}
#endif

}  // namespace
