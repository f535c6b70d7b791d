// The fixed capacities a decode works within, each defined once (what a
// symbol may hold is in core/symbol_facts.h).
#ifndef BZDECODE_CORE_LIMITS_H
#define BZDECODE_CORE_LIMITS_H

#include <cstdint>

namespace bz {

// Each working array a decode lends its stages (the pattern matrix, the
// codeword sequence and its corrected copy) holds this many entries.
constexpr int32_t kWorkArrayCapacity = 3000;
// Column and row positions of a located grid.
constexpr int32_t kPositionCapacity = 200;

// The record's result buffer: at most 2999 decoded bytes and a zero byte.
constexpr int32_t kDataCapacity = 3000;
constexpr int32_t kMaxDataBytes = kDataCapacity - 1;

}  // namespace bz

#endif
