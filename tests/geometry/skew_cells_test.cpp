#include "geometry/skew_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Every kernel this machine runs gives the scalar kernel's cells, at every
// voted angle, for points whose sums fall inside, on and around both ends
// of the cells and of the kept range and far beyond the 32-bit range, in
// counts that leave every tail length after the vector steps.
TEST(SkewCells, EveryKernelGivesTheScalarCells) {
    std::mt19937 random(20261224u);
    struct Cloud {
        int32_t xMax, yMax;
        int32_t cellCount;
        int32_t first, last, none;
    } clouds[] = {{640, 480, 400, 0, 399, 400},
                  {40, 6, 3, 0, 2, 3},
                  {2147483647, 2147483647, 2000000000, 0, 1999999999, 2000000000},
                  {4000, 100, 2887, 0, 2886, 2887},
                  {640, 480, 400, 150, 260, 111},
                  {640, 480, 400, 1, 1, 7},
                  {2147483647, 2147483647, 2000000000, 1000000000, 1999999999, 1000000000}};
    int32_t kernelsRun = 0;
    for (const bz::VectorKernel kernel : {bz::VectorKernel::Sse2, bz::VectorKernel::Avx2}) {
        if (!bz::CanRun(kernel)) continue;
        ++kernelsRun;
        for (const Cloud& cloud : clouds) {
            for (int32_t n = 0; n <= 23; ++n) {
                std::vector<int32_t> xs(static_cast<size_t>(n)), ys(xs.size());
                for (int32_t i = 0; i < n; ++i) {
                    xs[static_cast<size_t>(i)] =
                        std::uniform_int_distribution<int32_t>(0, cloud.xMax)(random);
                    ys[static_cast<size_t>(i)] =
                        std::uniform_int_distribution<int32_t>(0, cloud.yMax)(random);
                }
                for (int32_t j = bz::kFirstVotedAngle; j <= bz::kLastVotedAngle; j += 7) {
                    const bz::SineCosine& line = bz::VoteAngle(j);
                    std::vector<int32_t> cells(xs.size() + 1, -7), expected(cells);
                    const bz::CellRange range{static_cast<double>(cloud.cellCount), cloud.first,
                                              cloud.last, cloud.none};
                    bz::CellsOf(kernel, xs.data(), ys.data(), n, line, range, cells.data());
                    bz::CellsOf(bz::VectorKernel::Scalar, xs.data(), ys.data(), n, line, range,
                                expected.data());
                    ASSERT_EQ(cells, expected) << "kernel " << static_cast<int>(kernel)
                                               << " angle " << j << " points " << n;
                }
            }
        }
    }
    EXPECT_GT(kernelsRun, 0) << "no vector kernel on this build";
}

// The scalar kernel itself: trunc(y sin + x cos + 0.5) where it is a cell,
// none at and beyond both ends (cell 0 takes the sums in (-1, 1)).
TEST(SkewCells, ScalarCellsAreTheRoundedDistancesInsideTheRange) {
    const bz::SineCosine level = bz::VoteAngle(900);  // sin 1, cos about 0
    const std::vector<int32_t> xs = {0, 5, 5, 5, 5};
    const std::vector<int32_t> ys = {0, 3, 9, 10, 400};
    std::vector<int32_t> cells(xs.size(), -7);
    const bz::CellRange all{10.0, 0, 9, 10};
    bz::CellsOf(bz::VectorKernel::Scalar, xs.data(), ys.data(), 5, level, all, cells.data());
    EXPECT_EQ(cells, (std::vector<int32_t>{0, 3, 9, 10, 10}));
    const bz::SineCosine steep = bz::VoteAngle(1199);  // cos about -0.5: negative sums
    const std::vector<int32_t> far = {100, 1, 3, 4};
    const std::vector<int32_t> low = {0, 0, 0, 0};
    bz::CellsOf(bz::VectorKernel::Scalar, far.data(), low.data(), 4, steep, all, cells.data());
    EXPECT_EQ(cells[0], 10);  // about -50: no vote
    EXPECT_EQ(cells[1], 0);   // about 0.0: cell 0
    EXPECT_EQ(cells[2], 0);   // about -0.996: still cell 0
    EXPECT_EQ(cells[3], 10);  // about -1.49: no vote
}

// A kept range numbers its cells from its first; a cell outside it, or a
// sum that is no cell at all, gets `none`.
TEST(SkewCells, KeptRangeNumbersItsCellsFromItsFirst) {
    const bz::SineCosine level = bz::VoteAngle(900);
    const std::vector<int32_t> xs = {0, 0, 0, 0, 0, 0};
    const std::vector<int32_t> ys = {2, 3, 4, 7, 8, 12};
    const bz::CellRange kept{10.0, 3, 7, 99};
    for (const bz::VectorKernel kernel :
         {bz::VectorKernel::Scalar, bz::VectorKernel::Sse2, bz::VectorKernel::Avx2}) {
        if (!bz::CanRun(kernel)) continue;
        std::vector<int32_t> cells(xs.size(), -7);
        bz::CellsOf(kernel, xs.data(), ys.data(), 6, level, kept, cells.data());
        EXPECT_EQ(cells, (std::vector<int32_t>{99, 0, 1, 4, 99, 99})) << static_cast<int>(kernel);
    }
}

}  // namespace
