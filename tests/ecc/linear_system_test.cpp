// The elimination against its straightforward form (reference_rs_decode.h)
// on seeded random systems of every rank, and the column it reports for a
// singular matrix.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ecc/linear_system.h"
#include "ecc/reference_rs_decode.h"

namespace {

TEST(LinearSystem, FirstDependentColumnIsTheFirstCombinationOfTheColumnsBefore) {
    struct Case {
        int32_t m;
        std::vector<int32_t> a;  // row-major
        int32_t solved;
        int32_t firstDependent;
    };
    const Case cases[] = {
        {3, {2, 0, 1, 0, 3, 0, 1, 0, 5}, 1, 0},          // non-singular
        {3, {0, 1, 2, 0, 3, 4, 0, 5, 6}, 0, 1},          // zero first column
        {3, {1, 5, 2, 2, 10, 7, 3, 15, 1}, 0, 2},        // column 2 = 5 x column 1
        {3, {1, 2, 3, 4, 5, 9, 7, 8, 15}, 0, 3},         // column 3 = column 1 + column 2
        {4, {1, 0, 0, 0, 0, 1, 0, 928, 0, 0, 1, 0, 0, 0, 0, 0}, 0, 4},  // column 4 = -column 2
        {1, {0}, 0, 1},
        {0, {}, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> a = c.a, b(c.m, 7), x(c.m, -3);
        int32_t firstDependent = -1;
        EXPECT_EQ(bz::SolveOrFindDependentColumn(c.m, c.m, a.data(), b.data(), x.data(), &firstDependent),
                  c.solved)
            << "size " << c.m;
        EXPECT_EQ(firstDependent, c.firstDependent) << "size " << c.m;
        if (c.solved == 0) {
            for (int32_t v : x) EXPECT_EQ(v, -3) << "a singular matrix leaves the solution";
        }
    }
}

// A matrix whose columns are random, or (with the given chance) random
// combinations of the columns before them, so that every rank and every
// first dependent column occurs; some entries of the right side are 929.
struct RandomSystem {
    int32_t m = 0;
    int32_t stride = 0;
    std::vector<int32_t> a, b;
};

RandomSystem MakeSystem(std::mt19937& random, int32_t m, int32_t dependentPercent) {
    RandomSystem s;
    s.m = m;
    s.stride = m + static_cast<int32_t>(random() % 3);
    s.a.assign(static_cast<size_t>(s.stride) * m, 4242);
    for (int32_t c = 0; c < m; ++c) {
        const bool dependent = c > 0 && static_cast<int32_t>(random() % 100) < dependentPercent;
        std::vector<int64_t> weights(c, 0);
        if (dependent)
            for (int32_t k = 0; k < c; ++k) weights[k] = random() % 3 == 0 ? random() % 929 : 0;
        for (int32_t r = 0; r < m; ++r) {
            int64_t v = dependent ? 0 : random() % 929;
            for (int32_t k = 0; k < c; ++k) v += weights[k] * s.a[r * s.stride + k];
            s.a[r * s.stride + c] = static_cast<int32_t>(v % 929);
        }
    }
    s.b.resize(m);
    for (int32_t& v : s.b) v = random() % 10 == 0 ? 929 : static_cast<int32_t>(random() % 929);
    return s;
}

TEST(LinearSystem, MatchesTheStraightforwardEliminationOnRandomSystems) {
    std::mt19937 random(15438u);
    int singular = 0, solved = 0;
    for (int run = 0; run < 3000; ++run) {
        // Mostly small systems; every fiftieth up to the largest size.
        const int32_t m = run % 50 == 0 ? static_cast<int32_t>(random() % 256)
                                        : static_cast<int32_t>(random() % 24);
        const int32_t dependentPercent = static_cast<int32_t>(random() % 4) * 5;
        RandomSystem ours = MakeSystem(random, m, dependentPercent);
        RandomSystem theirs = ours;
        std::vector<int32_t> x(m, -1), expectedX(m, -1);
        int32_t firstDependent = -1, stop = -1;
        const int32_t result = bz::SolveOrFindDependentColumn(m, ours.stride, ours.a.data(), ours.b.data(),
                                                              x.data(), &firstDependent);
        const int32_t expected = bztest::reference::SolveLinearSystem(
            m, theirs.stride, theirs.a.data(), theirs.b.data(), expectedX.data(), &stop);
        ASSERT_EQ(result, expected) << "run " << run << " size " << m;
        ASSERT_EQ(firstDependent, stop) << "run " << run << " size " << m;
        ASSERT_EQ(x, expectedX) << "run " << run << " size " << m;
        for (int32_t r = 0; r < m; ++r)
            for (int32_t c = m; c < ours.stride; ++c)
                ASSERT_EQ(ours.a[r * ours.stride + c], 4242) << "outside the block, run " << run;
        (result == 1 ? solved : singular) += 1;
    }
    // Both outcomes are well represented, or the comparison proves little.
    EXPECT_GT(singular, 500);
    EXPECT_GT(solved, 500);
}

TEST(LinearSystem, SizesOutsideTheStorageAreRefused) {
    int32_t entry = 1, firstDependent = -1;
    for (int32_t m : {-1, 256}) {
        EXPECT_EQ(bz::SolveOrFindDependentColumn(m, 1, &entry, &entry, &entry, &firstDependent), 0) << m;
        EXPECT_EQ(firstDependent, 0) << m;
    }
}

}  // namespace
