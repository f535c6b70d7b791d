#ifndef BZDECODE_ECC_REED_SOLOMON_H
#define BZDECODE_ECC_REED_SOLOMON_H

#include <cstdint>

#include "core/status.h"

namespace bz {

// Corrects codewords (count elements, data then ecCount error-correction
// codewords) in place and copies the data part into corrected (3000
// entries). Ok when the corrected sequence passes the final check, Failed
// otherwise.
//
// Refused with Failed: ecCount other than 2, 4, ... 512; count below
// ecCount + 1 or above 928; work storage for 256 or 512 error-correction
// codewords that cannot be allocated. On success every element still
// holding the mark 929 holds 0, and corrected receives elements 0 ... L - 1
// with L the length descriptor, bounded to 1 ... count. On failure the
// sequence may hold partial corrections and corrected is untouched.
Status CorrectCodewords(uint32_t* codewords, int32_t count, int32_t ecCount,
                        uint32_t* corrected);

}  // namespace bz

#endif
