#ifndef BZDECODE_SAMPLING_PEAK_SEARCH_H
#define BZDECODE_SAMPLING_PEAK_SEARCH_H

#include <cstdint>

#include "sampling/profile_samples.h"
#include "sampling/symbol_layout.h"

namespace bz {

// Peak searches over a profile; they write layout->rows / layout->columns
// (-1 when no count was established). Profile sums are 64-bit: a line of a
// wide picture can sum to more than 32 bits hold.
void EstimateRowCount(const int64_t* rowProfile, int32_t height, int32_t top, int32_t bottom,
                      SymbolLayout* layout);
void EstimateColumnCount(const int64_t* columnProfile, int32_t width, int32_t left,
                         int32_t right, SymbolLayout* layout);

// The same counts from profiles read through ProfileSamples (the row
// profile as long as the picture is high, the column profile as wide): the
// count, or -1. T is int32_t or int64_t.
template <typename T>
int32_t CountRows(ProfileSamples<T>& rowProfile, int32_t top, int32_t bottom);
template <typename T>
int32_t CountColumns(ProfileSamples<T>& columnProfile, int32_t left, int32_t right);

// Whether n peak centres are spaced as symbol rows / codeword columns are.
bool IsRowSpacingRegular(const int32_t* centres, int32_t n);
bool IsColumnSpacingRegular(const int32_t* centres, int32_t n);

}  // namespace bz

#endif
