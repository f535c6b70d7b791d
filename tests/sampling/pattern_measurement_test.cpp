// Codeword pattern measurement: the edge image, MeasurePatterns on small
// drawn rows, and the whole sampling chain (segmentation, positions,
// measurement) against libzint's symbols. Pattern numbers from edge
// profiles: edge_pattern_test.cpp.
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
#include "core/symbol_facts.h"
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
