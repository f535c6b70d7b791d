// The fixed capacities a decode works within, each defined once.
#ifndef BZDECODE_CORE_LIMITS_H
#define BZDECODE_CORE_LIMITS_H

#include <cstdint>

namespace bz {

// Each working array a decode lends its stages (the pattern matrix, the
// codeword sequence and its corrected copy) holds this many entries.
constexpr int32_t kWorkArrayCapacity = 3000;
// Column and row positions of a located grid.
constexpr int32_t kPositionCapacity = 200;

// No legal PDF417 symbol exceeds these; larger layouts are refused.
constexpr int32_t kMaxSymbolRows = 90;
constexpr int32_t kMaxSymbolColumns = 34;    // 30 data columns + 4
constexpr int32_t kMaxSequenceLength = 928;  // codewords in the data columns

// The record's result buffer: at most 2999 decoded bytes and a zero byte.
constexpr int32_t kDataCapacity = 3000;
constexpr int32_t kMaxDataBytes = kDataCapacity - 1;

}  // namespace bz

#endif
