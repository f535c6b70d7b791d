// Test build only: the averaged rows' codeword match in its plain form.
#ifndef BZDECODE_TESTS_READER_REFERENCE_ROW_MATCH_H
#define BZDECODE_TESTS_READER_REFERENCE_ROW_MATCH_H

#include <cstdint>

#include "reader/row_match.h"

namespace bztest {

// What bz::engine::MatchCodeword is defined to give: the same arguments,
// the same result, *matchedStart and *likeliest.
int32_t ReferenceMatchCodeword(const bz::engine::RowSamples& row, double start, int32_t table,
                               double* matchedStart = nullptr, int32_t* likeliest = nullptr);

}  // namespace bztest

#endif
