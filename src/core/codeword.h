// What every stage that handles codewords shares.
#ifndef BZDECODE_CORE_CODEWORD_H
#define BZDECODE_CORE_CODEWORD_H

#include <cstdint>

namespace bz {

// Codeword values are 0 ... 928. A pattern that is in no codeword table
// travels through the sequence as this mark, one past the largest value;
// error correction counts it as 0 and, when it succeeds, leaves 0 there.
constexpr int32_t kUnreadableCodeword = 929;

}  // namespace bz

#endif
