// The error-correction level voted by the row indicators, on hand-built
// pattern matrices and on symbols from an independent encoder.
#include "core/symbol_facts.h"
#include "sampling/error_correction_level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sampling/codeword_table.h"
#include "sampling/patterns_to_codewords.h"
#include "sampling/symbol_layout.h"
#include "support/zint_render.h"

namespace {

using bz::SymbolLayout;

constexpr int32_t kUntouchedEcCount = -77;
constexpr int32_t kInvalidPattern = 12345678;  // in no table

int32_t Pattern(int table, int codeword) {
    return bz::kCodewordPatternTable[table * 929 + codeword];
}

// A pattern matrix whose row indicators are laid out as an encoder lays
// them: with x = 30 * (r / 3), a row of cluster table 0 carries
// x + (rows - 1) / 3 on the left and x + dataColumns - 1 on the right,
// table 1 carries x + 3 * level + (rows - 1) % 3 on the left and
// x + (rows - 1) / 3 on the right, table 2 x + dataColumns - 1 on the left
// and x + 3 * level + (rows - 1) % 3 on the right. Data cells hold valid
// patterns of the row's table.
struct IndicatorMatrix {
    SymbolLayout layout{};
    std::vector<int32_t> cells = std::vector<int32_t>(bz::kWorkArrayCapacity, 0);

    IndicatorMatrix(int32_t rows, int32_t dataColumns, int32_t level) {
        layout.rows = rows;
        layout.columns = dataColumns + 4;
        layout.ecCount = kUntouchedEcCount;
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t t = r % 3;
            const int32_t x = 30 * (r / 3);
            const int32_t rowsPart = x + (rows - 1) / 3;
            const int32_t levelPart = x + 3 * level + (rows - 1) % 3;
            const int32_t columnsPart = x + dataColumns - 1;
            const int32_t left[3] = {rowsPart, levelPart, columnsPart};
            const int32_t right[3] = {columnsPart, rowsPart, levelPart};
            At(r, 0) = bz::kStartPattern;
            SetIndicator(r, 1, left[t]);
            for (int32_t j = 2; j < layout.columns - 2; ++j) At(r, j) = Pattern(t, (r + j) % 929);
            SetIndicator(r, layout.columns - 2, right[t]);
            At(r, layout.columns - 1) = bz::kStopPattern;
        }
    }
    int32_t& At(int32_t r, int32_t j) { return cells[r * layout.columns + j]; }
    // Writes value as a pattern of row r's own table (an unreadable pattern
    // when the value is past 928).
    void SetIndicator(int32_t r, int32_t j, int32_t value) {
        At(r, j) = value >= 0 && value <= 928 ? Pattern(r % 3, value) : kInvalidPattern;
    }
    // The indicator that carries the level in row r (rows 1, 4, ... left,
    // rows 2, 5, ... right), set so that it reads as the given level.
    void SetLevelIndicator(int32_t r, int32_t level) {
        const int32_t value = 30 * (r / 3) + 3 * level + (layout.rows - 1) % 3;
        SetIndicator(r, r % 3 == 1 ? 1 : layout.columns - 2, value);
    }
    bz::Status Run() { return bz::ReadErrorCorrectionLevel(&layout, cells.data()); }
};

TEST(ReadErrorCorrectionLevelTest, ThreeRowsLevelTwo) {
    IndicatorMatrix m(3, 2, 2);
    // (rows - 1) % 3 = 2: both level-carrying indicators hold codeword 8.
    EXPECT_EQ(m.At(1, 1), Pattern(1, 8));
    EXPECT_EQ(m.At(2, m.layout.columns - 2), Pattern(2, 8));
    EXPECT_EQ(m.Run(), bz::Status::Ok);
    EXPECT_EQ(m.layout.ecCount, 8);
}

TEST(ReadErrorCorrectionLevelTest, TenRowsLevelFive) {
    IndicatorMatrix m(10, 3, 5);
    EXPECT_EQ(m.At(7, 1), Pattern(1, 75));  // 30 * 2 + 15
    EXPECT_EQ(m.Run(), bz::Status::Ok);
    EXPECT_EQ(m.layout.ecCount, 64);
}

TEST(ReadErrorCorrectionLevelTest, MajorityOutvotesMisreadIndicators) {
    // Six indicators in ten rows: 4 for level 5 and 2 for level 3 gives 5;
    // 3 against 3 gives the lower level, 3.
    IndicatorMatrix m(10, 3, 5);
    m.SetLevelIndicator(1, 3);
    m.SetLevelIndicator(8, 3);
    EXPECT_EQ(m.Run(), bz::Status::Ok);
    EXPECT_EQ(m.layout.ecCount, 64);
    m.SetLevelIndicator(5, 3);
    EXPECT_EQ(m.Run(), bz::Status::Ok);
    EXPECT_EQ(m.layout.ecCount, 16);
}

TEST(ReadErrorCorrectionLevelTest, EveryLevelGivesItsCount) {
    for (int32_t level = 0; level <= 8; ++level) {
        IndicatorMatrix m(12, 4, level);
        EXPECT_EQ(m.Run(), bz::Status::Ok) << level;
        EXPECT_EQ(m.layout.ecCount, 2 << level) << level;
    }
}

TEST(ReadErrorCorrectionLevelTest, OneRowReadsNothing) {
    IndicatorMatrix m(1, 3, 4);
    // Row 0 carries no level; even a level-looking pattern there is unread.
    m.At(0, 1) = Pattern(1, 12);
    m.At(0, m.layout.columns - 2) = Pattern(2, 12);
    EXPECT_EQ(m.Run(), bz::Status::Failed);
    EXPECT_EQ(m.layout.ecCount, kUntouchedEcCount);
}

TEST(ReadErrorCorrectionLevelTest, TwoRowsReadOnlyRowOnesLeftIndicator) {
    IndicatorMatrix m(2, 3, 4);
    // Level-looking patterns where no level is carried.
    m.At(1, m.layout.columns - 2) = Pattern(2, 3 * 7 + 1);
    m.At(0, 1) = Pattern(1, 3 * 7 + 1);
    EXPECT_EQ(m.Run(), bz::Status::Ok);
    EXPECT_EQ(m.layout.ecCount, 32);
    // Spoiling row 1's left indicator leaves nothing to vote.
    m.At(1, 1) = kInvalidPattern;
    m.layout.ecCount = kUntouchedEcCount;
    EXPECT_EQ(m.Run(), bz::Status::Failed);
    EXPECT_EQ(m.layout.ecCount, kUntouchedEcCount);
}

TEST(ReadErrorCorrectionLevelTest, TiesGoToTheLowerLevelInEitherOrder) {
    // Six rows: left indicators of rows 1 and 4, right ones of rows 2 and 5.
    struct Case {
        int32_t leftLevel, rightLevel;
    };
    const Case cases[] = {{1, 3}, {3, 1}};
    for (const Case& c : cases) {
        IndicatorMatrix m(6, 2, 0);
        m.SetLevelIndicator(1, c.leftLevel);
        m.SetLevelIndicator(4, c.leftLevel);
        m.SetLevelIndicator(2, c.rightLevel);
        m.SetLevelIndicator(5, c.rightLevel);
        EXPECT_EQ(m.Run(), bz::Status::Ok);
        EXPECT_EQ(m.layout.ecCount, 4) << c.leftLevel << " vs " << c.rightLevel;
    }
}

TEST(ReadErrorCorrectionLevelTest, NegativeEstimatesTruncateTowardZero) {
    // Five rows, (rows - 1) % 3 = 1; only row 4's left indicator is read
    // (base value 30 + 1), the others are unreadable.
    struct Case {
        int32_t below;     // how far the indicator is below its base
        bz::Status result;  // Ok: voted level 0; Failed: no vote
    };
    const Case cases[] = {{1, bz::Status::Ok}, {2, bz::Status::Ok}, {3, bz::Status::Failed},
                          {4, bz::Status::Failed}};
    for (const Case& c : cases) {
        IndicatorMatrix m(5, 2, 0);
        m.At(1, 1) = kInvalidPattern;
        m.At(2, m.layout.columns - 2) = kInvalidPattern;
        m.SetIndicator(4, 1, 31 - c.below);
        EXPECT_EQ(m.Run(), c.result) << c.below;
        EXPECT_EQ(m.layout.ecCount, c.result == bz::Status::Ok ? 2 : kUntouchedEcCount) << c.below;
    }
}

TEST(ReadErrorCorrectionLevelTest, UnreadableIndicatorsCastNoVotes) {
    IndicatorMatrix m(30, 2, 3);
    for (int32_t r = 0; r < 30; ++r) {
        m.At(r, 1) = kInvalidPattern;
        m.At(r, m.layout.columns - 2) = r % 2 == 0 ? bz::kStartPattern : bz::kStopPattern;
    }
    EXPECT_EQ(m.Run(), bz::Status::Failed);
    EXPECT_EQ(m.layout.ecCount, kUntouchedEcCount);
}

TEST(ReadErrorCorrectionLevelTest, IndicatorsThatCarryNoLevelAreIgnored) {
    // Level 5 in the six carrying indicators; every other cell of the ten
    // rows reads as level 8 in the table the reader would search for its
    // column, so any stray read would outvote the true level.
    IndicatorMatrix m(10, 3, 5);
    const int32_t columns = m.layout.columns;
    const int32_t a = (10 - 1) % 3;
    for (int32_t r = 0; r < 10; ++r) {
        const int32_t decoy = 30 * (r / 3) + 3 * 8 + a;
        for (int32_t j = 0; j < columns; ++j) {
            const bool carriesLevel = (r % 3 == 1 && j == 1) || (r % 3 == 2 && j == columns - 2);
            if (carriesLevel) continue;
            m.At(r, j) = Pattern(j == columns - 2 ? 2 : 1, decoy);
        }
    }
    EXPECT_EQ(m.Run(), bz::Status::Ok);
    EXPECT_EQ(m.layout.ecCount, 64);
}

TEST(ReadErrorCorrectionLevelTest, LayoutsBeyondTheMatrixYieldNoLevel) {
    struct Case {
        int32_t rows, columns;
    };
    const Case cases[] = {{101, 30}, {1501, 2}, {3001, 1}, {-3, 10}, {10, -3},
                          {10, 1},   {10, 0},   {INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        IndicatorMatrix m(3, 2, 2);  // rows 0 to 2 read as level 2
        m.layout.rows = c.rows;
        m.layout.columns = c.columns;
        EXPECT_EQ(m.Run(), bz::Status::Failed) << c.rows << "x" << c.columns;
        EXPECT_EQ(m.layout.ecCount, kUntouchedEcCount);
    }
}

TEST(ReadErrorCorrectionLevelTest, TallNarrowLayoutStaysWithinItsLists) {
    // 1500 rows of 2 columns fill the matrix and have 1000 indicator rows,
    // more than the estimate list holds. Column 1 is the left indicator,
    // column 0 the right one; the first 31 readable left ones say level 6.
    SymbolLayout layout{1500, 2, kUntouchedEcCount, 1.0f, 1.0f};
    std::vector<int32_t> cells(bz::kWorkArrayCapacity, kInvalidPattern);
    for (int32_t r = 1; r < 1500; r += 3) {
        const int32_t value = 30 * (r / 3) + 3 * 6 + (1500 - 1) % 3;
        if (value <= 928) cells[r * 2 + 1] = Pattern(1, value);
    }
    EXPECT_EQ(bz::ReadErrorCorrectionLevel(&layout, cells.data()), bz::Status::Ok);
    EXPECT_EQ(layout.ecCount, 128);
}

// Symbols from libzint: the level asked for comes back, and the data
// columns all look up.
struct ZintCase {
    const char* payload;
    int ecLevel;
    int dataColumns;
};

class ErrorCorrectionLevelOnZintSymbols : public ::testing::TestWithParam<ZintCase> {};

TEST_P(ErrorCorrectionLevelOnZintSymbols, LevelAndSequenceMatchTheEncoder) {
    const ZintCase& c = GetParam();
    bztest::SymbolRequest request;
    request.payload = c.payload;
    request.ecLevel = c.ecLevel;
    request.dataColumns = c.dataColumns;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    ASSERT_EQ(symbol.dataColumns, c.dataColumns);
    const std::vector<int32_t> matrix = bztest::PatternMatrix(symbol);
    ASSERT_LE(matrix.size(), static_cast<size_t>(bz::kWorkArrayCapacity));
    std::vector<int32_t> cells(bz::kWorkArrayCapacity, 0);
    std::copy(matrix.begin(), matrix.end(), cells.begin());

    SymbolLayout layout{symbol.rows, symbol.dataColumns + 4, kUntouchedEcCount, 1.0f, 1.0f};
    ASSERT_EQ(bz::ReadErrorCorrectionLevel(&layout, cells.data()), bz::Status::Ok);
    const int32_t ecCount = 2 << c.ecLevel;
    EXPECT_EQ(layout.ecCount, ecCount);

    std::vector<uint32_t> sequence(bz::kWorkArrayCapacity, 0);
    int32_t count = -1;
    EXPECT_EQ(bz::PatternsToCodewords(&layout, cells.data(), sequence.data(), &count), 0);
    EXPECT_EQ(count, symbol.rows * symbol.dataColumns);
    for (int32_t i = 0; i < count; ++i) ASSERT_LT(sequence[i], 929u) << i;
    // The length descriptor counts itself and the data codewords, padding
    // included, but no error-correction codeword.
    EXPECT_GE(sequence[0], 1u);
    EXPECT_EQ(static_cast<int32_t>(sequence[0]), count - ecCount);
}

const ZintCase kZintCases[] = {
    {"A", 0, 1},
    {"Hello, world", 1, 2},
    {"0123456789012345678901234567890123456789", 2, 3},
    {"PDF417 rows of codewords", 3, 5},
    {"\x01\x02\x03\xff\xfe binary bytes", 4, 8},
    {"Error correction level five", 5, 12},
    {"level six, sixteen columns of data", 6, 16},
    {"level seven: 256 codewords of correction", 7, 20},
    {"level eight, the most correction there is", 8, 30},
    {"x", 5, 1},
    {"wide and short", 0, 30},
};

INSTANTIATE_TEST_SUITE_P(ZintPayloads, ErrorCorrectionLevelOnZintSymbols,
                         ::testing::ValuesIn(kZintCases),
                         [](const ::testing::TestParamInfo<ZintCase>& info) {
                             return "level" + std::to_string(info.param.ecLevel) + "_columns" +
                                    std::to_string(info.param.dataColumns) + "_" +
                                    std::to_string(info.index);
                         });

}  // namespace
