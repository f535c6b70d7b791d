// Test build only: the sampling stages in their plain form, written as the
// stages are defined (full copies, every threshold pass, 64-bit sums pixel
// by pixel), to check the library's faster forms against. They expect the
// inputs a picture gives (sums far below 2^40), not the library's guards.
#ifndef BZDECODE_TESTS_SAMPLING_REFERENCE_SAMPLING_H
#define BZDECODE_TESTS_SAMPLING_REFERENCE_SAMPLING_H

#include <cstdint>
#include <vector>

#include "core/borders.h"
#include "core/grey_view.h"
#include "core/status.h"
#include "sampling/symbol_layout.h"

namespace bztest {

// Row profile: |I(x, y + 1) - I(x, y - 1)| summed over each line, first and
// last lines 0. Column profile: I(x - 1, y) - I(x + 1, y) summed down each
// column, first and last columns 0.
std::vector<int64_t> ReferenceRowProfile(bz::GreyView picture);
std::vector<int64_t> ReferenceColumnProfile(bz::GreyView picture);

// The peak search read sample by sample, every pass over the whole window
// into a list of centres: the rows (centres - 1) or columns (centres - 7)
// count from a profile and the window's borders, or -1.
int32_t ReferenceRowCount(const std::vector<int64_t>& profile, int32_t top, int32_t bottom);
int32_t ReferenceColumnCount(const std::vector<int64_t>& profile, int32_t left, int32_t right);

// The two projections, the library's peak searches, and the module width
// and row height from the borders; Failed as SegmentSymbol fails.
bz::Status ReferenceSegmentSymbol(bz::GreyView picture, bz::Borders borders,
                                  bz::SymbolLayout* layout);

// The edge image of picture, made from a full copy.
std::vector<uint8_t> ReferenceHorizontalEdges(bz::GreyView picture);

// The threshold lowered by one step per pass from the maximum, every pass
// run; alters the profile as the library's form does.
int32_t ReferencePatternFromEdgeProfile(int64_t* profile, int32_t length,
                                        const bz::SymbolLayout* layout);

// Edge image in place, then one window sum and pattern per codeword.
bz::Status ReferenceMeasurePatterns(bz::GreyImage picture, const int32_t* rowPositions,
                                    const int32_t* columnPositions,
                                    const bz::SymbolLayout* layout, int32_t* patternMatrix);

}  // namespace bztest

#endif
