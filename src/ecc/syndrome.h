// Syndromes of a codeword sequence over GF(929).
#ifndef BZDECODE_ECC_SYNDROME_H
#define BZDECODE_ECC_SYNDROME_H

#include <cstdint>

namespace bz {

// S_j of the sequence; 929 counts as 0. Elements are expected to be 0 ... 929;
// any other value counts as its remainder modulo 929. Any j, negative too.
int32_t Syndrome(const uint32_t* codewords, int32_t count, int32_t j);

// out[i] = S_(first+i), i = 0 ... number - 1, as Syndrome gives them, in
// one pass over the sequence.
void Syndromes(const uint32_t* codewords, int32_t count, int32_t first, int32_t number,
               int32_t* out);

}  // namespace bz

#endif
