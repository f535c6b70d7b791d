#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "geometry/reference_geometry.h"
#include "geometry/rotation_row.h"
#include "geometry/trig_tables.h"

namespace {

// Every row sampler this processor runs, against the straightforward loop,
// row by row.
TEST(TurnRows, EveryKernelAndThePixelByPixelFormGiveTheReferenceBytes) {
    // Noise, and blocks of a few pixels in one of three values, where
    // many positions sample four equal pixels and many four unequal ones.
    struct Size {
        int32_t width, height, block;
    } sizes[] = {{1, 1, 0},   {1, 7, 0},   {7, 1, 0},    {2, 2, 0},   {3, 5, 0},
                 {5, 3, 0},   {33, 21, 0}, {130, 41, 0}, {517, 67, 0}, {130, 41, 3},
                 {517, 67, 5}};
    std::mt19937 random(7u);
    const bz::VectorKernel kernels[] = {bz::VectorKernel::Scalar, bz::VectorKernel::Sse2,
                                      bz::VectorKernel::Avx2};
    for (const Size& size : sizes) {
        std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height);
        if (size.block == 0) {
            for (uint8_t& v : pixels) v = static_cast<uint8_t>(random());
        } else {
            const uint8_t values[] = {0, 128, 255};
            const int32_t across = (size.width + size.block - 1) / size.block;
            std::vector<uint8_t> blocks(static_cast<size_t>(across) *
                                        ((size.height + size.block - 1) / size.block));
            for (uint8_t& v : blocks) v = values[random() % 3];
            for (int32_t y = 0; y < size.height; ++y)
                for (int32_t x = 0; x < size.width; ++x)
                    pixels[static_cast<size_t>(y) * size.width + x] =
                        blocks[static_cast<size_t>(y / size.block) * across + x / size.block];
        }
        const bz::GreyView source{pixels.data(), size.width, size.height};
        for (int32_t j = 0; j <= bz::kLastVotedAngle; j = j == 0 ? bz::kFirstVotedAngle : j + 13) {
            bz::SineCosine turn{};
            ASSERT_TRUE(bz::LevellingTurn(j, &turn));
            // About the centre, and about points off it and outside.
            const double centres[][2] = {{size.width * 0.5, size.height * 0.5},
                                         {0.3, size.height - 0.7},
                                         {-4.0, 2.5 * size.height}};
            for (const auto& centre : centres) {
                SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height
                                                  << " index " << j << " centre " << centre[0]
                                                  << "," << centre[1]);
                const bz::TurnFrame frame{source, turn.sine, turn.cosine, centre[0], centre[1]};
                ASSERT_TRUE(bz::HasMonotonicRows(frame));
                // The same frame with its terms in x in tables.
                std::vector<double> columnCos(static_cast<size_t>(size.width));
                std::vector<double> columnSin(static_cast<size_t>(size.width));
                bz::FillColumnTerms(frame, columnCos.data(), columnSin.data());
                bz::TurnFrame tabled = frame;
                tabled.columnCos = columnCos.data();
                tabled.columnSin = columnSin.data();
                const std::vector<uint8_t> expected =
                    bztest::ReferenceRotate(source, turn.sine, turn.cosine, centre[0], centre[1]);
                std::vector<uint8_t> row(static_cast<size_t>(size.width));
                for (int32_t y = 0; y < size.height; ++y) {
                    const std::vector<uint8_t> want(
                        expected.begin() + static_cast<std::ptrdiff_t>(y) * size.width,
                        expected.begin() + static_cast<std::ptrdiff_t>(y + 1) * size.width);
                    bz::TurnRowPixelByPixel(frame, y, row.data());
                    ASSERT_EQ(row, want) << "pixel by pixel, row " << y;
                    for (bz::VectorKernel kernel : kernels) {
                        if (!bz::CanRun(kernel)) continue;
                        bz::TurnRowBySpans(frame, y, kernel, row.data());
                        ASSERT_EQ(row, want) << "kernel " << static_cast<int>(kernel) << ", row " << y;
                        bz::TurnRowBySpans(tabled, y, kernel, row.data());
                        ASSERT_EQ(row, want) << "kernel " << static_cast<int>(kernel)
                                             << " with tables, row " << y;
                    }
                }
            }
        }
    }
}

// The column form against the straightforward loop on narrow pictures
// (tall ones, and ones barely taller than wide), turned by levelling turns
// about the centre, about points off it and outside, and by a quarter
// turn either way; pixels the column form leaves alone keep the white the
// destination starts with.
TEST(TurnColumns, ColumnFormGivesTheReferenceBytes) {
    struct Size {
        int32_t width, height;
    } sizes[] = {{1, 1}, {1, 2}, {1, 300}, {2, 3}, {2, 90}, {3, 200}, {7, 64}, {15, 16}, {15, 41}};
    std::mt19937 random(11u);
    for (const Size& size : sizes) {
        std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height);
        for (uint8_t& v : pixels) v = static_cast<uint8_t>(random());
        const bz::GreyView source{pixels.data(), size.width, size.height};
        std::vector<bz::SineCosine> turns = {{1.0, 0.0}, {-1.0, 0.0}};
        for (int32_t j = 0; j <= bz::kLastVotedAngle; j = j == 0 ? bz::kFirstVotedAngle : j + 13) {
            bz::SineCosine turn{};
            ASSERT_TRUE(bz::LevellingTurn(j, &turn));
            turns.push_back(turn);
        }
        for (const bz::SineCosine& turn : turns) {
            const double centres[][2] = {{size.width * 0.5, size.height * 0.5},
                                         {0.3, size.height - 0.7},
                                         {-4.0, 2.5 * size.height}};
            for (const auto& centre : centres) {
                SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height << " sine "
                                                  << turn.sine << " centre " << centre[0] << ","
                                                  << centre[1]);
                const bz::TurnFrame frame{source, turn.sine, turn.cosine, centre[0], centre[1]};
                ASSERT_TRUE(bz::HasMonotonicRows(frame));
                std::vector<uint8_t> out(pixels.size(), 255);
                for (int32_t x = 0; x < size.width; ++x) bz::TurnColumnBySpans(frame, x, out.data());
                ASSERT_EQ(out, bztest::ReferenceRotate(source, turn.sine, turn.cosine, centre[0],
                                                       centre[1]));
            }
        }
    }
}

TEST(TurnRows, MonotonicFramesAreBoundedAndFinite) {
    const uint8_t pixel = 0;
    const bz::GreyView source{&pixel, 1, 1};
    EXPECT_TRUE(bz::HasMonotonicRows(bz::TurnFrame{source, -1.0, 1.0, -2147483648.0, 0.0}));
    EXPECT_FALSE(bz::HasMonotonicRows(bz::TurnFrame{source, 1.0000000000000002, 0.0, 0.0, 0.0}));
    EXPECT_FALSE(bz::HasMonotonicRows(bz::TurnFrame{source, 0.0, 1.0, 0.0, 4294967296.0}));
    EXPECT_FALSE(bz::HasMonotonicRows(bz::TurnFrame{source, 0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 0.0}));
}

}  // namespace
