// The codeword match's faster form (every cluster's ends worked out once,
// the misfits of one codeword at all shifts summed two at a time) against
// its plain form: the same codeword, start and likeliest codeword, bit for
// bit, on rows of every kind the averaged read hands it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "reader/reference_row_match.h"
#include "reader/row_match.h"

namespace {

struct Lcg {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    double Unit() { return Next() / 2147483648.0; }  // [0, 1)
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RowMatchReference, TheFasterMatchGivesThePlainOnesResultsBitForBit) {
    Lcg random{20270104u};
    int sure = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        // Samples 0.15 to 1.2 modules apart: bars and spaces of random
        // widths, blurred or noisy or flat in part, some rows without
        // contrast.
        const double step = 0.15 + 1.05 * random.Unit();
        const int32_t count = 20 + static_cast<int32_t>(random.Next() % 300);
        std::vector<float> grey(static_cast<size_t>(count));
        const int kind = static_cast<int>(random.Next() % 4);
        float level = random.Next() % 2 ? 30.0f : 220.0f;
        for (int32_t i = 0; i < count; ++i) {
            if (random.Unit() < step / (1.0 + 2.0 * random.Unit())) level = level < 128.0f ? 220.0f : 30.0f;
            float g = level;
            if (kind == 1) g += static_cast<float>(60.0 * (random.Unit() - 0.5));
            if (kind == 2) g = static_cast<float>(100.0 + 20.0 * random.Unit());  // little contrast
            if (kind == 3 && i % 7 == 0) g = static_cast<float>(255.0 * random.Unit());
            grey[static_cast<size_t>(i)] = g;
        }
        bz::engine::RowSamples row;
        row.grey = grey.data();
        row.count = count;
        row.firstModule = -2.0 * random.Unit();
        row.modulesPerSample = step;
        const double start = row.firstModule + (count * step) * random.Unit() - 3.0;
        const int32_t table = static_cast<int32_t>(random.Next() % 3);
        double atFast = -7.0, atPlain = -7.0;
        int32_t likeliestFast = -9, likeliestPlain = -9;
        const int32_t fast = bz::engine::MatchCodeword(row, start, table, &atFast, &likeliestFast);
        const int32_t plain = bztest::ReferenceMatchCodeword(row, start, table, &atPlain, &likeliestPlain);
        ASSERT_EQ(fast, plain) << "trial " << trial;
        ASSERT_EQ(likeliestFast, likeliestPlain) << "trial " << trial;
        ASSERT_TRUE(SameBits(atFast, atPlain)) << "trial " << trial << ": " << atFast << " " << atPlain;
        sure += fast >= 0;
    }
    // The rows must reach the sure answers too, not only the refusals.
    EXPECT_GT(sure, 0);
}

}  // namespace
