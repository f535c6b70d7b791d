// Linear systems over GF(929), as the error locator and values need them.
#ifndef BZDECODE_ECC_LINEAR_SYSTEM_H
#define BZDECODE_ECC_LINEAR_SYSTEM_H

#include <cstdint>

namespace bz {

// Solves matrix x solution = rightSide over GF(929) by Gaussian elimination
// with row pivoting (the largest entry of the column, the upper row on
// equal values). matrix is systemSize x systemSize, row-major with
// rowStride entries per row, entries 0 ... 928; rightSide entries are
// 0 ... 1858 (unreduced values count as their remainder). matrix and
// rightSide are destroyed; entries outside the leading block are not
// touched. 1 with the solution written (each entry 0 ... 928), 0 when the
// matrix is singular (solution untouched) or systemSize is outside 0 ... 255.
int32_t SolveLinearSystem(int32_t systemSize, int32_t rowStride, int32_t* matrix,
                          int32_t* rightSide, int32_t* solution);

// The same, and when the matrix is singular, *firstDependentColumn = k
// (1 ... systemSize) such that columns 1 ... k - 1 are linearly independent
// and column k is a combination of them; 0 on success or for a size outside
// 0 ... 255.
int32_t SolveOrFindDependentColumn(int32_t systemSize, int32_t rowStride, int32_t* matrix,
                                   int32_t* rightSide, int32_t* solution,
                                   int32_t* firstDependentColumn);

}  // namespace bz

#endif
