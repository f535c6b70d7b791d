// Linear systems over GF(929), as the error locator and values need them.
#ifndef BZDECODE_ECC_LINEAR_SYSTEM_H
#define BZDECODE_ECC_LINEAR_SYSTEM_H

#include <cstdint>

namespace bz {

// Solves matrix x solution = rightSide over GF(929) by Gaussian elimination
// with row pivoting. matrix is systemSize x systemSize, row-major with
// rowStride entries per row; matrix and rightSide are destroyed. 1 with the
// solution written, 0 when the matrix is singular (solution untouched) or
// systemSize is outside 0 ... 255.
int32_t SolveLinearSystem(int32_t systemSize, int32_t rowStride, int32_t* matrix,
                          int32_t* rightSide, int32_t* solution);

}  // namespace bz

#endif
