// MicroPDF417's facts against symbols libzint draws: every version's
// shape, and on every row of every version the left, centre and right row
// address patterns, the stop bar and the cluster of each codeword where
// the facts put them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/micro_facts.h"
#include "sampling/codeword_table.h"
#include "support/micro_symbols.h"

namespace {

// The element widths of row[from, from + modules) as the digits of one
// number, and whether the stretch begins with a bar.
int32_t WidthsNumber(const std::vector<uint8_t>& row, int from, int modules) {
    int32_t number = 0;
    int run = 1;
    for (int i = from + 1; i <= from + modules; ++i) {
        if (i < from + modules && row[i] == row[i - 1]) {
            ++run;
            continue;
        }
        number = number * 10 + run;
        run = 1;
    }
    return number;
}

TEST(MicroFacts, EveryVersionAsLibzintDrawsIt) {
    int versions = 0;
    for (const bz::MicroVersion& v : bz::kMicroVersions) {
        SCOPED_TRACE(std::to_string(v.columns) + " columns, " + std::to_string(v.rows) + " rows");
        std::string payload;
        bztest::ZintSymbol symbol;
        ASSERT_TRUE(bztest::MicroSymbolOfVersion(v.columns, v.rows, &payload, &symbol));
        ASSERT_EQ(symbol.widthModules, bz::MicroRowModules(v.columns));
        ++versions;
        for (int r = 0; r < v.rows; ++r) {
            const std::vector<uint8_t>& row = symbol.modules[static_cast<size_t>(r)];
            ASSERT_EQ(row[0], 1) << "row " << r << " begins with a bar";
            EXPECT_EQ(WidthsNumber(row, 0, bz::kRapModules), bz::kSideRaps[bz::RapBelow(v.leftRap, r) - 1])
                << "left pattern, row " << r;
            const int right = bz::MicroRightStart(v.columns);
            EXPECT_EQ(WidthsNumber(row, right, bz::kRapModules), bz::kSideRaps[bz::RapBelow(v.rightRap, r) - 1])
                << "right pattern, row " << r;
            if (bz::HasCentreRap(v.columns)) {
                EXPECT_EQ(WidthsNumber(row, bz::MicroCentreStart(v.columns), bz::kRapModules),
                          bz::kCentreRaps[bz::RapBelow(v.centreRap, r) - 1])
                    << "centre pattern, row " << r;
            } else {
                EXPECT_EQ(v.centreRap, 0);
            }
            EXPECT_EQ(row[static_cast<size_t>(symbol.widthModules - 1)], 1) << "stop bar, row " << r;
            EXPECT_EQ(row[static_cast<size_t>(symbol.widthModules - 2)], 0) << "space before the stop bar";
            const int32_t table = bz::TableBelow(v.firstTable, r);
            for (int c = 0; c < v.columns; ++c) {
                const int32_t pattern = WidthsNumber(row, bz::MicroColumnStart(v.columns, c), 17);
                EXPECT_NE(bz::FindCodeword(table, pattern), bz::kUnreadableCodeword)
                    << "row " << r << " column " << c << " in cluster table " << table;
            }
        }
    }
    EXPECT_EQ(versions, bz::kMicroVersionCount);
}

}  // namespace
