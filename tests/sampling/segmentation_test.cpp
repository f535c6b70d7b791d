// Row and column segmentation: the spacing tests, the peak search over
// synthetic profiles, the position searches over small pictures, and
// SegmentSymbol on blank pictures and on symbols beyond the legal limits.
#include "sampling/peak_search.h"
#include "sampling/position_search.h"
#include "sampling/segmentation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/memory.h"
#include "core/symbol_facts.h"
#include "sampling/reference_sampling.h"
#include "sampling/symbol_layout.h"
#include "support/zint_render.h"

namespace {

using bz::SymbolLayout;

constexpr int32_t kUnset = -12345;

SymbolLayout UnsetLayout() {
    SymbolLayout layout{};
    layout.rows = kUnset;
    layout.columns = kUnset;
    layout.ecCount = kUnset;
    layout.moduleWidth = -7.0f;
    layout.rowHeight = -7.0f;
    return layout;
}

// A profile of n zeros with `value` at each of `at`.
std::vector<int64_t> Spikes(int32_t n, const std::vector<int32_t>& at, int64_t value = 100) {
    std::vector<int64_t> profile(static_cast<size_t>(n), 0);
    for (int32_t i : at) profile[static_cast<size_t>(i)] = value;
    return profile;
}

int32_t RowCount(const std::vector<int64_t>& profile, int32_t top, int32_t bottom) {
    SymbolLayout layout = UnsetLayout();
    bz::EstimateRowCount(profile.data(), static_cast<int32_t>(profile.size()), top, bottom,
                         &layout);
    EXPECT_EQ(layout.columns, kUnset);
    return layout.rows;
}

int32_t ColumnCount(const std::vector<int64_t>& profile, int32_t left, int32_t right) {
    SymbolLayout layout = UnsetLayout();
    bz::EstimateColumnCount(profile.data(), static_cast<int32_t>(profile.size()), left, right,
                            &layout);
    EXPECT_EQ(layout.rows, kUnset);
    return layout.columns;
}

// --- spacing tests ---------------------------------------------------------

struct SpacingCase {
    const char* name;
    std::vector<int32_t> centres;
    bool regular;
};

TEST(SegmentationSpacing, RowCentres) {
    const std::vector<SpacingCase> cases = {
        {"none", {}, false},
        {"four even", {0, 10, 20, 30}, false},
        {"five even", {0, 10, 20, 30, 40}, true},
        {"three taller", {0, 10, 23, 33, 43}, true},
        {"four taller", {0, 10, 24, 34, 44}, false},
        {"three shorter", {0, 10, 20, 30, 37}, true},
        {"four shorter", {0, 10, 20, 30, 36}, false},
        // Every row is held against the first, not against its neighbour.
        {"drift within three of the first", {0, 10, 23, 36, 49}, true},
        {"drift past three of the first", {0, 10, 23, 36, 50}, false},
        {"first row sets the height", {100, 107, 114, 121, 128, 135}, true},
    };
    for (const SpacingCase& c : cases) {
        EXPECT_EQ(bz::IsRowSpacingRegular(c.centres.data(), static_cast<int32_t>(c.centres.size())),
                  c.regular)
            << c.name;
    }
}

// Start bars at 0, 9, 11, 13 modules, stop bars at 0, 8, 12, 14, 17 modules
// after the stop pattern's first bar; 2 pixels per module, so d = 34.
std::vector<int32_t> ColumnCentres(int32_t codewordColumns, int32_t stopShift = 0) {
    std::vector<int32_t> c = {0, 18, 22, 26};
    int32_t x = 34;
    for (int32_t j = 0; j < codewordColumns; ++j, x += 34) c.push_back(x);
    for (int32_t bar : {0, 16, 24, 28, 34}) c.push_back(x + stopShift + bar);
    return c;
}

TEST(SegmentationSpacing, ColumnCentres) {
    std::vector<int32_t> eight = ColumnCentres(0);
    eight.pop_back();
    std::vector<int32_t> stopWide5 = ColumnCentres(0), stopWide6 = ColumnCentres(0);
    stopWide5.back() += 5;
    stopWide6.back() += 6;
    std::vector<int32_t> stopNarrow5 = ColumnCentres(0), stopNarrow6 = ColumnCentres(0);
    stopNarrow5.back() -= 5;
    stopNarrow6.back() -= 6;
    std::vector<int32_t> columnWide6 = ColumnCentres(3);
    columnWide6[6] += 6;  // the third codeword column one edge further right
    std::vector<int32_t> columnWide5 = ColumnCentres(3);
    columnWide5[6] += 5;
    // Only the start pattern's width, the column steps and the stop
    // pattern's first-to-fifth-bar distance are compared.
    std::vector<int32_t> innerBarsIgnored = ColumnCentres(2);
    innerBarsIgnored[1] = 1;
    innerBarsIgnored[2] = 2;
    innerBarsIgnored[3] = 33;
    innerBarsIgnored[7] = 200;
    innerBarsIgnored[8] = 111;
    innerBarsIgnored[9] = 112;

    const std::vector<SpacingCase> cases = {
        {"eight", eight, false},
        {"nine", ColumnCentres(0), true},
        {"ten", ColumnCentres(1), true},
        {"thirty-four columns", ColumnCentres(32), true},
        {"stop 5 wide", stopWide5, true},
        {"stop 6 wide", stopWide6, false},
        {"stop 5 narrow", stopNarrow5, true},
        {"stop 6 narrow", stopNarrow6, false},
        {"stop pattern 5 late", ColumnCentres(1, 5), true},
        {"stop pattern 6 late", ColumnCentres(1, 6), false},
        {"stop pattern 5 early", ColumnCentres(4, -5), true},
        {"stop pattern 6 early", ColumnCentres(4, -6), false},
        // One column edge 5 late makes its own step 39 and the next 29,
        // both within 5 of d; 6 late is refused.
        {"column 5 off", columnWide5, true},
        {"column 6 off", columnWide6, false},
        {"inner bars ignored", innerBarsIgnored, true},
    };
    for (const SpacingCase& c : cases) {
        EXPECT_EQ(bz::IsColumnSpacingRegular(c.centres.data(),
                                             static_cast<int32_t>(c.centres.size())),
                  c.regular)
            << c.name;
    }
}

// --- peak search -----------------------------------------------------------

TEST(SegmentationPeakSearch, FiveRowCentresGiveFourRowsAndFourAreRefused) {
    EXPECT_EQ(RowCount(Spikes(60, {10, 20, 30, 40, 50}), 12, 50), 4);
    EXPECT_EQ(RowCount(Spikes(60, {10, 20, 30, 40}), 12, 50), -1);
    EXPECT_EQ(RowCount(Spikes(80, {10, 20, 30, 40, 50, 60, 70}), 12, 70), 6);
}

TEST(SegmentationPeakSearch, NineColumnCentresGiveTwoColumnsAndEightAreRefused) {
    std::vector<int32_t> at;
    for (int32_t c : ColumnCentres(0)) at.push_back(c + 20);
    EXPECT_EQ(ColumnCount(Spikes(120, at), 20, 90), 2);
    at.pop_back();
    EXPECT_EQ(ColumnCount(Spikes(120, at), 20, 90), -1);
    at.clear();
    for (int32_t c : ColumnCentres(5)) at.push_back(c + 20);
    EXPECT_EQ(ColumnCount(Spikes(400, at), 20, at.back()), 7);
}

// Spikes at 0, 8, ..., 40 in a profile of 41: the window starts at sample 0
// when lo <= 3 and reaches the profile's end (where the last run closes)
// when hi + 3 >= n.
TEST(SegmentationPeakSearch, WindowEnds) {
    const std::vector<int64_t> profile = Spikes(41, {0, 8, 16, 24, 32, 40});
    struct Case {
        int32_t lo, hi, rows;
    };
    const Case cases[] = {
        {3, 38, 5},  {0, 38, 5},    {-50, 38, 5}, {4, 38, 4},   {11, 38, 4}, {12, 38, -1},
        {3, 37, 4},  {3, 1000, 5},  {3, 2147483647, 5},         {-2147483647 - 1, 38, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowCount(profile, c.lo, c.hi), c.rows) << c.lo << " " << c.hi;
}

TEST(SegmentationPeakSearch, EmptyOrInvertedWindowFindsNothing) {
    const std::vector<int64_t> profile = Spikes(41, {0, 8, 16, 24, 32, 40});
    EXPECT_EQ(RowCount(profile, 30, 10), -1);
    EXPECT_EQ(RowCount(profile, 100, 200), -1);
    EXPECT_EQ(RowCount(profile, 10, -2147483647 - 1), -1);
}

// A run is closed by the first sample at or below the threshold, but that
// sample belongs to it, and the run may run on past the window's end.
TEST(SegmentationPeakSearch, RunRunsPastWindowEnd) {
    std::vector<int64_t> profile = Spikes(60, {0, 10, 20, 30});
    for (int32_t i = 36; i <= 44; ++i) profile[static_cast<size_t>(i)] = 100;  // centre 40
    EXPECT_EQ(RowCount(profile, 3, 34), 4);  // window [0, 37)
}

TEST(SegmentationPeakSearch, ClosingSampleWeighsIntoTheCentre) {
    // Max 100: T = 60 first, then 58, 56, 54, ... A run 100, 70 closed by 55
    // at 36..38 has its centre at trunc(36 + 180/225 + 0.5) = 37, 3 short of
    // the row height 10: accepted at T = 60. Without the closing sample the
    // centre would be 36 (refused) until T = 54, where the 55 at sample 5
    // becomes a run as well and nothing is accepted any more.
    std::vector<int64_t> profile = Spikes(60, {0, 10, 20, 30});
    profile[36] = 100;
    profile[37] = 70;
    profile[38] = 55;
    profile[5] = 55;
    EXPECT_EQ(RowCount(profile, 3, 50), 4);
}

TEST(SegmentationPeakSearch, RunWhosePlainSumIsZeroHasNoCentre) {
    std::vector<int32_t> at;
    for (int32_t c : ColumnCentres(0)) at.push_back(c + 20);
    std::vector<int64_t> profile = Spikes(120, at);
    profile[30] = 100;  // between two start bars, closed by -100
    profile[31] = -100;
    EXPECT_EQ(ColumnCount(profile, 20, 90), 2);
}

TEST(SegmentationPeakSearch, SmallMaximum) {
    // Below 50 the step is 0: accepted at the first threshold or not at all.
    EXPECT_EQ(RowCount(Spikes(60, {10, 20, 30, 40, 50}, 49), 12, 50), 4);
    EXPECT_EQ(RowCount(Spikes(60, {10, 20, 30, 40}, 49), 12, 50), -1);
    // trunc(M x 0.6) = 0: no pass at all.
    EXPECT_EQ(RowCount(Spikes(60, {10, 20, 30, 40, 50}, 1), 12, 50), -1);
    EXPECT_EQ(RowCount(Spikes(60, {10, 20, 30, 40, 50}, 2), 12, 50), 4);
    // Column factor 0.8: trunc(1 x 0.8) = 0, trunc(2 x 0.8) = 1.
    std::vector<int32_t> at;
    for (int32_t c : ColumnCentres(0)) at.push_back(c + 20);
    EXPECT_EQ(ColumnCount(Spikes(120, at, 1), 20, 90), -1);
    EXPECT_EQ(ColumnCount(Spikes(120, at, 2), 20, 90), 2);
}

TEST(SegmentationPeakSearch, LoweredThresholdFindsWeakerBoundaries) {
    // Max 1000: thresholds 600, 580, ..., 20, then 0 ends the search. A
    // boundary of 330 is found at 320; one of 21 at the last threshold; one
    // of 20 never.
    std::vector<int64_t> profile = Spikes(60, {10, 20, 40, 50}, 1000);
    for (const auto& [weak, rows] : {std::pair<int64_t, int32_t>{330, 4}, {21, 4}, {20, -1}}) {
        profile[30] = weak;
        EXPECT_EQ(RowCount(profile, 12, 50), rows) << weak;
    }
}

// Long windows, whose passes skip blocks of samples with nothing above the
// threshold: regular and irregular peaks on a ground of zeros or low noise,
// wide runs across the blocks' ends, runs that go on past the window, and
// negative samples, against the search read sample by sample.
TEST(SegmentationPeakSearch, LongWindowsAsTheSampleBySampleSearch) {
    std::mt19937 random(5150);
    int accepted = 0;
    for (int trial = 0; trial < 80; ++trial) {
        const int32_t n = 4000 + static_cast<int32_t>(random() % 60000);
        std::vector<int64_t> profile(static_cast<size_t>(n), 0);
        const bool noisy = trial % 3 == 0;
        for (int64_t& v : profile) v = noisy ? static_cast<int64_t>(random() % 40) - 10 : 0;
        // Peaks closer than a block, and peaks a block or more apart.
        const int32_t spacing = trial % 2 == 0 ? 6 + static_cast<int32_t>(random() % 250)
                                               : 250 + static_cast<int32_t>(random() % 1200);
        const int32_t first = static_cast<int32_t>(random() % static_cast<uint32_t>(n / 2));
        const int32_t peaks = 5 + static_cast<int32_t>(random() % 40);
        for (int32_t k = 0; k < peaks; ++k) {
            const int32_t at = first + k * spacing + static_cast<int32_t>(random() % 3) - 1;
            const int32_t width = 1 + static_cast<int32_t>(random() % (trial % 4 == 0 ? 400 : 4));
            for (int32_t i = at; i < at + width && i < n; ++i)
                if (i >= 0) profile[static_cast<size_t>(i)] = 50 + static_cast<int64_t>(random() % 950);
        }
        const int32_t lo = first - static_cast<int32_t>(random() % 50);
        const int32_t hi = trial % 5 == 0 ? n + 10 : first + (peaks - 1) * spacing - static_cast<int32_t>(random() % 5);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n << " window " << lo << ".." << hi);
        const int32_t rows = RowCount(profile, lo, hi);
        EXPECT_EQ(rows, bztest::ReferenceRowCount(profile, lo, hi));
        EXPECT_EQ(ColumnCount(profile, lo, hi), bztest::ReferenceColumnCount(profile, lo, hi));
        accepted += rows > 0;
    }
    EXPECT_GT(accepted, 15) << "too few profiles give a count to compare";
}

TEST(SegmentationPeakSearch, HugeSumsDoNotOverflow) {
    // Values no picture gives: the weighted sum of the run at 20..21
    // (20 x 2^60 + ...) does not fit 64 bits, so the run has no centre; the
    // spikes of 2^56 still do (70 x 2^56 < 2^63).
    std::vector<int64_t> profile = Spikes(80, {10, 30, 40, 50, 60}, int64_t{1} << 56);
    profile[20] = int64_t{1} << 60;
    profile[21] = int64_t{1} << 60;
    EXPECT_EQ(RowCount(profile, 12, 60), -1);  // 10, 30, 40, ...: irregular
    profile[10] = 0;
    profile[70] = int64_t{1} << 56;
    EXPECT_EQ(RowCount(profile, 12, 70), 4);
}

// --- SegmentSymbol ---------------------------------------------------------

struct Picture {
    int32_t width, height;
    std::vector<uint8_t> pixels;
    Picture(int32_t w, int32_t h, uint8_t grey = 255)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, grey) {}
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t grey) {  // [x0,x1) x [y0,y1)
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) pixels[static_cast<size_t>(y) * width + x] = grey;
    }
};

TEST(SegmentationSymbol, BlankOrUniformPictureIsRefused) {
    for (uint8_t grey : {uint8_t{255}, uint8_t{128}, uint8_t{0}}) {
        Picture picture(40, 30, grey);
        SymbolLayout layout = UnsetLayout();
        EXPECT_EQ(bz::SegmentSymbol(bz::GreyView{picture.pixels.data(), 40, 30}, bz::Borders{5, 5, 34, 24}, &layout), bz::Status::Failed);
        EXPECT_EQ(layout.rows, -1);
        EXPECT_EQ(layout.columns, -1);
        EXPECT_EQ(layout.moduleWidth, -7.0f);
        EXPECT_EQ(layout.rowHeight, -7.0f);
        EXPECT_EQ(layout.ecCount, kUnset);
    }
}

TEST(SegmentationSymbol, TinyPicturesAreRefused) {
    const uint8_t pixels[4] = {0, 255, 255, 0};
    for (int32_t w : {1, 2, 4})
        for (int32_t h : {1, 4 / w}) {
            SymbolLayout layout = UnsetLayout();
            EXPECT_EQ(bz::SegmentSymbol(bz::GreyView{pixels, w, h}, bz::Borders{0, 0, w - 1, h - 1}, &layout), bz::Status::Failed);
        }
}

// A symbol of any size made of libzint's modules: rows and data columns
// repeat those of a legal 30 x 30 symbol, so every row differs from the
// one above it and every column starts with a bar, as in a real symbol.
bztest::ZintSymbol GridOfSize(int32_t rows, int32_t dataColumns) {
    static const bztest::ZintSymbol source = [] {
        bztest::SymbolRequest request;
        request.payload = "segmentation limits";
        request.dataColumns = 30;
        request.rows = 30;
        bztest::ZintSymbol symbol;
        std::string error;
        EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        return symbol;
    }();
    bztest::ZintSymbol grid;
    grid.rows = rows;
    grid.dataColumns = dataColumns;
    grid.widthModules = 17 * (dataColumns + 4) + 1;
    for (int32_t r = 0; r < rows; ++r) {
        const std::vector<uint8_t>& from = source.modules[static_cast<size_t>(r % source.rows)];
        std::vector<uint8_t> row(from.begin(), from.begin() + 34);  // start, left indicator
        for (int32_t j = 0; j < dataColumns; ++j) {
            const auto block = from.begin() + 34 + 17 * (j % source.dataColumns);
            row.insert(row.end(), block, block + 17);
        }
        row.insert(row.end(), from.end() - 35, from.end());  // right indicator, stop
        grid.modules.push_back(row);
    }
    return grid;
}

TEST(SegmentationSymbol, LayoutsBeyondLegalSymbolsAreRefused) {
    struct Case {
        int32_t rows, dataColumns;
        bool legal;
    };
    const Case cases[] = {
        {90, 10, true},  {91, 10, false},  // rows
        {30, 30, true},  {29, 31, false},  // 34 columns, 35 columns
        {58, 16, true},  {58, 17, false},  // 928 data codewords, 986
        {59, 16, false},                   // 944
    };
    for (const Case& c : cases) {
        bztest::RenderOptions options;
        options.moduleWidth = 2;
        options.rowHeight = 6;
        options.quietZone = 2;
        const bztest::GreyPicture picture =
            bztest::RenderSymbol(GridOfSize(c.rows, c.dataColumns), options);
        const int32_t quiet = 4;
        SymbolLayout layout = UnsetLayout();
        const bz::Status result = bz::SegmentSymbol(bz::GreyView{picture.pixels.data(), picture.width, picture.height}, bz::Borders{quiet, quiet, picture.width - 1 - quiet, picture.height - 1 - quiet}, &layout);
        // The counts are made either way; only legal ones are accepted.
        EXPECT_EQ(layout.rows, c.rows) << c.rows << "x" << c.dataColumns;
        EXPECT_EQ(layout.columns, c.dataColumns + 4) << c.rows << "x" << c.dataColumns;
        EXPECT_EQ(result, c.legal ? bz::Status::Ok : bz::Status::Failed)
            << c.rows << "x" << c.dataColumns;
        if (c.legal) {
            EXPECT_EQ(layout.moduleWidth, 2.0f);
            EXPECT_EQ(layout.rowHeight, 6.0f);
        } else {
            EXPECT_EQ(layout.moduleWidth, -7.0f);
            EXPECT_EQ(layout.rowHeight, -7.0f);
        }
        EXPECT_EQ(layout.ecCount, kUnset);
    }
}

TEST(SegmentationSymbol, ModuleWidthAndRowHeightFromTheBorders) {
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 10;
    const bztest::GreyPicture picture = bztest::RenderSymbol(GridOfSize(7, 3), options);
    SymbolLayout layout = UnsetLayout();
    // The symbol spans 360 x 70 pixels from (6, 6); a right border 7 pixels
    // further out widens the module width to 367 / 120.
    const int32_t left = 6, top = 6;
    ASSERT_EQ(bz::SegmentSymbol(bz::GreyView{picture.pixels.data(), picture.width, picture.height}, bz::Borders{left, top, left + 7 * 17 * 3 + 9, top + 69}, &layout),
              bz::Status::Ok);
    EXPECT_EQ(layout.rows, 7);
    EXPECT_EQ(layout.columns, 7);
    EXPECT_EQ(layout.moduleWidth, static_cast<float>(367.0 / 120.0));
    EXPECT_EQ(layout.rowHeight, static_cast<float>(70.0 / 7.0));
}

TEST(SegmentationSymbol, ScratchFailuresAreRefusalsWithoutLeaks) {
    bztest::RenderOptions options;
    options.moduleWidth = 2;
    options.rowHeight = 6;
    const bztest::GreyPicture picture = bztest::RenderSymbol(GridOfSize(6, 2), options);
    const auto segment = [&](SymbolLayout* layout) {
        return bz::SegmentSymbol(bz::GreyView{picture.pixels.data(), picture.width, picture.height}, bz::Borders{4, 4, picture.width - 5, picture.height - 5}, layout);
    };
    SymbolLayout layout = UnsetLayout();
    bz::testing::ResetAllocationCount();
    ASSERT_EQ(segment(&layout), bz::Status::Ok);
    const int allocations = bz::testing::AllocationCount();
    EXPECT_EQ(allocations, 1);  // the two profiles' samples; the centres are not kept
    for (int n = 0; n < allocations; ++n) {
        const long before = bz::testing::OutstandingBlocks();
        layout = UnsetLayout();
        bz::testing::FailAllocationsAfter(n);
        EXPECT_EQ(segment(&layout), bz::Status::Failed) << n;
        bz::testing::FailAllocationsAfter(-1);
        EXPECT_EQ(bz::testing::OutstandingBlocks(), before) << n;
        EXPECT_EQ(layout.moduleWidth, -7.0f) << n;
    }
}

// --- position searches -----------------------------------------------------

SymbolLayout GridLayout(int32_t rows, int32_t columns, float moduleWidth, float rowHeight) {
    SymbolLayout layout = UnsetLayout();
    layout.rows = rows;
    layout.columns = columns;
    layout.moduleWidth = moduleWidth;
    layout.rowHeight = rowHeight;
    return layout;
}

std::vector<int32_t> Columns(const Picture& p, int32_t left, int32_t top,
                             const SymbolLayout& layout) {
    std::vector<int32_t> positions(bz::kPositionCapacity + 1, kUnset);
    bz::FindColumnPositions(bz::GreyView{p.pixels.data(), p.width, p.height}, bz::Borders{left, top, 0, 0}, &layout, positions.data());
    EXPECT_EQ(positions[bz::kPositionCapacity], kUnset);
    return positions;
}

std::vector<int32_t> Rows(const Picture& p, int32_t left, int32_t top,
                          const SymbolLayout& layout) {
    std::vector<int32_t> positions(bz::kPositionCapacity + 1, kUnset);
    bz::FindRowPositions(bz::GreyView{p.pixels.data(), p.width, p.height}, bz::Borders{left, top, 0, 0}, &layout, positions.data());
    EXPECT_EQ(positions[bz::kPositionCapacity], kUnset);
    return positions;
}

// One light-to-dark edge `offset` pixels right of the prediction: found when
// within the radius, else all candidates tie at 0 and the leftmost wins.
TEST(SegmentationPositions, ColumnSearchRadius) {
    struct Case {
        float moduleWidth;
        int32_t offset, found;
    };
    const Case cases[] = {
        {1.49f, 1, 0},  {1.5f, 1, 1},  {4.49f, 1, 1},  {4.49f, 2, -1}, {4.5f, 2, 2},
        {7.49f, 3, -2}, {7.5f, 3, 3},  {30.0f, 3, 3},  {30.0f, 4, -3}, {1.0f, 0, 0},
        {-5.0f, 0, 0},  {-5.0f, 1, 0},
    };
    const int32_t x0 = 20;
    for (const Case& c : cases) {
        Picture picture(50, 12);
        picture.Fill(x0 + c.offset, 0, 50, 12, 0);
        const SymbolLayout layout = GridLayout(2, 1, c.moduleWidth, 5.0f);
        EXPECT_EQ(Columns(picture, x0, 1, layout)[0], x0 + c.found)
            << c.moduleWidth << " " << c.offset;
    }
}

TEST(SegmentationPositions, ColumnTieGoesToTheLowerX) {
    Picture picture(40, 10);
    picture.Fill(19, 0, 20, 10, 0);  // light-to-dark at 19 and at 21
    picture.Fill(21, 0, 40, 10, 0);
    EXPECT_EQ(Columns(picture, 20, 0, GridLayout(2, 1, 3.0f, 5.0f))[0], 19);
    picture.Fill(19, 0, 20, 1, 255);  // the edge at 19 one line shorter
    EXPECT_EQ(Columns(picture, 20, 0, GridLayout(2, 1, 3.0f, 5.0f))[0], 21);
}

TEST(SegmentationPositions, ColumnsChainFromThePositionFound) {
    // 17 x 2.5 = 42.5 pixels per column, radius 1. Bars at 10, 54 (one past
    // 10 + 42.5 rounded) and 98 (one past 54 + 42.5 rounded); predicted from
    // the layout alone the third would be sought at 94 ... 96.
    Picture picture(120, 8);
    for (int32_t x : {10, 54, 98}) picture.Fill(x, 0, x + 2, 8, 0);
    const std::vector<int32_t> found = Columns(picture, 10, 0, GridLayout(2, 3, 2.5f, 4.0f));
    EXPECT_EQ(found[0], 10);
    EXPECT_EQ(found[1], 54);
    EXPECT_EQ(found[2], 98);
    EXPECT_EQ(found[3], kUnset);
}

TEST(SegmentationPositions, ColumnSumsRunFromTopToBeforeTheLastRowsEnd) {
    // rows 2 x 3.0 from top 1: lines 1 ... 6. An edge at 21 (prediction 20,
    // radius 1) counts only on those lines.
    struct Case {
        int32_t line, found;
    };
    for (const Case c : {Case{1, 21}, Case{6, 21}, Case{0, 19}, Case{7, 19}}) {
        Picture picture(40, 10);
        picture.Fill(21, c.line, 40, c.line + 1, 0);
        EXPECT_EQ(Columns(picture, 20, 1, GridLayout(2, 1, 3.0f, 3.0f))[0], c.found) << c.line;
    }
}

TEST(SegmentationPositions, ColumnCandidatesOutsideThePicture) {
    Picture picture(30, 6);
    picture.Fill(0, 0, 5, 6, 0);  // dark from the picture's left edge
    // Candidates -3 ... 3 (radius 3): -3 ... -1 are none, 0 sums to 0 (no
    // column to its left) and ties with the dark 1 ... 3.
    EXPECT_EQ(Columns(picture, 0, 0, GridLayout(1, 1, 9.0f, 6.0f))[0], 0);
    // No candidate inside: the prediction clamped into the picture.
    EXPECT_EQ(Columns(picture, -5, 0, GridLayout(1, 1, 9.0f, 6.0f))[0], 0);
    EXPECT_EQ(Columns(picture, 40, 0, GridLayout(1, 1, 9.0f, 6.0f))[0], 29);
    // Chained predictions leaving the picture on the right stay at its edge;
    // lines beyond the picture are not read.
    const std::vector<int32_t> found = Columns(picture, 25, -3, GridLayout(50, 3, 9.0f, 6.0f));
    EXPECT_EQ(found[1], 29);
    EXPECT_EQ(found[2], 29);
}

TEST(SegmentationPositions, AtMostTwoHundredPositionsAreWritten) {
    Picture picture(30, 6);
    for (int32_t count : {200, 500, 2147483647}) {
        const std::vector<int32_t> columns =
            Columns(picture, 3, 0, GridLayout(1, count, 1.0f, 6.0f));
        EXPECT_NE(columns[199], kUnset);
        const std::vector<int32_t> rows = Rows(picture, 3, 0, GridLayout(count, 1, 1.0f, 6.0f));
        EXPECT_NE(rows[199], kUnset);
    }
    for (int32_t count : {0, -4}) {
        EXPECT_EQ(Columns(picture, 3, 0, GridLayout(1, count, 1.0f, 6.0f))[0], kUnset);
        EXPECT_EQ(Rows(picture, 3, 0, GridLayout(count, 1, 1.0f, 6.0f))[0], kUnset);
    }
}

// Grey changes at lines 6, 13 and 28 only.
Picture Bands() {
    Picture picture(30, 40);
    picture.Fill(0, 6, 30, 13, 0);
    picture.Fill(0, 28, 30, 40, 0);
    return picture;
}

TEST(SegmentationPositions, RowsArePredictedFromTheLayoutAlone) {
    // Predictions 5, 15, 25 (radius round(10 / 3) = 3); chained from the
    // row before, the third would be sought around 23.
    const std::vector<int32_t> found = Rows(Bands(), 0, 5, GridLayout(3, 1, 1.0f, 10.0f));
    EXPECT_EQ(found[0], 6);
    EXPECT_EQ(found[1], 13);
    EXPECT_EQ(found[2], 28);
    EXPECT_EQ(found[3], kUnset);
}

TEST(SegmentationPositions, RowSearchRadius) {
    struct Case {
        float rowHeight;
        int32_t top, found;
    };
    // One change at line 13; the prediction is the top.
    const Case cases[] = {
        {1.49f, 12, 12}, {1.5f, 12, 13}, {4.5f, 11, 13}, {4.49f, 11, 10},
        {7.5f, 10, 13},  {30.0f, 10, 13}, {30.0f, 9, 6},  // the radius stops at 3
    };
    for (const Case& c : cases) {
        Picture picture(30, 40);
        picture.Fill(0, 13, 30, 40, 0);
        EXPECT_EQ(Rows(picture, 0, c.top, GridLayout(1, 1, 1.0f, c.rowHeight))[0], c.found)
            << c.rowHeight << " " << c.top;
    }
}

TEST(SegmentationPositions, RowSumsRunFromLeftToTheSymbolsRightEndInclusive) {
    // columns 1 x 17 x 1.0 from left 2: columns 2 ... 19. Prediction 5,
    // radius 1: a change at line 6 counts only inside those columns.
    struct Case {
        int32_t x, found;
    };
    for (const Case c : {Case{2, 6}, Case{19, 6}, Case{1, 4}, Case{20, 4}}) {
        Picture picture(30, 12);
        picture.Fill(c.x, 6, c.x + 1, 12, 0);
        EXPECT_EQ(Rows(picture, 2, 5, GridLayout(1, 1, 1.0f, 3.0f))[0], c.found) << c.x;
    }
}

TEST(SegmentationPositions, RowTieGoesToTheLowerY) {
    Picture picture(30, 12);
    picture.Fill(0, 4, 30, 6, 0);  // changes at 4 and 6, prediction 5
    EXPECT_EQ(Rows(picture, 0, 5, GridLayout(1, 1, 1.0f, 3.0f))[0], 4);
    picture.Fill(0, 4, 1, 5, 255);  // column 0 changes at 5 instead of 4
    EXPECT_EQ(Rows(picture, 0, 5, GridLayout(1, 1, 1.0f, 3.0f))[0], 6);
}

TEST(SegmentationPositions, RowCandidatesOutsideThePicture) {
    Picture picture(30, 12);
    picture.Fill(0, 0, 30, 3, 0);
    // Candidates -3 ... 3: line 0 sums to 0, line 3 holds the change.
    EXPECT_EQ(Rows(picture, 0, 0, GridLayout(1, 1, 1.0f, 9.0f))[0], 3);
    EXPECT_EQ(Rows(picture, 0, -10, GridLayout(1, 1, 1.0f, 9.0f))[0], 0);
    EXPECT_EQ(Rows(picture, 0, 20, GridLayout(1, 1, 1.0f, 9.0f))[0], 11);
    // Columns beyond the picture's right are not read.
    EXPECT_EQ(Rows(picture, -40, 2, GridLayout(1, 10, 9.0f, 3.0f))[0], 3);
}

}  // namespace

namespace {

// Whatever the layout holds, every position lies inside the picture.
TEST(SegmentationPositions, ArbitraryLayoutsGivePositionsInsideThePicture) {
    Picture picture(23, 17);
    for (int32_t i = 0; i < 23 * 17; ++i) picture.pixels[static_cast<size_t>(i)] = (i * 37) & 0xFF;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float sizes[] = {nan, inf, -inf, 3.4e38f, -3.4e38f, 0.0f, -2.0f, 1e-30f, 7.7f};
    const int32_t borders[] = {-2147483647 - 1, -5, 0, 11, 22, 40, 2147483647};
    for (float moduleWidth : sizes)
        for (float rowHeight : sizes)
            for (int32_t left : borders)
                for (int32_t top : borders) {
                    const SymbolLayout layout = GridLayout(200, 200, moduleWidth, rowHeight);
                    const std::vector<int32_t> columns = Columns(picture, left, top, layout);
                    const std::vector<int32_t> rows = Rows(picture, left, top, layout);
                    for (int32_t k = 0; k < bz::kPositionCapacity; ++k) {
                        ASSERT_GE(columns[static_cast<size_t>(k)], 0);
                        ASSERT_LT(columns[static_cast<size_t>(k)], 23);
                        ASSERT_GE(rows[static_cast<size_t>(k)], 0);
                        ASSERT_LT(rows[static_cast<size_t>(k)], 17);
                    }
                }
}

bool SameLayout(const SymbolLayout& a, const SymbolLayout& b) {
    return a.rows == b.rows && a.columns == b.columns && a.ecCount == b.ecCount &&
           a.moduleWidth == b.moduleWidth && a.rowHeight == b.rowHeight;
}

// Rendered symbols and thin striped pictures, segmented with profiles kept
// whole and with profiles made again pass by pass in blocks too small for
// their windows (and for the runs past them): the same layout as the
// pixel-by-pixel projections give.
TEST(SegmentationSymbol, ProfilesMadePassByPassGiveTheSameLayout) {
    std::vector<std::pair<Picture, bz::Borders>> cases;
    for (int px : {2, 3}) {
        bztest::RenderOptions options;
        options.moduleWidth = px;
        options.rowHeight = 3 * px;
        const bztest::GreyPicture g = bztest::RenderSymbol(GridOfSize(8, 3), options);
        Picture picture(g.width, g.height);
        picture.pixels = g.pixels;
        cases.push_back({picture, bz::Borders{4, 4, g.width - 5, g.height - 5}});
    }
    for (const auto& size : {std::pair<int32_t, int32_t>{3, 9000}, {9000, 3}, {2, 5000}, {12, 4000}}) {
        Picture picture(size.first, size.second);
        for (int32_t y = 0; y < size.second; ++y)
            for (int32_t x = 0; x < size.first; ++x)
                picture.pixels[static_cast<size_t>(y) * size.first + x] =
                    (size.first < size.second ? y / 7 % 3 : x / 5 % 4) == 0 ? 0 : 255;
        cases.push_back({picture, bz::Borders{0, 0, size.first - 1, size.second - 1}});
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Picture& picture = cases[i].first;
        const bz::Borders borders = cases[i].second;
        const bz::GreyView view{picture.pixels.data(), picture.width, picture.height};
        SymbolLayout reference = UnsetLayout();
        const bz::Status expected = bztest::ReferenceSegmentSymbol(view, borders, &reference);
        if (i < 2) {
            EXPECT_EQ(expected, bz::Status::Ok) << "the symbols segment";
        }
        for (const std::size_t storage : {0, 64, 1000, 40000, 1000000}) {
            SCOPED_TRACE(::testing::Message() << picture.width << " x " << picture.height
                                              << " storage " << storage);
            SymbolLayout layout = UnsetLayout();
            EXPECT_EQ(bz::SegmentSymbolWithin(view, borders, &layout, storage), expected);
            EXPECT_TRUE(SameLayout(layout, reference));
        }
    }
}

// Random pictures and borders: SegmentSymbol either refuses or yields a
// legal grid with positive sizes, and both ways gives what the
// pixel-by-pixel projections give.
TEST(SegmentationSymbol, RandomPicturesAndBorders) {
    std::mt19937 random(4171);
    for (int trial = 0; trial < 300; ++trial) {
        const int32_t width = 1 + static_cast<int32_t>(random() % 90);
        const int32_t height = 1 + static_cast<int32_t>(random() % 90);
        Picture picture(width, height);
        const bool stripes = trial % 2 == 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                picture.pixels[static_cast<size_t>(y) * width + x] =
                    stripes ? ((x / 3 + y / 5) % 2 ? 0 : 255) : static_cast<uint8_t>(random());
        const auto border = [&](int32_t size) {
            return static_cast<int32_t>(random() % static_cast<uint32_t>(size + 20)) - 10;
        };
        SymbolLayout layout = UnsetLayout();
        const bz::GreyView view{picture.pixels.data(), width, height};
        const bz::Borders borders{border(width), border(height), border(width), border(height)};
        const bz::Status result = bz::SegmentSymbol(view, borders, &layout);
        ASSERT_TRUE(result == bz::Status::Ok || result == bz::Status::Failed);
        SymbolLayout reference = UnsetLayout();
        EXPECT_EQ(bztest::ReferenceSegmentSymbol(view, borders, &reference), result);
        EXPECT_TRUE(SameLayout(layout, reference)) << trial;
        // Profiles made again pass by pass, in blocks of every size.
        for (const std::size_t storage : {0, 8, 24, 100, 400}) {
            SymbolLayout within = UnsetLayout();
            EXPECT_EQ(bz::SegmentSymbolWithin(view, borders, &within, storage), result);
            EXPECT_TRUE(SameLayout(within, reference)) << trial << " storage " << storage;
        }
        if (result == bz::Status::Ok) {
            EXPECT_GE(layout.rows, 4);
            EXPECT_LE(layout.rows, bz::kMaxSymbolRows);
            EXPECT_GE(layout.columns, 2);
            EXPECT_LE(layout.columns, bz::kMaxSymbolColumns);
        }
    }
}

}  // namespace
