// The row match as it was before it was made faster (the misfit of every
// codeword at every shift in turn), kept so that a test can compare the two.
#ifndef BZDECODE_TESTS_READER_REFERENCE_ROW_MATCH_H
#define BZDECODE_TESTS_READER_REFERENCE_ROW_MATCH_H

#include <cstdint>

#include "reader/row_match.h"

namespace bztest {

// What bz::engine::MatchCodeword returns, worked out as it was before.
int32_t ReferenceMatchCodeword(const bz::engine::RowSamples& row, double start, int32_t table,
                               double* matchedStart = nullptr, int32_t* likeliest = nullptr);

}  // namespace bztest

#endif
