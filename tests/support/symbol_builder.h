// Test support: codeword sequences and pattern matrices built from first
// principles (the standard's generator polynomial and row-indicator rule),
// for cases that no encoder would produce.
#ifndef BZDECODE_TESTS_SUPPORT_SYMBOL_BUILDER_H
#define BZDECODE_TESTS_SUPPORT_SYMBOL_BUILDER_H

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace bztest {

// The pieces one after another, for sequences written in parts (a byte
// group written once and used twice).
std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> pieces);

// data followed by ecCount error-correction codewords: the remainder of
// data(x) * x^ecCount divided by prod_{j=1..ecCount} (x - 3^j), negated.
std::vector<uint32_t> AppendErrorCorrection(const std::vector<uint32_t>& data, int ecCount);

// A pattern matrix of rows x (dataColumns + 4): start, left indicator,
// the codewords (row by row), right indicator, stop; the indicators carry
// rows, dataColumns and level as the symbology defines them. codewords
// must hold rows x dataColumns values (929 gives pattern 0, unreadable).
std::vector<int32_t> BuildPatternMatrix(int rows, int dataColumns, int level,
                                        const std::vector<uint32_t>& codewords);

// A pattern of 8 elements over 17 modules that no cluster's table holds.
int32_t UnlistedPattern();

// The bar (1) and space (0) modules of a pattern matrix of rows x columns,
// row by row: each pattern number's digits are its element widths, bar
// first, so a row is 17 x columns + 1 modules. Pattern 0 is drawn as
// UnlistedPattern(), an unreadable codeword.
std::vector<std::vector<uint8_t>> PatternModules(int rows, int columns,
                                                 const std::vector<int32_t>& matrix);

}  // namespace bztest

#endif
