// The codeword reader gives exactly the answers of its plain form (kept in
// reference_codeword_read.cpp) on random rows of edges: real codewords and
// start and stop patterns at scales from 0.7 to 1.4 with jitter, widths of
// exact half modules (ties in the rounding), edges that coincide (ties in
// the nearest-first order), stray edges, bursts of edges denser than the
// bar starts tried, and predictions on, between and away from bar starts,
// with every table wanted and the module grid on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/symbol_facts.h"
#include "reader/grid_scan.h"
#include "reader/reference_codeword_read.h"
#include "sampling/codeword_table.h"

namespace {

using bz::engine::CodewordRead;

// Appends the element widths of pattern (eight digits, bar first) at scale,
// each edge moved by up to jitter modules, or by exact half modules where
// halves is set.
void AppendPattern(std::mt19937& random, int32_t pattern, int32_t digits, double scale, double jitter,
                   bool halves, double* at, std::vector<double>* edges) {
    std::uniform_real_distribution<double> shake(-jitter, jitter);
    int32_t widths[9];
    for (int32_t d = digits - 1; d >= 0; --d, pattern /= 10) widths[d] = pattern % 10;
    for (int32_t d = 0; d < digits; ++d) {
        edges->push_back(*at + (halves ? 0.5 * static_cast<double>(random() % 3) - 0.5 : shake(random)));
        *at += widths[d] * scale;
    }
}

// A row: start pattern, codewords of random tables, stop pattern, with
// stray edges and doubled edges here and there, sorted as a scan line
// gives them (pairs kept, so bar starts stay at even indices).
std::vector<double> RandomRow(std::mt19937& random, double scale, double jitter, bool halves) {
    std::vector<double> edges;
    double at = std::uniform_real_distribution<double>(-3.0, 3.0)(random);
    AppendPattern(random, bz::kStartPattern, 8, scale, jitter, halves, &at, &edges);
    const int32_t codewords = 1 + static_cast<int32_t>(random() % 8);
    for (int32_t c = 0; c < codewords; ++c) {
        const int32_t table = static_cast<int32_t>(random() % 3);
        const int32_t value = static_cast<int32_t>(random() % bz::kClusterSize);
        AppendPattern(random, bz::kCodewordPatternTable[table * bz::kClusterSize + value], 8, scale, jitter,
                      halves, &at, &edges);
        if (random() % 6 == 0) {  // a stray bar inside the row
            edges.push_back(at - 0.3 * scale);
            edges.push_back(at - 0.1 * scale);
        }
    }
    AppendPattern(random, 711311121, 9, scale, jitter, halves, &at, &edges);
    edges.push_back(at);
    if (random() % 8 == 0) {  // a burst of noise: more bar starts within tolerance than are tried
        const double from = edges[random() % edges.size()];
        for (int i = 0; i < 24; ++i) edges.push_back(from + 0.07 * i);
    }
    if (random() % 4 == 0) {  // an edge doubled: two bar starts as near as each other
        const std::size_t i = 2 * (random() % (edges.size() / 2));
        edges.insert(edges.begin() + static_cast<std::ptrdiff_t>(i), 2, edges[i]);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

bool SameRead(const CodewordRead& a, const CodewordRead& b) {
    return a.table == b.table && a.value == b.value && std::memcmp(&a.start, &b.start, sizeof(double)) == 0 &&
           std::memcmp(&a.end, &b.end, sizeof(double)) == 0 && a.endOnEdge == b.endOnEdge;
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

TEST(CodewordRead, MatchesPlainFormOnRandomRows) {
    std::mt19937 random(20270104);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int32_t reads = 0, gridReads = 0, starts = 0, stops = 0, tries = 0;
    for (int32_t row = 0; row < 3000; ++row) {
        const double scale = 0.7 + 0.7 * unit(random);
        const bool halves = row % 5 == 0;
        const double jitter = row % 3 == 0 ? 0.0 : 0.45 * unit(random);
        const std::vector<double> edges = RandomRow(random, scale, jitter, halves);
        for (int32_t p = 0; p < 40; ++p, ++tries) {
            // On a bar start, midway between two, or anywhere over the row.
            const std::size_t i = 2 * (random() % (edges.size() / 2));
            double predicted = edges[i];
            if (p % 3 == 1 && i + 2 < edges.size()) predicted = 0.5 * (edges[i] + edges[i + 2]);
            if (p % 3 == 2) predicted = edges.front() - 2.0 + (edges.back() - edges.front() + 4.0) * unit(random);
            const double tolerance = (p % 2 == 0 ? 0.5 : 2.0) * scale;
            const int32_t wantTable = static_cast<int32_t>(random() % 4) - 1;
            const bool onGrid = p % 4 == 3;
            CodewordRead fast, plain;
            const bool fastRead = bz::engine::ReadCodewordNear(edges, predicted, tolerance, scale, wantTable,
                                                               &fast, onGrid);
            const bool plainRead =
                bztest::ReferenceReadCodewordNear(edges, predicted, tolerance, scale, wantTable, &plain, onGrid);
            ASSERT_EQ(fastRead, plainRead) << "row " << row << " try " << p;
            ASSERT_TRUE(SameRead(fast, plain)) << "row " << row << " try " << p;
            reads += fastRead;
            gridReads += fastRead && onGrid;
            double fastAt = 0.0, fastScale = 0.0, plainAt = 0.0, plainScale = 0.0;
            const bool fastStart = bz::engine::FindStartPattern(edges, predicted, tolerance, &fastAt, &fastScale);
            ASSERT_EQ(fastStart, bztest::ReferenceFindStartPattern(edges, predicted, tolerance, &plainAt,
                                                                   &plainScale));
            ASSERT_TRUE(SameDouble(fastAt, plainAt) && SameDouble(fastScale, plainScale));
            starts += fastStart;
            const bool fastStop = bz::engine::FindStopPattern(edges, predicted, tolerance, &fastAt, &fastScale);
            ASSERT_EQ(fastStop, bztest::ReferenceFindStopPattern(edges, predicted, tolerance, &plainAt,
                                                                 &plainScale));
            ASSERT_TRUE(SameDouble(fastAt, plainAt) && SameDouble(fastScale, plainScale));
            stops += fastStop;
        }
    }
    // The rows hold what is compared: many predictions read a codeword.
    EXPECT_GT(reads, tries / 20);
    EXPECT_GT(gridReads, tries / 50);
    EXPECT_GT(starts, 1000);
    EXPECT_GT(stops, 500);
}

// Widths whose scaled modules fall on, just below and just above halves
// (where rounding must go as lround does), zero, negative, huge and
// non-finite widths.
TEST(CodewordRead, PatternFromWidthsMatchesPlainFormAtTies) {
    std::mt19937 random(17);
    const double kInf = std::numeric_limits<double>::infinity();
    const double kNan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::vector<double>> cases = {
        {1, 1, 1, 1, 1, 1, 1, 10},       {0.5, 1.5, 2.5, 3.5, 4.5, 1.5, 1.5, 1.5},
        {0, 1, 1, 1, 1, 1, 1, 11},       {-1, 3, 3, 3, 3, 3, 2, 1},
        {kInf, 1, 1, 1, 1, 1, 1, 1},     {kNan, 2, 2, 2, 2, 2, 2, 3},
        {1e300, 1e300, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 3},
    };
    for (int32_t c = 0; c < 20000; ++c) {
        std::vector<double> widths(8);
        for (double& w : widths) {
            w = 0.5 * static_cast<double>(1 + random() % 13);
            const int nudge = static_cast<int>(random() % 3) - 1;  // a last bit either way
            if (nudge != 0) w = std::nextafter(w, nudge > 0 ? kInf : -kInf);
        }
        cases.push_back(widths);
    }
    int32_t patterns = 0;
    for (const std::vector<double>& widths : cases) {
        const int32_t fast = bz::engine::PatternFromWidths(widths.data());
        ASSERT_EQ(fast, bztest::ReferencePatternFromWidths(widths.data()));
        patterns += fast != 0;
    }
    EXPECT_GT(patterns, 1000);
}

}  // namespace
