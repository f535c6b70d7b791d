// The pattern number of an edge profile: the threshold descent's edges,
// their positions and widths, against the descent run pass by pass.
#include "sampling/edge_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "sampling/reference_sampling.h"
#include "sampling/symbol_layout.h"

namespace {

using bz::SymbolLayout;

// One row of one data column, as a window of a codeword measures it.
SymbolLayout ProfileLayout(float moduleWidth) {
    SymbolLayout layout{};
    layout.rows = 1;
    layout.columns = 3;
    layout.moduleWidth = moduleWidth;
    layout.rowHeight = 1.0f;
    return layout;
}

int32_t Pattern(std::vector<int64_t> profile, float moduleWidth) {
    const SymbolLayout layout = ProfileLayout(moduleWidth);
    return bz::PatternFromEdgeProfile(profile.data(), static_cast<int32_t>(profile.size()),
                                      &layout);
}

// A profile of n zeros with `value` at each of `at`.
std::vector<int64_t> Spikes(int32_t n, const std::vector<int32_t>& at, int64_t value = 1000) {
    std::vector<int64_t> profile(static_cast<size_t>(n), 0);
    for (int32_t i : at) profile[static_cast<size_t>(i)] = value;
    return profile;
}

// Edges of 31111136 at two samples per module, from sample 4.
const std::vector<int32_t> kCodeword0Edges = {4, 10, 12, 14, 16, 18, 20, 26, 38};


TEST(EdgePattern, CleanEdgesGiveTheirWidths) {
    EXPECT_EQ(Pattern(Spikes(40, kCodeword0Edges), 2.0f), 31111136);
    // Edges on the profile's first and last samples: their outer
    // neighbours count as 0. Inner neighbours move the centroids (0.375 and
    // 33.625) but not the rounded widths.
    std::vector<int64_t> ends = Spikes(35, {0, 6, 8, 10, 12, 14, 16, 22, 34});
    ends[1] = 600;
    ends[33] = 600;
    EXPECT_EQ(Pattern(ends, 2.0f), 31111136);
}

TEST(EdgePattern, FewerThanNineEdgesGiveZero) {
    std::vector<int32_t> eight(kCodeword0Edges.begin(), kCodeword0Edges.end() - 1);
    EXPECT_EQ(Pattern(Spikes(40, eight), 2.0f), 0);
    EXPECT_EQ(Pattern({}, 2.0f), 0);
    const SymbolLayout layout = ProfileLayout(2.0f);
    int64_t one = 5;
    EXPECT_EQ(bz::PatternFromEdgeProfile(&one, -3, &layout), 0);
    EXPECT_EQ(one, 5);
}

TEST(EdgePattern, MaximumZeroRunsNoPass) {
    const SymbolLayout layout = ProfileLayout(2.0f);
    for (const std::vector<int64_t>& original :
         {std::vector<int64_t>(20, 0), std::vector<int64_t>{-5, -3, -7, -1, -9}}) {
        std::vector<int64_t> profile = original;
        EXPECT_EQ(bz::PatternFromEdgeProfile(profile.data(), static_cast<int32_t>(profile.size()),
                                             &layout),
                  0);
        EXPECT_EQ(profile, original);
    }
}

// Max 1000, step 10: the first pass (T = 1000) finds nothing, T = 990 finds
// eight edges, and only T = 490 finds the ninth (500). The edge at 4 was
// found early: its neighbours stay zeroed, so in the last pass it sits on
// 4.0 (width (9 - 4) / 2 = 2.5 -> 3), not on its first centroid 4.47 (2.26
// -> 2). The ninth, first found in the last pass, keeps its centroid
// (33 x 480 + 34 x 500) / 980 = 33.51: width 2.26 -> 2, not 2.5 -> 3.
TEST(EdgePattern, ZeroingPersistsAndOnlyTheLastPassKeepsCentroids) {
    std::vector<int64_t> profile = Spikes(40, {4, 9, 11, 13, 15, 17, 19, 29});
    profile[5] = 900;
    profile[33] = 480;
    profile[34] = 500;
    const SymbolLayout layout = ProfileLayout(2.0f);
    EXPECT_EQ(bz::PatternFromEdgeProfile(profile.data(), 40, &layout), 31111152);
    // The right neighbour of an edge is zeroed before the scan reaches it.
    EXPECT_EQ(profile[5], 0);
    EXPECT_EQ(profile[33], 0);
    EXPECT_EQ(profile[4], 1000);
    EXPECT_EQ(profile[34], 500);
}

// A stray edge at sample 1 just below the clean ones is found with them
// when the first threshold below the maximum is below it too: then the
// nine edges begin at 1 and read 23111113.
TEST(EdgePattern, ThresholdStepIsAHundredthOfTheMaximumAndAtLeastOne) {
    struct Case {
        int64_t maximum, stray;
        int32_t pattern;
    };
    const Case cases[] = {
        {200, 199, 23111113},  // step 2: T = 198
        {199, 198, 31111136},  // step 1: T = 198
        {150, 149, 31111136},  // step 1
        {50, 49, 31111136},    // step max(1, 0) = 1
        {9, 8, 31111136},
        {300, 298, 23111113},  // step 3: T = 297
        {300, 297, 31111136},
    };
    for (const Case& c : cases) {
        std::vector<int64_t> profile = Spikes(40, kCodeword0Edges, c.maximum);
        profile[1] = c.stray;
        EXPECT_EQ(Pattern(profile, 2.0f), c.pattern) << c.maximum << " " << c.stray;
    }
}

TEST(EdgePattern, WidthsRoundHalfUp) {
    // Distances 30 10 25 10 10 10 30 60.
    const std::vector<int32_t> edges = {5, 35, 45, 70, 80, 90, 100, 130, 190};
    EXPECT_EQ(Pattern(Spikes(200, edges), 10.0f), 31311136);   // 25 / 10 = 2.5 -> 3
    EXPECT_EQ(Pattern(Spikes(200, edges), 10.04f), 31211136);  // 25 / 10.04 = 2.49 -> 2
}

TEST(EdgePattern, WidthsAreFoldedUnnormalised) {
    // Widths 2 0 2 2 2 2 2 12: the 12 carries into the digit before it.
    const std::vector<int32_t> edges = {0, 20, 22, 42, 62, 82, 102, 122, 242};
    EXPECT_EQ(Pattern(Spikes(250, edges), 10.0f), 20222232);
    // Widths of 1000 each: 1000 x 11111111 taken modulo 2^32, as a signed
    // 32-bit value: 11111111000 - 2 x 2^32 - 2^32.
    std::vector<int32_t> wide;
    for (int32_t k = 0; k <= 8; ++k) wide.push_back(1000 * k);
    EXPECT_EQ(Pattern(Spikes(8001, wide), 1.0f), -1773790888);
}

TEST(EdgePattern, MoreEdgesThanTheListHolds) {
    std::vector<int32_t> every2;
    for (int32_t i = 0; i < 1000; i += 2) every2.push_back(i);
    std::vector<int64_t> profile = Spikes(1000, every2);
    for (int32_t i = 1; i < 1000; i += 2) profile[static_cast<size_t>(i)] = 3;
    const SymbolLayout layout = ProfileLayout(2.0f);
    EXPECT_EQ(bz::PatternFromEdgeProfile(profile.data(), 1000, &layout), 11111111);
    // Past the hundredth edge the neighbours are still zeroed.
    EXPECT_EQ(profile[999], 0);
}

// Seeded profiles of the shapes the descent meets: lone spikes, noise of
// small and large maxima (steps of 1 and of a hundredth), equal plateaus,
// and bar edges blurred over neighbouring samples. The library's descent
// skips the passes that would repeat the one before; every number and
// every altered profile must be what running every pass gives.
TEST(EdgePattern, SameAsRunningEveryPass) {
    std::mt19937 engine(2718);
    const int64_t maxima[] = {3, 50, 99, 100, 150, 5000, 1000000};
    const float moduleWidths[] = {1.0f, 1.5f, 2.0f, 3.7f};
    for (int trial = 0; trial < 4000; ++trial) {
        const int32_t length = 1 + static_cast<int32_t>(engine() % 120);
        const int64_t maximum = maxima[engine() % 7];
        std::vector<int64_t> profile(static_cast<size_t>(length), 0);
        switch (trial % 4) {
            case 0:
                for (uint32_t k = engine() % 16; k > 0; --k)
                    profile[engine() % length] = 1 + static_cast<int64_t>(engine() % maximum);
                break;
            case 1:
                for (int64_t& v : profile) v = static_cast<int64_t>(engine() % (maximum + 1));
                break;
            case 2: {
                const int64_t level = 1 + static_cast<int64_t>(engine() % maximum);
                for (int64_t& v : profile) v = engine() % 3 == 0 ? level : 0;
                break;
            }
            default:
                for (int32_t at = static_cast<int32_t>(engine() % 4); at < length;
                     at += 2 + static_cast<int32_t>(engine() % 7)) {
                    const int64_t peak = 1 + static_cast<int64_t>(engine() % maximum);
                    profile[static_cast<size_t>(at)] += peak;
                    if (at > 0) profile[static_cast<size_t>(at - 1)] += peak / 3;
                    if (at + 1 < length) profile[static_cast<size_t>(at + 1)] += peak / 2;
                }
        }
        const SymbolLayout layout = ProfileLayout(moduleWidths[trial % 4]);
        std::vector<int64_t> expected = profile;
        const int32_t number = bz::PatternFromEdgeProfile(profile.data(), length, &layout);
        EXPECT_EQ(number, bztest::ReferencePatternFromEdgeProfile(expected.data(), length, &layout))
            << trial;
        EXPECT_EQ(profile, expected) << trial;
    }
}

// The descent runs level by level (each sample's first pass below it),
// sixteen levels at a time: every shape below is compared with running
// every pass, number and altered profile. Ties between neighbours of one
// level (plateaus, alternations) decide which of them becomes the edge;
// maxima about 100 and 200 change the step between 1 and a hundredth;
// large values and negative samples take the guarded forms, and profiles
// longer than 1000 samples the pass-by-pass one.
TEST(EdgePattern, SameAsRunningEveryPassForManyShapes) {
    using Engine = std::mt19937_64;
    using Shape = void (*)(Engine&, int64_t, std::vector<int64_t>&);
    const Shape shapes[] = {
        // sparse spikes
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            for (size_t k = e() % 20; k > 0; --k) p[e() % p.size()] = 1 + static_cast<int64_t>(e() % static_cast<uint64_t>(m));
        },
        // dense noise
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            for (int64_t& v : p) v = static_cast<int64_t>(e() % static_cast<uint64_t>(m + 1));
        },
        // plateaus of a few equal values
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            const int64_t values[3] = {m, m - m / 100, static_cast<int64_t>(e() % static_cast<uint64_t>(m + 1))};
            for (size_t i = 0; i < p.size();) {
                const int64_t v = e() % 4 == 0 ? 0 : values[e() % 3];
                for (size_t run = 1 + e() % 6; run > 0 && i < p.size(); --run) p[i++] = v;
            }
        },
        // alternating high and low, with rare changes
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            const int64_t low = static_cast<int64_t>(e() % static_cast<uint64_t>(m + 1));
            for (size_t i = 0; i < p.size(); ++i) p[i] = i % 2 == 0 ? m : low;
            for (size_t k = e() % 4; k > 0; --k) p[e() % p.size()] = static_cast<int64_t>(e() % static_cast<uint64_t>(m + 1));
        },
        // one spike on zeros, or on a flat floor
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            const int64_t floor = e() % 2 == 0 ? 0 : m / 2;
            for (int64_t& v : p) v = floor;
            p[e() % p.size()] = m;
        },
        // blurred bar edges, each over three samples
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            for (size_t at = e() % 4; at < p.size(); at += 2 + e() % 7) {
                const int64_t peak = 1 + static_cast<int64_t>(e() % static_cast<uint64_t>(m));
                p[at] = std::max(p[at], peak);
                if (at > 0) p[at - 1] = std::max(p[at - 1], peak - peak / 3);
                if (at + 1 < p.size()) p[at + 1] = std::max(p[at + 1], peak - peak / 2);
            }
        },
        // values within a step of each other: a few levels hold them all
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            const uint64_t spread = static_cast<uint64_t>(std::max<int64_t>(1, m / 50));
            for (int64_t& v : p) v = m - static_cast<int64_t>(e() % spread);
        },
        // a few strong spikes, and weak lone samples on the lowest levels
        // (down to those whose threshold would be 0 or below)
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            const uint64_t weak = static_cast<uint64_t>(m / 100 + 2);
            for (size_t i = e() % 3; i < p.size(); i += 2 + e() % 3)
                p[i] = std::min<int64_t>(m, 1 + static_cast<int64_t>(e() % weak));
            for (size_t k = e() % 9; k > 0; --k) p[e() % p.size()] = m;
        },
        // noise with a few negative samples
        [](Engine& e, int64_t m, std::vector<int64_t>& p) {
            for (int64_t& v : p) v = static_cast<int64_t>(e() % static_cast<uint64_t>(m + 1));
            for (size_t k = 1 + e() % 3; k > 0; --k) p[e() % p.size()] = -1 - static_cast<int64_t>(e() % static_cast<uint64_t>(m + 1));
        },
    };
    const int64_t maxima[] = {1, 2, 9, 99, 100, 101, 199, 200, 201, 255, 4321, 1 << 20,
                              (int64_t{1} << 31) + 7, (int64_t{1} << 40) - 1, int64_t{1} << 40,
                              (int64_t{1} << 40) + 3};
    const int32_t lengths[] = {1,  2,  3,  9,  15, 16,  17,  31,  33,   39,  40,
                               47, 48, 63, 64, 65, 100, 257, 999, 1000, 1001};
    const float moduleWidths[] = {1.0f, 2.0f, 2.7f};
    Engine engine(161803);
    int64_t nonZero = 0, sumsCompared = 0;
    for (size_t s = 0; s < sizeof(shapes) / sizeof(shapes[0]); ++s)
        for (int64_t maximum : maxima)
            for (int32_t length : lengths)
                for (int repeat = 0; repeat < (length > 300 ? 1 : 4); ++repeat) {
                    std::vector<int64_t> profile(static_cast<size_t>(length), 0);
                    shapes[s](engine, maximum, profile);
                    const SymbolLayout layout = ProfileLayout(moduleWidths[engine() % 3]);
                    std::vector<int64_t> expected = profile;
                    // The same samples as 32-bit sums, where they are such.
                    const bool fitsSums = length <= bz::kEdgeProfileCapacity &&
                                          std::all_of(profile.begin(), profile.end(), [](int64_t v) {
                                              return v >= 0 && v <= int64_t{UINT32_MAX};
                                          });
                    std::vector<uint32_t> sums(profile.begin(), profile.end());
                    const std::vector<uint32_t> sumsBefore = sums;
                    const int32_t fromSums = fitsSums ? bz::PatternFromSums(sums.data(), length, &layout) : 0;
                    const int32_t number = bz::PatternFromEdgeProfile(profile.data(), length, &layout);
                    ASSERT_EQ(number, bztest::ReferencePatternFromEdgeProfile(expected.data(), length, &layout))
                        << "shape " << s << " max " << maximum << " length " << length;
                    ASSERT_EQ(profile, expected)
                        << "shape " << s << " max " << maximum << " length " << length;
                    if (fitsSums) {
                        ASSERT_EQ(fromSums, number)
                            << "sums: shape " << s << " max " << maximum << " length " << length;
                        ASSERT_EQ(sums, sumsBefore);
                        ++sumsCompared;
                    }
                    if (number != 0) ++nonZero;
                }
    // Most profiles of nine or more samples give a number, so the edge
    // positions and not only the zeros are compared.
    EXPECT_GT(nonZero, 2000);
    EXPECT_GT(sumsCompared, 5000);
}

}  // namespace
