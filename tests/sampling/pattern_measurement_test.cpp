// Codeword pattern measurement: the edge image, pattern numbers from edge
// profiles, MeasurePatterns on small drawn rows, and the whole sampling
// chain (segmentation, positions, measurement) against libzint's symbols.
#include "sampling/pattern_measurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "sampling/position_search.h"
#include "sampling/reference_sampling.h"
#include "sampling/segmentation.h"
#include "sampling/symbol_layout.h"
#include "support/random_picture.h"
#include "support/zint_render.h"

namespace {

using bz::SymbolLayout;

constexpr int32_t kUntouched = -424242;

SymbolLayout Layout(int32_t rows, int32_t columns, float moduleWidth, float rowHeight) {
    SymbolLayout layout{};
    layout.rows = rows;
    layout.columns = columns;
    layout.ecCount = -1;
    layout.moduleWidth = moduleWidth;
    layout.rowHeight = rowHeight;
    return layout;
}

int32_t Pattern(std::vector<int64_t> profile, float moduleWidth) {
    const SymbolLayout layout = Layout(1, 3, moduleWidth, 1.0f);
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

// --- edge image --------------------------------------------------------------

TEST(PatternMeasurementEdges, HorizontalDifferencesWithColumnZeroCleared) {
    const std::vector<uint8_t> source = {10, 200, 50, 50, 0, 0, 255, 3};
    const std::vector<uint8_t> expected = {0, 190, 150, 0, 0, 0, 255, 252};
    std::vector<uint8_t> destination(8, 77);
    EXPECT_EQ(bz::ComputeHorizontalEdges(bz::GreyView{source.data(), 4, 2}, destination.data()), bz::Status::Ok);
    EXPECT_EQ(destination, expected);
    std::vector<uint8_t> inPlace = source;
    EXPECT_EQ(bz::ComputeHorizontalEdges(bz::GreyView{inPlace.data(), 4, 2}, inPlace.data()), bz::Status::Ok);
    EXPECT_EQ(inPlace, expected);
}

// The edge image is made through a chunk of a line on the stack: it needs
// no allocation, and goes on when none can be had. Lines longer than one
// chunk are differenced across the chunks' seams.
TEST(PatternMeasurementEdges, NeedsNoAllocationAndCrossesChunkSeams) {
    const int32_t width = 9000, height = 2;
    std::vector<uint8_t> source(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>((i * 37) % 251);
    std::vector<uint8_t> expected(source.size(), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 1; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            expected[i] = static_cast<uint8_t>(std::abs(source[i] - source[i - 1]));
        }
    std::vector<uint8_t> inPlace = source;
    bz::testing::ResetAllocationCount();
    bz::testing::FailAllocationsAfter(0);
    const bz::Status result =
        bz::ComputeHorizontalEdges(bz::GreyView{inPlace.data(), width, height}, inPlace.data());
    bz::testing::FailAllocationsAfter(-1);
    EXPECT_EQ(result, bz::Status::Ok);
    EXPECT_EQ(inPlace, expected);
    EXPECT_EQ(bz::testing::AllocationCount(), 0);
}

TEST(PatternMeasurementEdges, SeededPicturesGiveTheEdgesOfAFullCopy) {
    uint32_t seed = 3100;
    for (const bztest::PictureSize& size : bztest::EdgeCaseSizes())
        for (bztest::PictureKind kind : bztest::kPictureKinds) {
            bztest::GreyPicture p = bztest::RandomPicture(seed++, kind, size.width, size.height);
            const std::vector<uint8_t> expected =
                bztest::ReferenceHorizontalEdges(bz::GreyView{p.pixels.data(), p.width, p.height});
            std::vector<uint8_t> separate(p.pixels.size(), 77);
            bz::ComputeHorizontalEdges(bz::GreyView{p.pixels.data(), p.width, p.height},
                                       separate.data());
            EXPECT_EQ(separate, expected) << "seed " << seed - 1;
            bz::ComputeHorizontalEdges(bz::GreyView{p.pixels.data(), p.width, p.height},
                                       p.pixels.data());
            EXPECT_EQ(p.pixels, expected) << "seed " << seed - 1;
        }
}

// The whole picture is differenced as one line: for every row length up to
// the vector tails and a few heights (the picture's size then ends anywhere
// in a 16-pixel step), rows start at column 0 cleared, none takes its
// neighbour from the row above, and the picture's last pixels come out
// right in place and not.
TEST(PatternMeasurementEdges, EveryRowLengthGivesTheEdgesOfAFullCopy) {
    uint32_t seed = 3500;
    for (int32_t width : bztest::RowTailWidths())
        for (int32_t height : {1, 2, 3, 7}) {
            for (bztest::PictureKind kind : {bztest::PictureKind::Noise,
                                             bztest::PictureKind::CleanBlocks}) {
                bztest::GreyPicture p = bztest::RandomPicture(seed++, kind, width, height);
                // Every row ends dark and starts light, so that a difference
                // taken across rows would leave its mark on column 0.
                for (int32_t y = 0; y < height; ++y) {
                    p.pixels[static_cast<size_t>(y) * width] = 250;
                    p.pixels[static_cast<size_t>(y) * width + width - 1] = 3;
                }
                const bz::GreyView view{p.pixels.data(), width, height};
                const std::vector<uint8_t> expected = bztest::ReferenceHorizontalEdges(view);
                std::vector<uint8_t> separate(p.pixels.size(), 77);
                bz::ComputeHorizontalEdges(view, separate.data());
                EXPECT_EQ(separate, expected) << width << "x" << height;
                bz::ComputeHorizontalEdges(view, p.pixels.data());
                EXPECT_EQ(p.pixels, expected) << width << "x" << height << " in place";
            }
        }
}

// --- pattern from an edge profile ----------------------------------------------

TEST(PatternMeasurementProfile, CleanEdgesGiveTheirWidths) {
    EXPECT_EQ(Pattern(Spikes(40, kCodeword0Edges), 2.0f), 31111136);
    // Edges on the profile's first and last samples: their outer
    // neighbours count as 0. Inner neighbours move the centroids (0.375 and
    // 33.625) but not the rounded widths.
    std::vector<int64_t> ends = Spikes(35, {0, 6, 8, 10, 12, 14, 16, 22, 34});
    ends[1] = 600;
    ends[33] = 600;
    EXPECT_EQ(Pattern(ends, 2.0f), 31111136);
}

TEST(PatternMeasurementProfile, FewerThanNineEdgesGiveZero) {
    std::vector<int32_t> eight(kCodeword0Edges.begin(), kCodeword0Edges.end() - 1);
    EXPECT_EQ(Pattern(Spikes(40, eight), 2.0f), 0);
    EXPECT_EQ(Pattern({}, 2.0f), 0);
    const SymbolLayout layout = Layout(1, 3, 2.0f, 1.0f);
    int64_t one = 5;
    EXPECT_EQ(bz::PatternFromEdgeProfile(&one, -3, &layout), 0);
    EXPECT_EQ(one, 5);
}

TEST(PatternMeasurementProfile, MaximumZeroRunsNoPass) {
    const SymbolLayout layout = Layout(1, 3, 2.0f, 1.0f);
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
TEST(PatternMeasurementProfile, ZeroingPersistsAndOnlyTheLastPassKeepsCentroids) {
    std::vector<int64_t> profile = Spikes(40, {4, 9, 11, 13, 15, 17, 19, 29});
    profile[5] = 900;
    profile[33] = 480;
    profile[34] = 500;
    const SymbolLayout layout = Layout(1, 3, 2.0f, 1.0f);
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
TEST(PatternMeasurementProfile, ThresholdStepIsAHundredthOfTheMaximumAndAtLeastOne) {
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

TEST(PatternMeasurementProfile, WidthsRoundHalfUp) {
    // Distances 30 10 25 10 10 10 30 60.
    const std::vector<int32_t> edges = {5, 35, 45, 70, 80, 90, 100, 130, 190};
    EXPECT_EQ(Pattern(Spikes(200, edges), 10.0f), 31311136);   // 25 / 10 = 2.5 -> 3
    EXPECT_EQ(Pattern(Spikes(200, edges), 10.04f), 31211136);  // 25 / 10.04 = 2.49 -> 2
}

TEST(PatternMeasurementProfile, WidthsAreFoldedUnnormalised) {
    // Widths 2 0 2 2 2 2 2 12: the 12 carries into the digit before it.
    const std::vector<int32_t> edges = {0, 20, 22, 42, 62, 82, 102, 122, 242};
    EXPECT_EQ(Pattern(Spikes(250, edges), 10.0f), 20222232);
    // Widths of 1000 each: 1000 x 11111111 taken modulo 2^32, as a signed
    // 32-bit value: 11111111000 - 2 x 2^32 - 2^32.
    std::vector<int32_t> wide;
    for (int32_t k = 0; k <= 8; ++k) wide.push_back(1000 * k);
    EXPECT_EQ(Pattern(Spikes(8001, wide), 1.0f), -1773790888);
}

TEST(PatternMeasurementProfile, MoreEdgesThanTheListHolds) {
    std::vector<int32_t> every2;
    for (int32_t i = 0; i < 1000; i += 2) every2.push_back(i);
    std::vector<int64_t> profile = Spikes(1000, every2);
    for (int32_t i = 1; i < 1000; i += 2) profile[static_cast<size_t>(i)] = 3;
    const SymbolLayout layout = Layout(1, 3, 2.0f, 1.0f);
    EXPECT_EQ(bz::PatternFromEdgeProfile(profile.data(), 1000, &layout), 11111111);
    // Past the hundredth edge the neighbours are still zeroed.
    EXPECT_EQ(profile[999], 0);
}

// Seeded profiles of the shapes the descent meets: lone spikes, noise of
// small and large maxima (steps of 1 and of a hundredth), equal plateaus,
// and bar edges blurred over neighbouring samples. The library's descent
// skips the passes that would repeat the one before; every number and
// every altered profile must be what running every pass gives.
TEST(PatternMeasurementProfile, SameAsRunningEveryPass) {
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
        const SymbolLayout layout = Layout(1, 3, moduleWidths[trial % 4], 1.0f);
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
TEST(PatternMeasurementProfile, SameAsRunningEveryPassForManyShapes) {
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
                    const SymbolLayout layout = Layout(1, 3, moduleWidths[engine() % 3], 1.0f);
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

// --- MeasurePatterns on drawn rows ------------------------------------------

struct Picture {
    int32_t width, height;
    std::vector<uint8_t> pixels;
    Picture(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 255) {}
};

// Draws the patterns side by side from x, each module `px` pixels wide,
// bars first, over lines [y0, y1); returns each pattern's first x.
std::vector<int32_t> Draw(Picture* picture, const std::vector<int32_t>& patterns, int32_t px,
                          int32_t x, int32_t y0, int32_t y1, uint8_t dark = 0) {
    std::vector<int32_t> starts;
    for (int32_t pattern : patterns) {
        starts.push_back(x);
        bool bar = true;
        for (char digit : std::to_string(pattern)) {
            const int32_t w = (digit - '0') * px;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t i = 0; i < w; ++i)
                    picture->pixels[static_cast<size_t>(y) * picture->width + x + i] =
                        bar ? dark : 255;
            x += w;
            bar = !bar;
        }
    }
    return starts;
}

struct Measured {
    bz::Status result;
    std::vector<int32_t> matrix;
};

Measured Measure(Picture* picture, const std::vector<int32_t>& rowPositions,
                 const std::vector<int32_t>& columnPositions, const SymbolLayout& layout) {
    std::vector<int32_t> rows(bz::kPositionCapacity, 0), columns(bz::kPositionCapacity, 0);
    std::copy(rowPositions.begin(), rowPositions.end(), rows.begin());
    std::copy(columnPositions.begin(), columnPositions.end(), columns.begin());
    Measured m{bz::Status::Failed, std::vector<int32_t>(bz::kWorkArrayCapacity, kUntouched)};
    m.result = bz::MeasurePatterns(bz::GreyImage{picture->pixels.data(), picture->width, picture->height},
                                   rows.data(), columns.data(), &layout, m.matrix.data());
    return m;
}

// The window reaches m pixels left of the column position: with the
// position m pixels right of the codeword's first bar the bar's edge is
// still inside, one pixel more and it is lost (eight edges: pattern 0).
TEST(PatternMeasurementMeasure, MarginIsAThirdOfAModuleInSinglePrecision) {
    struct Case {
        int32_t px;
        float moduleWidth;
        int32_t late;
        bool read;
    };
    const Case cases[] = {
        {3, 2.9f, 0, true},  {3, 2.9f, 1, false},   // margin 0
        {3, 3.0f, 1, true},  {3, 3.0f, 2, false},   // 1
        {6, 5.99f, 1, true}, {6, 5.99f, 2, false},  // 1
        {6, 6.0f, 2, true},  {6, 6.0f, 3, false},   // 2
        {9, 8.99f, 2, true}, {9, 8.99f, 3, false},  // 2
        {9, 9.0f, 3, true},  {9, 9.0f, 4, false},   // 3
    };
    for (int32_t codeword : {31111136, 12621221}) {
        for (const Case& c : cases) {
            Picture picture(60 * c.px, 5);
            std::vector<int32_t> starts =
                Draw(&picture, {bz::kStartPattern, codeword, bz::kStopPattern}, c.px, 4, 0, 5);
            starts[1] += c.late;
            const Measured m = Measure(&picture, {0}, starts, Layout(1, 3, c.moduleWidth, 5.0f));
            EXPECT_EQ(m.result, bz::Status::Ok);
            EXPECT_EQ(m.matrix[1], c.read ? codeword : 0)
                << codeword << " " << c.moduleWidth << " " << c.late;
        }
    }
}

TEST(PatternMeasurementMeasure, CodewordsOfARowAreReadExactly) {
    const std::vector<int32_t> row = {bz::kStartPattern, 51111125, 61111133, 41111216,
                                      33611111, 21514112, bz::kStopPattern};
    for (int32_t px = 2; px <= 7; ++px) {
        Picture picture(122 * px, 7);
        const std::vector<int32_t> starts = Draw(&picture, row, px, px, 1, 6);
        const Measured m =
            Measure(&picture, {1}, starts, Layout(1, 7, static_cast<float>(px), 5.0f));
        ASSERT_EQ(m.result, bz::Status::Ok);
        EXPECT_EQ(std::vector<int32_t>(m.matrix.begin(), m.matrix.begin() + 7), row) << px;
        EXPECT_EQ(m.matrix[7], kUntouched);
    }
}

TEST(PatternMeasurementMeasure, RowsSumTruncatedRowHeightLinesFromTheirPosition) {
    // Lines 5 ... 7 hold a faint 31111136; the lines above and the line
    // below hold a strong 21111155, whose edges outweigh the faint ones
    // once a single of its lines is summed in.
    Picture picture(200, 12);
    const std::vector<int32_t> starts =
        Draw(&picture, {bz::kStartPattern, 21111155, bz::kStopPattern}, 3, 4, 0, 12);
    Draw(&picture, {bz::kStartPattern, 31111136, bz::kStopPattern}, 3, 4, 5, 8, 200);
    struct Case {
        int32_t firstLine;
        float rowHeight;
        int32_t pattern;
    };
    for (const Case& c : {Case{5, 3.0f, 31111136}, Case{5, 3.99f, 31111136},
                          Case{5, 4.0f, 21111155}, Case{4, 3.0f, 21111155}}) {
        Picture copy = picture;
        const Measured m = Measure(&copy, {c.firstLine}, starts, Layout(1, 3, 3.0f, c.rowHeight));
        EXPECT_EQ(m.matrix[1], c.pattern) << c.firstLine << " " << c.rowHeight;
    }
}

TEST(PatternMeasurementMeasure, StartAndStopColumnsAreNotMeasured) {
    // A codeword where the start pattern belongs. The stop column, were it
    // measured, would have an empty window (the position after it is 0).
    Picture picture(140, 6);
    const std::vector<int32_t> starts =
        Draw(&picture, {31111136, 41111144, 51111152, bz::kStopPattern}, 2, 0, 0, 6);
    const Measured m = Measure(&picture, {0, 3}, starts, Layout(2, 4, 2.0f, 3.0f));
    ASSERT_EQ(m.result, bz::Status::Ok);
    const std::vector<int32_t> expected = {bz::kStartPattern, 41111144, 51111152, bz::kStopPattern,
                                           bz::kStartPattern, 41111144, 51111152, bz::kStopPattern};
    EXPECT_EQ(std::vector<int32_t>(m.matrix.begin(), m.matrix.begin() + 8), expected);
    EXPECT_EQ(m.matrix[8], kUntouched);
    // The picture is now its edge image.
    EXPECT_EQ(picture.pixels[0], 0);
    EXPECT_EQ(picture.pixels[5], 0);
    EXPECT_EQ(picture.pixels[6], 255);  // end of the first 3-module bar
}

TEST(PatternMeasurementMeasure, BlankPictureGivesZeroForEveryDataColumn) {
    Picture picture(30, 6);
    const Measured m = Measure(&picture, {0, 3}, {0, 5, 10, 15}, Layout(2, 4, 1.0f, 3.0f));
    ASSERT_EQ(m.result, bz::Status::Ok);
    EXPECT_EQ(std::vector<int32_t>(m.matrix.begin(), m.matrix.begin() + 9),
              (std::vector<int32_t>{bz::kStartPattern, 0, 0, bz::kStopPattern, bz::kStartPattern,
                                    0, 0, bz::kStopPattern, kUntouched}));
    EXPECT_EQ(picture.pixels, std::vector<uint8_t>(30 * 6, 0));
}

// 1000 / 17 = 58.82352941...: 58.8235283f x 17 = 999.99998 in double (as a
// float product it would round to 1000), 58.8235321f x 17 = 1000.00005.
TEST(PatternMeasurementMeasure, CodewordsOfAThousandPixelsAreRefused) {
    ASSERT_LT(17.0 * static_cast<double>(58.8235283f), 1000.0);
    ASSERT_GE(17.0 * static_cast<double>(58.8235321f), 1000.0);
    struct Case {
        float moduleWidth;
        bz::Status result;
    };
    // A module width that is not a number is refused as well; a negative
    // one is measured (margin 0) and gives numbers no table holds.
    for (const Case c : {Case{999.9f / 17.0f, bz::Status::Ok}, Case{58.8235283f, bz::Status::Ok},
                         Case{58.8235321f, bz::Status::Failed}, Case{60.0f, bz::Status::Failed}, Case{std::numeric_limits<float>::quiet_NaN(), bz::Status::Failed},
                         Case{std::numeric_limits<float>::infinity(), bz::Status::Failed}, Case{-3.0f, bz::Status::Ok},
                         Case{1e-30f, bz::Status::Ok}}) {
        Picture picture(50, 4);
        Draw(&picture, {31111136}, 1, 20, 0, 4);
        const Picture before = picture;
        // The window (10 - 19 ... 1200 + 19) is wider than the profile and
        // starts left of the picture.
        const Measured m = Measure(&picture, {0}, {0, 10, 1200}, Layout(1, 3, c.moduleWidth, 4.0f));
        EXPECT_EQ(m.result, c.result) << c.moduleWidth;
        if (c.result == bz::Status::Ok) {
            EXPECT_EQ(m.matrix[0], bz::kStartPattern);
            EXPECT_EQ(m.matrix[2], bz::kStopPattern);
            EXPECT_EQ(picture.pixels[20], 255);  // the edge image
        } else {
            EXPECT_EQ(picture.pixels, before.pixels);
            EXPECT_EQ(m.matrix, std::vector<int32_t>(bz::kWorkArrayCapacity, kUntouched));
        }
    }
}

TEST(PatternMeasurementMeasure, LayoutsBeyondTheArraysAreRefused) {
    struct Case {
        int32_t rows, columns;
        bz::Status result;
    };
    const Case cases[] = {
        {200, 15, bz::Status::Ok}, {201, 2, bz::Status::Failed}, {1, 200, bz::Status::Ok},
        {1, 201, bz::Status::Failed}, {15, 200, bz::Status::Ok}, {16, 188, bz::Status::Failed},
        {0, 5, bz::Status::Ok}, {-3, 5, bz::Status::Ok}, {5, 0, bz::Status::Ok},
    };
    for (const Case& c : cases) {
        Picture picture(40, 8);
        Draw(&picture, {31111136}, 1, 2, 0, 8);
        const Picture before = picture;
        const Measured m = Measure(&picture, {}, {}, Layout(c.rows, c.columns, 1.0f, 3.0f));
        EXPECT_EQ(m.result, c.result) << c.rows << "x" << c.columns;
        // Exactly rows x columns cells are written, or none.
        const int32_t cells =
            c.result == bz::Status::Ok ? std::max(c.rows, 0) * std::max(c.columns, 0) : 0;
        const auto firstUntouched =
            std::find(m.matrix.begin(), m.matrix.end(), kUntouched) - m.matrix.begin();
        EXPECT_EQ(firstUntouched, cells < bz::kWorkArrayCapacity ? cells : bz::kWorkArrayCapacity)
            << c.rows << "x" << c.columns;
        if (c.result == bz::Status::Failed) {
            EXPECT_EQ(picture.pixels, before.pixels);
        }
    }
}

// The measurement allocates nothing: with no memory to be had it reads the
// codeword all the same.
TEST(PatternMeasurementMeasure, NeedsNoAllocation) {
    Picture picture(120, 5);
    const std::vector<int32_t> starts =
        Draw(&picture, {bz::kStartPattern, 31111136, bz::kStopPattern}, 2, 4, 0, 5);
    bz::testing::ResetAllocationCount();
    bz::testing::FailAllocationsAfter(0);
    const Measured m = Measure(&picture, {0}, starts, Layout(1, 3, 2.0f, 5.0f));
    bz::testing::FailAllocationsAfter(-1);
    EXPECT_EQ(m.result, bz::Status::Ok);
    EXPECT_EQ(m.matrix[1], 31111136);
    EXPECT_EQ(bz::testing::AllocationCount(), 0);
}

TEST(PatternMeasurementMeasure, WindowsAndRowsOutsideThePictureReadNothingOutside) {
    Picture picture(40, 8);
    Draw(&picture, {31111136}, 2, 2, 0, 8);
    // Positions left of, right of, above and below the picture.
    const Measured m = Measure(&picture, {-20, 6, 100}, {-30, -10, 35, 60, 90},
                               Layout(3, 5, 5.0f, 40.0f));
    EXPECT_EQ(m.result, bz::Status::Ok);
    EXPECT_EQ(m.matrix[15], kUntouched);
    EXPECT_EQ(m.matrix[3 * 5 - 1], bz::kStopPattern);
}

// Seeded pictures and grids, against the window-by-window form: rows of
// windows side by side, overlapping or out of order, partly or wholly
// outside the picture, and rows wider than the stack's row sums, from
// module widths of a pixel to tens of pixels.
TEST(PatternMeasurementMeasure, SameAsTheWindowByWindowFormOnSeededGrids) {
    struct Case {
        int32_t width, height, rows, columns;
        float moduleWidth, rowHeight;
        int32_t jitter;  // column positions move by up to this much, either way
        int32_t outside; // how far positions may reach beyond the picture
    } cases[] = {{120, 40, 4, 5, 1.0f, 6.0f, 0, 0},      {632, 474, 17, 10, 2.2f, 6.6f, 1, 0},
                 {300, 90, 6, 8, 2.0f, 9.5f, 3, 40},     {90, 30, 3, 6, 1.5f, 4.0f, 20, 60},
                 {5000, 60, 3, 9, 17.0f, 12.0f, 2, 0},   {3000, 50, 2, 5, 40.0f, 20.0f, 0, 200},
                 {64, 64, 5, 5, 3.0f, 100.0f, 5, 30}};
    std::mt19937 random(20261224u);
    int32_t numbers = 0;  // windows that gave a number, not 0
    for (const Case& c : cases) {
        for (int trial = 0; trial < 4; ++trial) {
            SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " trial " << trial);
            const bztest::GreyPicture source = bztest::RandomPicture(
                static_cast<uint32_t>(random()),
                trial % 2 ? bztest::PictureKind::CleanBlocks : bztest::PictureKind::Noise, c.width,
                c.height);
            const SymbolLayout layout = Layout(c.rows, c.columns, c.moduleWidth, c.rowHeight);
            std::vector<int32_t> rows(bz::kPositionCapacity, 0), columns(bz::kPositionCapacity, 0);
            const auto move = [&](int32_t by) {
                return by == 0 ? 0 : static_cast<int32_t>(random() % (2 * by + 1)) - by;
            };
            for (int32_t i = 0; i < c.rows; ++i)
                rows[static_cast<size_t>(i)] =
                    static_cast<int32_t>(i * c.rowHeight) + move(c.outside);
            for (int32_t j = 0; j < c.columns; ++j)
                columns[static_cast<size_t>(j)] = static_cast<int32_t>(j * 17 * c.moduleWidth) +
                                                  move(c.jitter) + move(c.outside);
            std::vector<uint8_t> pixels = source.pixels, referencePixels = source.pixels;
            std::vector<int32_t> matrix(bz::kWorkArrayCapacity, kUntouched), reference = matrix;
            const bz::Status status = bz::MeasurePatterns(
                bz::GreyImage{pixels.data(), c.width, c.height}, rows.data(), columns.data(),
                &layout, matrix.data());
            const bz::Status referenceStatus = bztest::ReferenceMeasurePatterns(
                bz::GreyImage{referencePixels.data(), c.width, c.height}, rows.data(),
                columns.data(), &layout, reference.data());
            EXPECT_EQ(status, referenceStatus);
            EXPECT_EQ(matrix, reference);
            EXPECT_EQ(pixels, referencePixels);
            for (int32_t k = 0; k < c.rows * c.columns; ++k)
                numbers += matrix[static_cast<size_t>(k)] > 0 &&
                           matrix[static_cast<size_t>(k)] != bz::kStartPattern &&
                           matrix[static_cast<size_t>(k)] != bz::kStopPattern;
        }
    }
    EXPECT_GT(numbers, 100);  // the windows' edges were compared, not only empty windows
}

// --- against libzint -----------------------------------------------------------

struct Borders {
    int32_t left = -1, top = -1, right = -1, bottom = -1;
};

// First and last column and line holding a dark pixel.
Borders DarkBounds(const bztest::GreyPicture& p) {
    Borders b;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            if (p.pixels[static_cast<size_t>(y) * p.width + x] >= 155) continue;
            if (b.left < 0 || x < b.left) b.left = x;
            if (x > b.right) b.right = x;
            if (b.top < 0) b.top = y;
            b.bottom = y;
        }
    return b;
}

TEST(PatternMeasurementZint, LevelSymbolsAreSampledExactly) {
    struct Symbol {
        int dataColumns;
        int rows;
        const char* payload;
    };
    const Symbol symbols[] = {
        {1, 6, "AB"},
        {2, 10, "Segment me"},
        {3, 4, "1234567890"},
        {5, 12, "The quick brown fox jumps over the lazy dog"},
        {8, 20, "PDF417 rows and columns, measured codeword by codeword."},
        {15, 9, "0123456789012345678901234567890123456789"},
        {30, 5, "wide symbol"},
    };
    int checked = 0;
    for (const Symbol& s : symbols) {
        bztest::SymbolRequest request;
        request.payload = s.payload;
        request.dataColumns = s.dataColumns;
        request.rows = s.rows;
        bztest::ZintSymbol symbol;
        std::string error;
        ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        ASSERT_GE(symbol.rows, 4);
        const std::vector<int32_t> expected = bztest::PatternMatrix(symbol);
        for (int px = 2; px <= 6; ++px) {
            for (int rowFactor : {3, 4}) {
                bztest::RenderOptions options;
                options.moduleWidth = px;
                options.rowHeight = rowFactor * px;
                const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
                std::vector<uint8_t> image = picture.pixels;
                const Borders b = DarkBounds(picture);
                const std::string where = std::to_string(symbol.rows) + "x" +
                                          std::to_string(symbol.dataColumns) + " px " +
                                          std::to_string(px) + " row " +
                                          std::to_string(options.rowHeight);

                SymbolLayout layout = Layout(-9, -9, -9.0f, -9.0f);
                ASSERT_EQ(bz::SegmentSymbol(bz::GreyView{image.data(), picture.width, picture.height}, bz::Borders{b.left, b.top, b.right, b.bottom}, &layout),
                          bz::Status::Ok)
                    << where;
                EXPECT_EQ(layout.rows, symbol.rows) << where;
                EXPECT_EQ(layout.columns, symbol.dataColumns + 4) << where;
                EXPECT_EQ(layout.moduleWidth, static_cast<float>(px)) << where;
                EXPECT_EQ(layout.rowHeight, static_cast<float>(options.rowHeight)) << where;
                if (layout.rows != symbol.rows || layout.columns != symbol.dataColumns + 4)
                    continue;

                std::vector<int32_t> columns(bz::kPositionCapacity, 0);
                std::vector<int32_t> rows(bz::kPositionCapacity, 0);
                bz::FindColumnPositions(bz::GreyView{image.data(), picture.width, picture.height}, bz::Borders{b.left, b.top, 0, 0}, &layout, columns.data());
                bz::FindRowPositions(bz::GreyView{image.data(), picture.width, picture.height}, bz::Borders{b.left, b.top, 0, 0}, &layout, rows.data());
                for (int32_t j = 0; j < layout.columns; ++j)
                    EXPECT_EQ(columns[static_cast<size_t>(j)], b.left + 17 * px * j) << where;
                for (int32_t i = 0; i < layout.rows; ++i)
                    EXPECT_EQ(rows[static_cast<size_t>(i)], b.top + options.rowHeight * i) << where;

                std::vector<int32_t> matrix(bz::kWorkArrayCapacity, kUntouched);
                ASSERT_EQ(bz::MeasurePatterns(bz::GreyImage{image.data(), picture.width, picture.height}, rows.data(), columns.data(), &layout, matrix.data()),
                          bz::Status::Ok)
                    << where;
                EXPECT_EQ(std::vector<int32_t>(matrix.begin(), matrix.begin() + expected.size()),
                          expected)
                    << where;
                EXPECT_EQ(matrix[expected.size()], kUntouched) << where;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 7 * 5 * 2);
}

}  // namespace
