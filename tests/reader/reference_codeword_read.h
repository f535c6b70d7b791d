// Test build only: the grid reader's codeword reading in its plain form
// (each width rounded by lround, the bar starts sorted), to hold the
// library's faster form to the same answers.
#ifndef BZDECODE_TESTS_READER_REFERENCE_CODEWORD_READ_H
#define BZDECODE_TESTS_READER_REFERENCE_CODEWORD_READ_H

#include <cstdint>
#include <vector>

#include "reader/grid_scan.h"

namespace bztest {

// What bz::engine::PatternFromWidths is defined to give.
int32_t ReferencePatternFromWidths(const double widths[8]);

// What bz::engine::FindStartPattern, FindStopPattern and ReadCodewordNear
// are defined to give: the same arguments, the same answers and outputs.
bool ReferenceFindStartPattern(const std::vector<double>& edges, double predicted, double tolerance,
                               double* indicatorStart, double* scale);
bool ReferenceFindStopPattern(const std::vector<double>& edges, double predicted, double tolerance,
                              double* stopStart, double* scale);
bool ReferenceReadCodewordNear(const std::vector<double>& edges, double predicted, double tolerance,
                               double scale, int32_t wantTable, bz::engine::CodewordRead* read,
                               bool onModuleGrid);

}  // namespace bztest

#endif
