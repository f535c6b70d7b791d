// What every PDF417 symbol is, declared once for the five functions'
// stages and the engine alike: the guard patterns, the size limits, and
// the error-correction level's check codewords.
#ifndef BZDECODE_CORE_SYMBOL_FACTS_H
#define BZDECODE_CORE_SYMBOL_FACTS_H

#include <cstdint>

namespace bz {

// A codeword is 17 modules wide: four bars and four spaces.
constexpr int32_t kCodewordModules = 17;
constexpr int32_t kCodewordElements = 8;

// The guard patterns of every row, as pattern numbers (the element widths
// in modules as the digits of one integer) and as element widths, bar
// first, read from the start pattern's side. The stop pattern ends with
// its one-module termination bar.
constexpr int32_t kStartPattern = 81111113;
constexpr int32_t kStopPattern = 711311121;
constexpr int32_t kStartElements = 8;
constexpr int32_t kStopElements = 9;
constexpr int32_t kStartModules = 17;
constexpr int32_t kStopModules = 18;
constexpr int32_t kStartWidths[kStartElements] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int32_t kStopWidths[kStopElements] = {7, 1, 1, 3, 1, 1, 1, 2, 1};

// No legal symbol exceeds these.
constexpr int32_t kMinSymbolRows = 3;
constexpr int32_t kMaxSymbolRows = 90;
constexpr int32_t kMaxDataColumns = 30;
constexpr int32_t kMaxSymbolColumns = kMaxDataColumns + 4;  // start, both indicators, stop
constexpr int32_t kMaxSequenceLength = 928;                  // codewords in the data columns
constexpr int32_t kMaxEcLevel = 8;

// A row's width in modules: the start pattern, the row indicators and the
// data columns of 17 modules each, and the stop pattern's 18.
constexpr int32_t SymbolWidthModules(int32_t dataColumns) {
    return kCodewordModules * (dataColumns + 4) + 1;
}

// Level l (0 ... kMaxEcLevel) has 2^(l + 1) check codewords, 2 ... 512.
constexpr int32_t CheckCountOfLevel(int32_t level) { return int32_t{2} << level; }
// The level of a check count 2 ... 512; -1 for a count no level has.
constexpr int32_t LevelOfCheckCount(int32_t checkCount) {
    for (int32_t level = 0; level <= kMaxEcLevel; ++level)
        if (CheckCountOfLevel(level) == checkCount) return level;
    return -1;
}

}  // namespace bz

#endif
