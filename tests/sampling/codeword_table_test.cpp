// The codeword pattern table's own invariants, and the lookup's agreement
// with a plain scan of the table from entry 0.
#include "core/symbol_facts.h"
#include "sampling/codeword_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "sampling/symbol_layout.h"

namespace {

using bz::kClusterSize;
using bz::kCodewordPatternTable;

int32_t Entry(int t, int k) { return kCodewordPatternTable[t * kClusterSize + k]; }

// Decimal digits of n, most significant first (n > 0).
std::vector<int> Digits(int32_t n) {
    std::vector<int> digits;
    for (; n > 0; n /= 10) digits.insert(digits.begin(), static_cast<int>(n % 10));
    return digits;
}

// The reference: first equal entry of table t, else 929.
int32_t ScanTable(int32_t t, int32_t pattern) {
    if (t < 0 || t > 2) return 929;
    for (int32_t k = 0; k < kClusterSize; ++k)
        if (Entry(t, k) == pattern) return k;
    return 929;
}

TEST(CodewordTableInvariants, EveryEntryHasEightDigitsOneToSixSummingTo17) {
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < kClusterSize; ++k) {
            const std::vector<int> d = Digits(Entry(t, k));
            ASSERT_EQ(d.size(), 8u) << "table " << t << " codeword " << k;
            int sum = 0;
            for (int digit : d) {
                EXPECT_GE(digit, 1) << "table " << t << " codeword " << k;
                EXPECT_LE(digit, 6) << "table " << t << " codeword " << k;
                sum += digit;
            }
            EXPECT_EQ(sum, 17) << "table " << t << " codeword " << k;
        }
    }
}

TEST(CodewordTableInvariants, BarWidthsFollowTheClusterRule) {
    const int expected[3] = {0, 3, 6};
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < kClusterSize; ++k) {
            const std::vector<int> d = Digits(Entry(t, k));
            ASSERT_EQ(d.size(), 8u);
            const int cluster = (d[0] - d[2] + d[4] - d[6] + 9) % 9;
            EXPECT_EQ(cluster, expected[t]) << "table " << t << " codeword " << k;
        }
    }
}

TEST(CodewordTableInvariants, EntriesAreDistinctWithinAndAcrossTables) {
    std::set<int32_t> all;
    for (int t = 0; t < 3; ++t) {
        std::set<int32_t> one(kCodewordPatternTable + t * kClusterSize,
                              kCodewordPatternTable + (t + 1) * kClusterSize);
        EXPECT_EQ(one.size(), static_cast<size_t>(kClusterSize)) << "table " << t;
        all.insert(one.begin(), one.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(3 * kClusterSize));
}

TEST(CodewordTableInvariants, FirstAndLastEntriesOfEachTable) {
    const int32_t first[3][3] = {{31111136, 41111144, 51111152},
                                 {51111125, 61111133, 41111216},
                                 {21111155, 31111163, 11111246}};
    const int32_t last[3] = {21514112, 12621221, 33611111};
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Entry(t, k), first[t][k]) << "table " << t;
        EXPECT_EQ(Entry(t, 928), last[t]) << "table " << t;
    }
}

TEST(CodewordTableInvariants, StartAndStopPatternsAreInNoTable) {
    for (int i = 0; i < 3 * kClusterSize; ++i) {
        EXPECT_NE(kCodewordPatternTable[i], bz::kStartPattern) << i;
        EXPECT_NE(kCodewordPatternTable[i], bz::kStopPattern) << i;
    }
}

TEST(FindCodewordLookup, AgreesWithScanForEveryEntryInEveryTable) {
    // Each of the 2787 entries looked up in all three tables: the hit in
    // its own table and the misses in the other two.
    for (int owner = 0; owner < 3; ++owner) {
        for (int k = 0; k < kClusterSize; ++k) {
            const int32_t pattern = Entry(owner, k);
            for (int t = 0; t < 3; ++t) {
                ASSERT_EQ(bz::FindCodeword(t, pattern), ScanTable(t, pattern))
                    << "pattern " << pattern << " in table " << t;
            }
            EXPECT_EQ(bz::FindCodeword(owner, pattern), k);
        }
    }
}

TEST(FindCodewordLookup, AgreesWithScanForNumbersInNoTable) {
    std::vector<int32_t> probes = {0,         -1,         -31111136, INT32_MIN,
                                   INT32_MAX, 999999999,  100000000, 11111111,
                                   66666666,  bz::kStartPattern, bz::kStopPattern,
                                   31111135,  31111137,   31011136,  3111113,
                                   311111360};
    // The numeric neighbours of every entry (the last element one module
    // longer, digit sum 18, or shorter: digit sum 16 or a 0 digit), and the
    // entry with its first bar one module wider or narrower.
    for (int i = 0; i < 3 * kClusterSize; ++i) {
        const int32_t p = kCodewordPatternTable[i];
        probes.push_back(p - 1);
        probes.push_back(p + 1);
        probes.push_back(p - 10000000);
        probes.push_back(p + 10000000);
    }
    for (int32_t p : probes) {
        for (int t = 0; t < 3; ++t)
            ASSERT_EQ(bz::FindCodeword(t, p), ScanTable(t, p)) << "pattern " << p << " table " << t;
    }
    // Numbers that are certainly missing from every table.
    const int32_t missing[] = {0, -1, INT32_MIN, INT32_MAX, bz::kStartPattern, bz::kStopPattern,
                               31111135, 31111137, 31011136};
    for (int32_t p : missing)
        for (int t = 0; t < 3; ++t) EXPECT_EQ(bz::FindCodeword(t, p), 929) << p;
}

TEST(FindCodewordLookup, TableIndexOutOfRangeFindsNothing) {
    const int32_t tables[] = {-1, 3, 4, INT32_MIN, INT32_MAX};
    for (int32_t t : tables) {
        EXPECT_EQ(bz::FindCodeword(t, 31111136), 929) << t;
        EXPECT_EQ(bz::FindCodeword(t, 51111125), 929) << t;
        EXPECT_EQ(bz::FindCodeword(t, 21111155), 929) << t;
    }
}

}  // namespace
