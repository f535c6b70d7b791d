// MatchCodeword held to its former form (every codeword's misfit at every
// shift in turn; reference_row_match.cpp): the same codeword, sure or not,
// the same likeliest one and the same start, bit for bit, on random rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "reader/reference_row_match.h"
#include "reader/row_match.h"
#include "sampling/codeword_table.h"

namespace {

// A fixed sequence of numbers in [0, 1): the same rows on every run.
struct Sequence {
    uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

// Samples of a codeword of `table` drawn at `perModule` samples a module
// from module 12 on, blurred by its neighbours, noise of up to `noise`
// grey levels either way, every level rounded to a step of `step` (1-bit
// and flat rows give equal misfits at several shifts and codewords: the
// first of them must win as before).
std::vector<float> NoisyRow(int32_t table, int32_t value, double perModule, double noise, float step,
                            Sequence* random) {
    int32_t pattern = bz::kCodewordPatternTable[table * bz::kClusterSize + value];
    int32_t widths[8];
    for (int i = 7; i >= 0; --i, pattern /= 10) widths[i] = pattern % 10;
    std::vector<bool> bar(40, false);
    int32_t at = 12;
    for (int i = 0; i < 8; ++i)
        for (int32_t w = 0; w < widths[i]; ++w, ++at) bar[static_cast<std::size_t>(at)] = i % 2 == 0;
    const int32_t count = static_cast<int32_t>(40 * perModule);
    std::vector<float> row(static_cast<std::size_t>(count));
    for (int32_t s = 0; s < count; ++s) {
        const auto module = static_cast<std::size_t>(std::min(39.0, s / perModule));
        const double level = (bar[module] ? 40.0 : 220.0) + noise * (2.0 * random->Next() - 1.0);
        const float clamped = static_cast<float>(std::min(255.0, std::max(0.0, level)));
        row[static_cast<std::size_t>(s)] = step > 1.0f ? step * static_cast<float>(static_cast<int>(clamped / step))
                                                       : clamped;
    }
    return row;
}

TEST(RowMatchReference, SameMatchesAsBefore) {
    Sequence random{77u};
    int compared = 0, sure = 0;
    const float steps[] = {0.0f, 180.0f, 60.0f};
    for (int i = 0; i < 6000; ++i) {
        const int32_t table = i % 3;
        const int32_t value = static_cast<int32_t>(random.Next() * bz::kClusterSize);
        const double perModule = 1.0 + 4.0 * random.Next();
        const double noise = 160.0 * random.Next() * random.Next();
        const std::vector<float> row = NoisyRow(table, value, perModule, noise, steps[i % 3], &random);
        bz::engine::RowSamples samples;
        samples.grey = row.data();
        samples.count = static_cast<int32_t>(row.size());
        samples.firstModule = 0.5 * random.Next();
        samples.modulesPerSample = 1.0 / perModule;
        // Mostly near the codeword, now and then off the row's ends.
        const double start = 12.0 + 3.0 * (2.0 * random.Next() - 1.0) + (i % 50 == 0 ? 30.0 : 0.0);
        const int32_t asked = i % 7 == 0 ? 1 : table;
        double at = -1.0, atBefore = -1.0;
        int32_t likeliest = -2, likeliestBefore = -2;
        const int32_t now = bz::engine::MatchCodeword(samples, start, asked, &at, &likeliest);
        const int32_t before = bztest::ReferenceMatchCodeword(samples, start, asked, &atBefore, &likeliestBefore);
        ASSERT_EQ(now, before) << "case " << i;
        ASSERT_EQ(likeliest, likeliestBefore) << "case " << i;
        ASSERT_EQ(at, atBefore) << "case " << i;
        ++compared;
        sure += now >= 0;
    }
    // The rows cover sure matches and unsure ones alike.
    EXPECT_GT(sure, compared / 5);
    EXPECT_LT(sure, compared * 9 / 10);
}

}  // namespace
