// Gaussian elimination over GF(929) for the two systems of the decoder.
#include <cstdint>

#include "ecc/gf929.h"
#include "ecc/linear_system.h"
#include "ecc/rs_workspace.h"

namespace bz {

int32_t SolveLinearSystem(int32_t systemSize, int32_t rowStride, int32_t* matrix,
                          int32_t* rightSide, int32_t* solution) {
    const int32_t m = systemSize;
    if (m < 0 || m > kLargestErrorCapacity) return 0;
    // Rows and columns are numbered from 1 as in the equations.
    auto at = [matrix, rowStride](int32_t row, int32_t column) -> int32_t& {
        return matrix[(row - 1) * rowStride + (column - 1)];
    };
    auto b = [rightSide](int32_t row) -> int32_t& { return rightSide[row - 1]; };
    // Quotients A(i, c) / A(i, i) of the pivot row: the same for every row
    // below it, so they are found once per pivot. The values are those a
    // division inside the row loop would give.
    int32_t quotient[kLargestErrorCapacity + 1];

    for (int32_t i = 1; i <= m; ++i) {
        // The largest entry of column i wins; on equal values the upper row.
        int32_t pivotRow = i;
        for (int32_t r = i + 1; r <= m; ++r)
            if (at(r, i) > at(pivotRow, i)) pivotRow = r;
        if (pivotRow != i) {
            for (int32_t c = i; c <= m; ++c) {
                const int32_t held = at(i, c);
                at(i, c) = at(pivotRow, c);
                at(pivotRow, c) = held;
            }
            const int32_t held = b(i);
            b(i) = b(pivotRow);
            b(pivotRow) = held;
        }
        const int32_t pivot = at(i, i);
        if (pivot == 0) return 0;

        const int32_t rightQuotient = GfDivide(b(i), pivot);
        for (int32_t c = i; c <= m; ++c) quotient[c] = GfDivide(at(i, c), pivot);

        for (int32_t j = i + 1; j <= m; ++j) {
            const int32_t f = at(j, i);
            // A zero factor subtracts nothing.
            if (f == 0) continue;
            b(j) = (b(j) - GfMultiply(rightQuotient, f) + kFieldSize) % kFieldSize;
            // Right to left, so that A(j, i), the source of f, changes last.
            int32_t* row = &at(j, 1);
            for (int32_t c = m; c >= i; --c)
                row[c - 1] = (row[c - 1] - GfMultiply(quotient[c], f) + kFieldSize) % kFieldSize;
        }
    }

    auto x = [solution](int32_t column) -> int32_t& { return solution[column - 1]; };
    for (int32_t r = m; r >= 1; --r) {
        int32_t s = 0;
        for (int32_t c = r + 1; c <= m; ++c) s = (s + GfMultiply(at(r, c), x(c))) % kFieldSize;
        x(r) = GfDivide(b(r) - s + kFieldSize, at(r, r));
    }
    return 1;
}

}  // namespace bz
