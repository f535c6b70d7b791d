#ifndef BZDECODE_SAMPLING_CODEWORD_TABLE_H
#define BZDECODE_SAMPLING_CODEWORD_TABLE_H

#include <cstdint>

#include "core/codeword.h"

namespace bz {

constexpr int32_t kClusterSize = 929;

// Three cluster tables of 929 pattern numbers (clusters 0, 3, 6), one after
// the other; entry t * 929 + k is the pattern of codeword k in table t.
extern const int32_t kCodewordPatternTable[3 * kClusterSize];

// Codeword value of patternNumber in cluster table clusterTable (0, 1, 2),
// or kUnreadableCodeword (929) when the table does not hold it. Gives what a linear scan of the
// table from entry 0 would give.
int32_t FindCodeword(int32_t clusterTable, int32_t patternNumber);

}  // namespace bz

#endif
