// Rows read from their averaged samples: a codeword matched against every
// codeword of its cluster on the module grid (MatchCodeword), and thin
// libzint symbols in noisy 1-bit pictures of modules about 1.4 pixels,
// whose every scan line reads some codeword wrong, read whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/grid_scan.h"
#include "reader/homography.h"
#include "reader/row_match.h"
#include "sampling/codeword_table.h"
#include "support/fine_render.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

// A fixed sequence of numbers in [0, 1): the same pictures on every run.
struct Sequence {
    uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

constexpr int32_t kSamplesPerModule = 4;

// The averaged samples (bars 0, spaces 255) of `lines` 1-bit lines through
// codeword `value` of `table`, which starts 20 modules in: on each line
// every edge lies on the pixel boundary nearest where it is pushed by up
// to `jitter` pixels either way (a scan's edge noise), modules `pixels`
// pixels wide. 40 modules of samples, 4 a module.
std::vector<float> JitteredRow(int32_t table, int32_t value, double pixels, double jitter, int lines,
                               Sequence* random) {
    int32_t pattern = bz::kCodewordPatternTable[table * bz::kClusterSize + value];
    int32_t widths[8];
    for (int i = 7; i >= 0; --i, pattern /= 10) widths[i] = pattern % 10;
    const int32_t count = 40 * kSamplesPerModule;
    std::vector<float> sum(static_cast<std::size_t>(count), 0.0f);
    for (int l = 0; l < lines; ++l) {
        // The edges in pixels, each moved and put on a pixel boundary.
        double edges[9];
        double at = 20.0;
        for (int i = 0; i < 9; ++i) {
            const double pushed = at * pixels + jitter * (2.0 * random->Next() - 1.0);
            edges[i] = std::round(pushed);
            if (i < 8) at += widths[i];
        }
        for (int32_t s = 0; s < count; ++s) {
            const double x = (s + 0.5) / kSamplesPerModule * pixels;
            bool bar = false;
            for (int i = 0; i < 8; i += 2) bar = bar || (x >= edges[i] && x < edges[i + 1]);
            sum[static_cast<std::size_t>(s)] += bar ? 0.0f : 255.0f;
        }
    }
    for (float& s : sum) s /= static_cast<float>(lines);
    return sum;
}

// Modules of 1.4 pixels, edges pushed by up to half a pixel on each of 4
// lines, the codeword looked for 0.6 modules from where it starts: the
// match finds nearly every codeword and is sure of it, and where it is
// sure it is right (a wrong sure match would cost the correction two check
// codewords).
TEST(RowMatch, AveragedOneBitLinesMatchTheirCodeword) {
    Sequence random{21u};
    int cases = 0, sure = 0, sureWrong = 0, likeliestRight = 0;
    for (int32_t table = 0; table < 3; ++table) {
        for (int32_t value = 0; value < bz::kClusterSize; value += 11) {
            const std::vector<float> row = JitteredRow(table, value, 1.4, 0.5, 4, &random);
            bz::engine::RowSamples samples;
            samples.grey = row.data();
            samples.count = static_cast<int32_t>(row.size());
            samples.firstModule = 0.5 / kSamplesPerModule;
            samples.modulesPerSample = 1.0 / kSamplesPerModule;
            double at = 0.0;
            int32_t likeliest = -1;
            const int32_t matched = bz::engine::MatchCodeword(samples, 20.6, table, &at, &likeliest);
            ++cases;
            likeliestRight += likeliest == value;
            if (matched < 0) continue;
            ++sure;
            sureWrong += matched != value;
            EXPECT_NEAR(at, 20.0, 0.5) << "table " << table << " value " << value;
        }
    }
    EXPECT_GE(sure, cases * 8 / 10);
    EXPECT_GE(likeliestRight, cases * 95 / 100);
    EXPECT_EQ(sureWrong, 0);
}

// The edge cases of the samples: a codeword not wholly inside them, no
// contrast, a table out of range, no samples: never a match.
TEST(RowMatch, NoMatchWithoutTheWholeCodewordOrContrast) {
    Sequence random{5u};
    const std::vector<float> row = JitteredRow(1, 100, 2.0, 0.0, 1, &random);
    bz::engine::RowSamples samples;
    samples.grey = row.data();
    samples.count = static_cast<int32_t>(row.size());
    samples.modulesPerSample = 1.0 / kSamplesPerModule;
    EXPECT_EQ(bz::engine::MatchCodeword(samples, 20.0, 1), 100);
    EXPECT_EQ(bz::engine::MatchCodeword(samples, 0.5, 1), -1);   // starts before the samples' margin
    EXPECT_EQ(bz::engine::MatchCodeword(samples, 30.0, 1), -1);  // ends past them
    EXPECT_EQ(bz::engine::MatchCodeword(samples, 20.0, 3), -1);
    EXPECT_EQ(bz::engine::MatchCodeword(samples, 20.0, -1), -1);
    const std::vector<float> flat(row.size(), 200.0f);
    samples.grey = flat.data();
    int32_t likeliest = 7;
    EXPECT_EQ(bz::engine::MatchCodeword(samples, 20.0, 1, nullptr, &likeliest), -1);
    EXPECT_EQ(likeliest, -1);
    samples.grey = nullptr;
    EXPECT_EQ(bz::engine::MatchCodeword(samples, 20.0, 1), -1);
}

// A band's lines averaged: 4-pixel bars every 12 pixels down a 96 x 12
// picture, one black speck in a space on a single row and one row whose
// bars' edges lie a pixel further right. The row with the speck alone
// shows two edges more; the band's averaged samples show just the bars,
// each edge within half a pixel of where most rows put it.
TEST(AverageBand, OneLinesSpeckAndJitterDoNotMakeEdges) {
    constexpr int32_t kWidth = 96, kHeight = 12;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight), 255);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t shifted = y == 3 ? x - 1 : x;
            if (shifted >= 0 && shifted % 12 >= 4 && shifted % 12 < 8) pixels[static_cast<std::size_t>(y * kWidth + x)] = 0;
        }
    pixels[static_cast<std::size_t>(6 * kWidth + 10)] = 0;  // a speck in the space of 8 ... 15
    const bz::GreyView picture{pixels.data(), kWidth, kHeight, kWidth};
    const bz::engine::BinaryImage noBinary;
    bz::engine::Homography map{};
    ASSERT_TRUE(bz::engine::HomographyFromUnitSquare(
        bz::engine::Quad{{0.0, 0.0}, {double(kWidth), 0.0}, {double(kWidth), double(kHeight)}, {0.0, double(kHeight)}},
        &map));
    bz::engine::ScanLineSampling sampling;
    sampling.sampleCount = 4 * kWidth + 1;
    sampling.blockSamples = 48;
    std::vector<double> line, band;
    std::vector<float> scratch;
    bz::engine::SampleScanLine(picture, noBinary, map, 6.5 / kHeight, sampling, &line, &scratch);
    bz::engine::RowBand rows;
    rows.vStart = rows.vEnd = 0.5;
    rows.halfHeight = 0.4;
    rows.lines = 9;
    bz::engine::SampleBandLine(picture, noBinary, map, rows, sampling, &band, &scratch);
    EXPECT_EQ(line.size(), band.size() + 2);
    ASSERT_EQ(band.size(), 16u);
    for (std::size_t i = 0; i < band.size(); ++i) {
        const double expected = 12.0 * (i / 2) + (i % 2 == 0 ? 4.0 : 8.0);
        EXPECT_NEAR(band[i] * kWidth, expected, 0.5) << "edge " << i;
    }
    // The same samples averaged by hand: AverageBand's are their mean.
    std::vector<float> averaged;
    bz::engine::AverageBand(picture, noBinary, map, rows, sampling, &averaged, &scratch);
    ASSERT_EQ(averaged.size(), static_cast<std::size_t>(sampling.sampleCount));
    std::vector<double> again;
    bz::engine::EdgesOfBand(averaged, sampling, &again, &scratch);
    EXPECT_EQ(again, band);
    rows.lines = 0;  // no lines: nothing
    bz::engine::AverageBand(picture, noBinary, map, rows, sampling, &averaged, &scratch);
    EXPECT_TRUE(averaged.empty());
}

// libzint's symbol drawn grey at modules of `moduleWidth` pixels, then
// every pixel pushed by up to `noise` grey levels either way and cut at
// 128: a 1-bit scan whose bars' edges wander by a pixel from line to line
// and which holds the odd speck.
bztest::GreyPicture NoisyOneBit(const bztest::ZintSymbol& symbol, double moduleWidth, double rowModules,
                                double noise, uint32_t seed) {
    bztest::FineRender render;
    render.moduleWidth = moduleWidth;
    render.rowModules = rowModules;
    render.quietModules = 3.0;
    bztest::GreyPicture picture = bztest::RenderFine(symbol, render);
    Sequence random{seed};
    for (uint8_t& p : picture.pixels) {
        const double pushed = p + noise * (2.0 * random.Next() - 1.0);
        p = pushed < 128.0 ? 0 : 255;
    }
    return picture;
}

struct NoisyCase {
    int rows;
    int dataColumns;
    int ecLevel;
    double moduleWidth;
    double rowModules;
    double noise;
    uint32_t seed;
};

// Thin symbols of 4 to 6 rows, 2.5 to 3 modules high, modules of 1.35 to
// 1.45 pixels, at the levels thin labels carry (0 to 2: at level 0 the
// read must get every codeword right, the correction taking no erasure).
// Read from their lines alone, none of them reads.
const NoisyCase kNoisyCases[] = {
    {6, 14, 1, 1.38, 2.9, 110.0, 5u},  {5, 14, 0, 1.41, 2.5, 110.0, 76u},  {6, 8, 1, 1.36, 2.8, 120.0, 9u},
    {4, 9, 1, 1.40, 2.8, 110.0, 278u}, {6, 10, 2, 1.36, 3.0, 120.0, 141u}, {4, 12, 2, 1.45, 2.6, 130.0, 268u},
};

TEST(AveragedRows, NoisyOneBitThinSymbolsReadWhole) {
    int read = 0;
    for (const NoisyCase& c : kNoisyCases) {
        bztest::SymbolRequest request;
        request.rows = c.rows;
        request.dataColumns = c.dataColumns;
        request.ecLevel = c.ecLevel;
        const int dataCodewords = c.rows * c.dataColumns - 1 - (2 << c.ecLevel);
        ASSERT_GE(dataCodewords, 2);
        for (int i = 0; i < 2 * dataCodewords - 4; ++i) request.payload += static_cast<char>('a' + (i * 5) % 26);
        bztest::ZintSymbol symbol;
        std::string error;
        ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        ASSERT_EQ(symbol.rows, c.rows);
        const bztest::GreyPicture picture = NoisyOneBit(symbol, c.moduleWidth, c.rowModules, c.noise, c.seed);
        const bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
        const bzreader::ReadResult result = bzreader::Read(view);
        const std::string name = std::to_string(c.rows) + " rows, " + std::to_string(c.dataColumns) +
                                 " columns, level " + std::to_string(c.ecLevel);
        // Never another payload; each of these reads.
        if (result.status == bzreader::Status::Ok) {
            EXPECT_EQ(std::string(result.payload.begin(), result.payload.end()), request.payload) << name;
        }
        read += result.status == bzreader::Status::Ok;
        EXPECT_EQ(result.status, bzreader::Status::Ok) << name << " (" << picture.width << " x " << picture.height << ")";
    }
    EXPECT_EQ(read, static_cast<int>(sizeof kNoisyCases / sizeof kNoisyCases[0]));
}

}  // namespace
