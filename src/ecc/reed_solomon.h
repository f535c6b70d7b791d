#ifndef BZDECODE_ECC_REED_SOLOMON_H
#define BZDECODE_ECC_REED_SOLOMON_H

#include <cstdint>

namespace bz {

// Corrects codewords (count elements, data then ecCount error-correction
// codewords) in place and copies the data part into corrected (3000
// entries). 1 when the corrected sequence passes the final check, -1
// otherwise.
int32_t CorrectCodewords(uint32_t* codewords, int32_t count, int32_t ecCount,
                         uint32_t* corrected);

// S_j of the sequence; 929 counts as 0.
int32_t Syndrome(const uint32_t* codewords, int32_t count, int32_t j);

}  // namespace bz

#endif
