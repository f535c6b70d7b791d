// What every MicroPDF417 symbol is: its 34 versions (data columns, rows,
// check codewords), the row address patterns that stand where PDF417 has
// start and stop patterns and row indicators, where each part of a row
// lies, and which cluster and which patterns a row of a version carries.
// The codewords themselves, their clusters and the Reed-Solomon code over
// GF(929) are PDF417's; a version has a fixed check count (no level) and
// its data has no length descriptor (the data codewords fill the symbol,
// padded with 900).
#ifndef BZDECODE_CORE_MICRO_FACTS_H
#define BZDECODE_CORE_MICRO_FACTS_H

#include <cstdint>

namespace bz {

// One version: its shape, its check codewords, and the row address
// patterns (1 ... 52) and cluster table (0, 1, 2 for clusters 0, 3, 6) of
// its first row. Each row down takes the next pattern of each sequence
// (52 is followed by 1) and the next cluster (6 by 0). centreRap is 0 for
// one and two columns, which have no centre pattern.
struct MicroVersion {
    int8_t columns;
    int8_t rows;
    int8_t checks;
    int8_t leftRap;
    int8_t centreRap;
    int8_t rightRap;
    int8_t firstTable;
};

constexpr int32_t kMicroVersionCount = 34;
constexpr int32_t kMicroMaxColumns = 4;
constexpr int32_t kMicroMinRows = 4;
constexpr int32_t kMicroMaxRows = 44;

inline constexpr MicroVersion kMicroVersions[kMicroVersionCount] = {
    // one data column
    {1, 11, 7, 1, 0, 9, 0}, {1, 14, 7, 8, 0, 8, 1}, {1, 17, 7, 36, 0, 36, 2},
    {1, 20, 8, 19, 0, 19, 0}, {1, 24, 8, 9, 0, 17, 2}, {1, 28, 8, 25, 0, 33, 0},
    // two
    {2, 8, 8, 1, 0, 1, 0}, {2, 11, 9, 1, 0, 9, 0}, {2, 14, 9, 8, 0, 8, 1},
    {2, 17, 10, 36, 0, 36, 2}, {2, 20, 11, 19, 0, 19, 0}, {2, 23, 13, 9, 0, 17, 2},
    {2, 26, 15, 27, 0, 35, 2},
    // three
    {3, 6, 12, 1, 1, 1, 0}, {3, 8, 14, 7, 7, 7, 0}, {3, 10, 16, 15, 15, 15, 2},
    {3, 12, 18, 25, 25, 25, 0}, {3, 15, 21, 37, 37, 37, 0}, {3, 20, 26, 1, 17, 33, 0},
    {3, 26, 32, 1, 9, 17, 0}, {3, 32, 38, 21, 29, 37, 2}, {3, 38, 44, 15, 31, 47, 2},
    {3, 44, 50, 1, 25, 49, 0},
    // four
    {4, 4, 8, 47, 19, 43, 1}, {4, 6, 12, 1, 1, 1, 0}, {4, 8, 14, 7, 7, 7, 0},
    {4, 10, 16, 15, 15, 15, 2}, {4, 12, 18, 25, 25, 25, 0}, {4, 15, 21, 37, 37, 37, 0},
    {4, 20, 26, 1, 17, 33, 0}, {4, 26, 32, 1, 9, 17, 0}, {4, 32, 38, 21, 29, 37, 2},
    {4, 38, 44, 15, 31, 47, 2}, {4, 44, 50, 1, 25, 49, 0},
};

// A row address pattern: 10 modules, bar, space, bar, space, bar, space.
constexpr int32_t kRapCount = 52;
constexpr int32_t kRapModules = 10;
constexpr int32_t kRapElements = 6;
// The one-module bar that ends every row, after the right pattern.
constexpr int32_t kMicroStopModules = 1;

// The left and right patterns (one set) and the centre patterns (another;
// no pattern is in both), 1 ... 52 in order, as their element widths in
// modules written as the digits of one number.
inline constexpr int32_t kSideRaps[kRapCount] = {
    221311, 311311, 312211, 222211, 213211, 214111, 223111, 313111, 322111, 412111, 421111,
    331111, 241111, 232111, 231211, 321211, 411211, 411121, 411112, 321112, 312112, 311212,
    311221, 311131, 311122, 311113, 221113, 221122, 221131, 221221, 222121, 312121, 321121,
    231121, 231112, 222112, 213112, 212212, 212221, 212131, 212122, 212113, 211213, 211123,
    211132, 211141, 211231, 211222, 211312, 211321, 211411, 212311,
};
inline constexpr int32_t kCentreRaps[kRapCount] = {
    112231, 121231, 122131, 131131, 131221, 132121, 141121, 141211, 142111, 133111, 132211,
    131311, 122311, 123211, 124111, 115111, 114211, 114121, 123121, 123112, 122212, 122221,
    121321, 121411, 112411, 113311, 113221, 113212, 113122, 122122, 131122, 131113, 122113,
    113113, 112213, 112222, 112312, 112321, 111421, 111331, 111322, 111232, 111223, 111133,
    111124, 111214, 112114, 121114, 121123, 121132, 112132, 112141,
};

// The pattern `rows` rows below the pattern `first` of a sequence (1 ... 52).
constexpr int32_t RapBelow(int32_t first, int32_t rows) { return (first - 1 + rows) % kRapCount + 1; }
// The cluster table `rows` rows below the table `first`.
constexpr int32_t TableBelow(int32_t first, int32_t rows) { return (first + rows) % 3; }

// Whether a row of `columns` data columns has a centre pattern.
constexpr bool HasCentreRap(int32_t columns) { return columns >= 3; }

// A row in modules: the left pattern, one data column (two with four
// columns), the centre pattern where there is one, the other data
// columns, the right pattern and the stop bar.
constexpr int32_t MicroRowModules(int32_t columns) {
    return kRapModules * (HasCentreRap(columns) ? 3 : 2) + 17 * columns + kMicroStopModules;
}
// The data columns left of the centre pattern.
constexpr int32_t ColumnsBeforeCentre(int32_t columns) { return columns == 4 ? 2 : 1; }
// Where data column `column` (0 ... columns - 1) begins, in modules from
// the row's left edge.
constexpr int32_t MicroColumnStart(int32_t columns, int32_t column) {
    return kRapModules + 17 * column +
           (HasCentreRap(columns) && column >= ColumnsBeforeCentre(columns) ? kRapModules : 0);
}
// Where the centre pattern begins (columns 3 and 4).
constexpr int32_t MicroCentreStart(int32_t columns) { return kRapModules + 17 * ColumnsBeforeCentre(columns); }
// Where the right pattern begins.
constexpr int32_t MicroRightStart(int32_t columns) { return MicroRowModules(columns) - kMicroStopModules - kRapModules; }

static_assert(MicroRowModules(1) == 38 && MicroRowModules(2) == 55 && MicroRowModules(3) == 82 &&
                  MicroRowModules(4) == 99,
              "the four widths of a MicroPDF417 row");

}  // namespace bz

#endif
