// Lookup of the data columns of a pattern matrix into the codeword sequence.
#include "core/symbol_facts.h"
#include "sampling/patterns_to_codewords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sampling/codeword_table.h"
#include "sampling/symbol_layout.h"

namespace {

using bz::kCodewordPatternTable;
using bz::SymbolLayout;

constexpr uint32_t kUntouched = 0xDEADBEEFu;

int32_t Pattern(int table, int codeword) { return kCodewordPatternTable[table * 929 + codeword]; }

SymbolLayout Layout(int32_t rows, int32_t columns) {
    SymbolLayout layout{};
    layout.rows = rows;
    layout.columns = columns;
    layout.ecCount = -7;
    return layout;
}

// A matrix of the driver's full capacity, so that a read past the layout's
// cells stays inside the buffer and a read past 3000 is caught by the
// sanitizer build. Each row holds start, a valid pattern of the row's
// cluster in every other column, and stop.
struct Matrix {
    SymbolLayout layout;
    std::vector<int32_t> cells = std::vector<int32_t>(bz::kWorkArrayCapacity, 0);
    std::vector<uint32_t> sequence = std::vector<uint32_t>(bz::kWorkArrayCapacity, kUntouched);
    int32_t count = -5;

    Matrix(int32_t rows, int32_t columns) : layout(Layout(rows, columns)) {
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t j = 0; j < columns; ++j) {
                int32_t p = Pattern(r % 3, (r * 37 + j * 11) % 929);
                if (j == 0) p = bz::kStartPattern;
                if (j == columns - 1) p = bz::kStopPattern;
                At(r, j) = p;
            }
        }
    }
    int32_t& At(int32_t r, int32_t j) { return cells[r * layout.columns + j]; }
    int32_t Run() { return bz::PatternsToCodewords(&layout, cells.data(), sequence.data(), &count); }
};

TEST(PatternsToCodewordsTest, EachRowSearchesOnlyItsOwnClusterTable) {
    Matrix m(4, 5);  // one data column
    for (int r = 0; r < 4; ++r) m.At(r, 2) = 31111136;  // codeword 0 of cluster table 0
    EXPECT_EQ(m.Run(), 2);
    ASSERT_EQ(m.count, 4);
    EXPECT_EQ(m.sequence[0], 0u);    // row 0: table 0
    EXPECT_EQ(m.sequence[1], 929u);  // row 1: table 1 does not hold it
    EXPECT_EQ(m.sequence[2], 929u);  // row 2: table 2 does not hold it
    EXPECT_EQ(m.sequence[3], 0u);    // row 3: table 0 again
    EXPECT_EQ(m.sequence[4], kUntouched);
}

TEST(PatternsToCodewordsTest, SequenceFollowsReadingOrder) {
    Matrix m(3, 6);
    const int32_t values[3][2] = {{100, 200}, {300, 400}, {500, 600}};
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 2; ++j) m.At(r, 2 + j) = Pattern(r, values[r][j]);
    EXPECT_EQ(m.Run(), 0);
    ASSERT_EQ(m.count, 6);
    const uint32_t expected[6] = {100, 200, 300, 400, 500, 600};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.sequence[i], expected[i]) << i;
    EXPECT_EQ(m.sequence[6], kUntouched);
}

TEST(PatternsToCodewordsTest, NoDataColumnsOrNoRowsGiveAnEmptySequence) {
    struct Case {
        int32_t rows, columns;
    };
    const Case cases[] = {{5, 4}, {5, 3}, {5, 2}, {5, 1}, {5, 0}, {0, 10}, {-1, 10}, {5, -3}};
    for (const Case& c : cases) {
        Matrix m(c.rows > 0 ? c.rows : 0, c.columns > 0 ? c.columns : 0);
        m.layout = Layout(c.rows, c.columns);
        // Every cell a valid codeword of table 0, so anything read would land.
        for (int32_t& cell : m.cells) cell = 31111136;
        EXPECT_EQ(m.Run(), 0) << c.rows << "x" << c.columns;
        EXPECT_EQ(m.count, 0) << c.rows << "x" << c.columns;
        EXPECT_EQ(m.sequence[0], kUntouched) << c.rows << "x" << c.columns;
    }
}

TEST(PatternsToCodewordsTest, PatternsInNoTableBecome929AndAreCounted) {
    const int32_t invalid[] = {
        31111135,           // codeword 0 of table 0 with its last space one short: sum 16
        31111137,           // ... one long: sum 18
        31011136,           // a 0 digit
        bz::kStartPattern,  // the fixed patterns
        bz::kStopPattern,
        0,
        -31111136,
    };
    const int n = static_cast<int>(sizeof invalid / sizeof invalid[0]);
    Matrix m(1, 4 + n + 2);  // two valid data columns after the invalid ones
    for (int i = 0; i < n; ++i) m.At(0, 2 + i) = invalid[i];
    m.At(0, 2 + n) = Pattern(0, 17);
    m.At(0, 3 + n) = Pattern(0, 928);
    EXPECT_EQ(m.Run(), n);
    ASSERT_EQ(m.count, n + 2);
    for (int i = 0; i < n; ++i) EXPECT_EQ(m.sequence[i], 929u) << invalid[i];
    EXPECT_EQ(m.sequence[n], 17u);
    EXPECT_EQ(m.sequence[n + 1], 928u);
}

TEST(PatternsToCodewordsTest, ResultEqualsNumberOf929sInTheSequence) {
    Matrix m(7, 9);
    // Spoil a scattered handful of data cells, one of them with a pattern
    // valid in another row's table.
    m.At(0, 2) = 12345678;
    m.At(2, 6) = Pattern(0, 5);
    m.At(4, 4) = bz::kStopPattern;
    m.At(6, 3) = Pattern(0, 5) + 1;
    const int32_t result = m.Run();
    ASSERT_EQ(m.count, 7 * 5);
    int nines = 0;
    for (int i = 0; i < m.count; ++i) nines += m.sequence[i] == 929u ? 1 : 0;
    EXPECT_EQ(nines, 4);
    EXPECT_EQ(result, nines);
}

TEST(PatternsToCodewordsTest, StartStopAndIndicatorColumnsNeverReachTheSequence) {
    const int32_t rows = 6, columns = 7;
    Matrix m(rows, columns);
    for (int32_t r = 0; r < rows; ++r) {
        // Valid patterns of the row's own table in the four outer columns,
        // with values 900+ that no data cell below uses.
        m.At(r, 0) = Pattern(r % 3, 901);
        m.At(r, 1) = Pattern(r % 3, 902);
        m.At(r, columns - 2) = Pattern(r % 3, 903);
        m.At(r, columns - 1) = Pattern(r % 3, 904);
        for (int32_t j = 2; j <= columns - 3; ++j) m.At(r, j) = Pattern(r % 3, r * 10 + j);
    }
    EXPECT_EQ(m.Run(), 0);
    ASSERT_EQ(m.count, rows * (columns - 4));
    int i = 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t j = 2; j <= columns - 3; ++j, ++i)
            EXPECT_EQ(m.sequence[i], static_cast<uint32_t>(r * 10 + j)) << r << "," << j;
    EXPECT_EQ(m.sequence[i], kUntouched);
}

TEST(PatternsToCodewordsTest, LayoutFillingTheWholeMatrixIsRead) {
    Matrix m(100, 30);  // exactly 3000 cells
    EXPECT_EQ(m.Run(), 0);
    ASSERT_EQ(m.count, 100 * 26);
    // The last data cell of the last row.
    EXPECT_EQ(m.sequence[m.count - 1], static_cast<uint32_t>((99 * 37 + 27 * 11) % 929));
    EXPECT_EQ(m.sequence[m.count], kUntouched);
}

TEST(PatternsToCodewordsTest, LayoutsBeyondTheMatrixAreRefusedWithoutWriting) {
    struct Case {
        int32_t rows, columns;
    };
    const Case cases[] = {{101, 30}, {3001, 5}, {1, 3001}, {90, 34}, {-100, -100},
                          {INT32_MAX, INT32_MAX}, {INT32_MIN, 6}, {6, INT32_MIN}};
    for (const Case& c : cases) {
        Matrix m(0, 0);
        for (int32_t& cell : m.cells) cell = 31111136;
        m.layout = Layout(c.rows, c.columns);
        EXPECT_EQ(m.Run(), 0) << c.rows << "x" << c.columns;
        EXPECT_EQ(m.count, 0) << c.rows << "x" << c.columns;
        EXPECT_EQ(m.sequence[0], kUntouched) << c.rows << "x" << c.columns;
    }
}

}  // namespace
