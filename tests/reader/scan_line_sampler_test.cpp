// The scan-line sampler gives exactly the edges of its plain form (kept in
// reference_scan_line.cpp) on random lines of random pictures: bars and
// noise, flat margins, light bars, padded rows, lines that leave the
// picture or cross the map's horizon, short and long lines, small and
// large blocks, the binary view, and one scratch reused across all of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "reader/grid_scan.h"
#include "reader/homography.h"
#include "reader/reference_scan_line.h"

namespace {

using bz::GreyView;
using bz::engine::BinaryImage;
using bz::engine::Homography;
using bz::engine::Point;
using bz::engine::Quad;
using bz::engine::ScanLineSampling;

// A picture of vertical bars 1-6 pixels wide (dark 10-90, light 160-245,
// with noise) between flat margins, a grey ramp on some; or, one in three,
// of flat runs 8-60 pixels wide in four exact levels, where whole blocks
// sample one level and a threshold can equal a block's every sample. Rows
// padded to stride where stride > width.
std::vector<uint8_t> BarPicture(std::mt19937& random, int32_t width, int32_t height, int32_t stride) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 77);
    std::uniform_int_distribution<int> runWidth(1, 6), dark(10, 90), light(160, 245), noise(-20, 20);
    std::uniform_int_distribution<int> flatWidth(8, 60);
    const int levels[] = {40, 100, 160, 220};
    const bool flat = random() % 3 == 0;
    const int32_t margin = std::uniform_int_distribution<int>(0, width / 4)(random);
    const bool ramp = !flat && random() % 3 == 0;
    std::vector<int> column(static_cast<std::size_t>(width));
    bool bar = true;
    for (int32_t x = 0; x < width;) {
        const int level = flat ? levels[random() % 4]
                          : x < margin || x >= width - margin ? 230
                          : bar ? dark(random) : light(random);
        const int32_t run = flat ? flatWidth(random) : runWidth(random);
        for (int32_t end = std::min(width, x + run); x < end; ++x) column[static_cast<std::size_t>(x)] = level;
        bar = !bar;
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int value = column[static_cast<std::size_t>(x)] + (flat ? 0 : noise(random));
            if (ramp) value += (y * 60) / height - 30;
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)] =
                static_cast<uint8_t>(std::min(255, std::max(0, value)));
        }
    return pixels;
}

// A quad around the picture's middle, scaled, turned and tilted at random;
// some reach well outside the picture, some are strongly foreshortened.
Quad RandomQuad(std::mt19937& random, int32_t width, int32_t height) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double reach = 0.3 + 1.2 * unit(random);
    const double cx = width * unit(random), cy = height * unit(random);
    const double hw = 0.5 * width * reach, hh = 0.5 * height * reach;
    const double tilt = random() % 4 == 0 ? 0.9 : 0.15;
    auto jitter = [&](double x, double y) {
        return Point{cx + x + tilt * hw * (unit(random) - 0.5), cy + y + tilt * hh * (unit(random) - 0.5)};
    };
    return Quad{jitter(-hw, -hh), jitter(hw, -hh), jitter(hw, hh), jitter(-hw, hh)};
}

ScanLineSampling RandomSampling(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    ScanLineSampling sampling;
    sampling.uFrom = -0.2 + 0.3 * unit(random);
    sampling.uTo = 0.8 + 0.4 * unit(random);
    if (random() % 8 == 0) std::swap(sampling.uFrom, sampling.uTo);  // right to left
    const int32_t counts[] = {0, 1, 2, 3, 9, 33, 250, 1200, 3000};
    sampling.sampleCount = random() % 2 == 0 ? counts[random() % 9]
                                             : std::uniform_int_distribution<int32_t>(2, 2000)(random);
    sampling.blockSamples = std::uniform_int_distribution<int32_t>(1, 80)(random);
    sampling.darkBars = random() % 3 != 0;
    return sampling;
}

// Both samplers on the same line; the edges (appended after a marker, as
// callers may append to edges they hold) must be the same doubles.
void ExpectSameEdges(GreyView picture, const BinaryImage& binary, const Homography& map, double v,
                     const ScanLineSampling& sampling, std::vector<float>* scratch, std::size_t* edgeCount) {
    std::vector<double> expected{-7.0}, actual{-7.0};
    bztest::ReferenceSampleScanLine(picture, binary, map, v, sampling, &expected);
    bz::engine::SampleScanLine(picture, binary, map, v, sampling, &actual, scratch);
    ASSERT_EQ(expected.size(), actual.size()) << "v " << v << ", " << sampling.sampleCount << " samples";
    EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(double)))
        << "v " << v << ", " << sampling.sampleCount << " samples";
    *edgeCount += expected.size() - 1;
}

TEST(ScanLineSampler, SameEdgesAsThePlainFormOnRandomLines) {
    std::mt19937 random(20270103);
    std::vector<float> scratch;  // shared by every line, of every length
    std::size_t edgeCount = 0, lineCount = 0;
    for (int picture = 0; picture < 120; ++picture) {
        const int32_t width = std::uniform_int_distribution<int32_t>(1, 400)(random);
        const int32_t height = std::uniform_int_distribution<int32_t>(1, 300)(random);
        const int32_t stride = random() % 3 == 0 ? width + 5 : width;
        const std::vector<uint8_t> pixels = BarPicture(random, width, height, stride);
        const GreyView grey{pixels.data(), width, height, stride};
        BinaryImage binary;
        binary.width = width;
        binary.height = height;
        binary.bar.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                binary.bar[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    grey.at(x, y) < 128 ? 1 : 0;
        for (int quad = 0; quad < 6; ++quad) {
            Homography map{};
            if (!bz::engine::HomographyFromUnitSquare(RandomQuad(random, width, height), &map)) continue;
            for (int line = 0; line < 25; ++line) {
                const ScanLineSampling sampling = RandomSampling(random);
                // Mostly inside the quad; some lines beyond it, where a
                // foreshortened map's denominator may pass zero.
                const double v = random() % 5 == 0 ? std::uniform_real_distribution<double>(-3.0, 4.0)(random)
                                                   : std::uniform_real_distribution<double>(0.0, 1.0)(random);
                const bool useBinary = random() % 4 == 0;
                ExpectSameEdges(useBinary ? GreyView{nullptr, 0, 0} : grey, binary, map, v, sampling, &scratch,
                                &edgeCount);
                ++lineCount;
            }
        }
    }
    // The lines crossed bars: the comparison saw many edges, not only
    // empty lines.
    EXPECT_GT(lineCount, 10000u);
    EXPECT_GT(edgeCount, 200000u);
}

TEST(ScanLineSampler, SameEdgesOnMapsThatSendTheLineToInfinity) {
    // A map whose denominator is zero or changes sign along the line: the
    // samples there are off the picture (space), in both samplers alike.
    std::mt19937 random(7);
    const int32_t width = 64, height = 48;
    const std::vector<uint8_t> pixels = BarPicture(random, width, height, width);
    const GreyView grey{pixels.data(), width, height};
    const BinaryImage binary{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width * height), 1)};
    const Homography maps[] = {
        {{60.0, 0.0, 2.0, 0.0, 40.0, 4.0, 2.0, 0.0, -1.0}},   // w = 2u - 1: zero at u = 0.5
        {{60.0, 0.0, 0.0, 0.0, 40.0, 0.0, 0.0, 0.0, 0.0}},    // w = 0 everywhere
        {{-60.0, 0.0, 64.0, 0.0, 1.0, 20.0, 0.0, 0.0, 1.0}},  // affine, right to left
    };
    std::vector<float> scratch;
    std::size_t edgeCount = 0;
    for (const Homography& map : maps)
        for (int32_t count : {2, 17, 64, 301})
            for (bool darkBars : {true, false}) {
                ScanLineSampling sampling;
                sampling.sampleCount = count;
                sampling.darkBars = darkBars;
                sampling.blockSamples = 8;
                ExpectSameEdges(grey, binary, map, 0.5, sampling, &scratch, &edgeCount);
                ExpectSameEdges(GreyView{nullptr, 0, 0}, binary, map, 0.5, sampling, &scratch, &edgeCount);
            }
    EXPECT_GT(edgeCount, 0u);
}

}  // namespace
