// Gaussian elimination over GF(929) for the two systems of the decoder.
//
// The entries below the pivot rows are reduced lazily: a step adds
// quotient x (929 - f) to each of them and leaves the sum unreduced, so the
// inner loop is one multiplication and one addition that the compiler can
// vectorise. An entry is reduced when its column becomes the pivot column
// or its row the pivot row, the only places where its value as an element
// is read. Every value read is therefore the element the elimination with a
// reduction after every operation would hold.
#include <cstdint>

#include "ecc/gf929.h"
#include "ecc/linear_system.h"
#include "ecc/rs_workspace.h"

namespace bz {
namespace {

// An entry starts at most 928 and gains at most 928 x 928 per step, with
// at most 254 steps before it is reduced: below 2^28, far inside int32.
static_assert(928 + (kLargestErrorCapacity - 1) * 928 * 928 < INT32_MAX,
              "an unreduced entry must fit in int32");

// Row-major view of the leading block, rows and columns numbered from 0.
struct Block {
    int32_t* entries;
    int32_t rowStride;
    int32_t* Row(int32_t row) const { return entries + static_cast<std::ptrdiff_t>(row) * rowStride; }
};

void SwapRows(const Block& a, int32_t* rightSide, int32_t first, int32_t second, int32_t fromColumn,
              int32_t size) {
    int32_t* one = a.Row(first);
    int32_t* other = a.Row(second);
    for (int32_t c = fromColumn; c < size; ++c) {
        const int32_t held = one[c];
        one[c] = other[c];
        other[c] = held;
    }
    const int32_t held = rightSide[first];
    rightSide[first] = rightSide[second];
    rightSide[second] = held;
}

// Reduces column i from row i down and gives the row of its largest entry,
// the upper one on equal values.
int32_t ReduceColumnAndChoosePivot(const Block& a, int32_t i, int32_t size) {
    int32_t pivotRow = i;
    int32_t largest = -1;
    for (int32_t r = i; r < size; ++r) {
        int32_t& entry = a.Row(r)[i];
        entry %= kFieldSize;
        if (entry > largest) {
            largest = entry;
            pivotRow = r;
        }
    }
    return pivotRow;
}

// Subtracts multiples of pivot row i from every row below it, so that
// column i vanishes there (those entries are not written: nothing reads them
// again). The rows' entries in column i are reduced.
void EliminateBelow(const Block& a, int32_t* rightSide, int32_t i, int32_t size) {
    const int32_t inverse = GfTables().gfInverse[a.Row(i)[i]];
    // Quotients A(i, c) / A(i, i), the same for every row below; a local
    // array so that the compiler sees that no row overlaps it. Elements fit
    // 16 bits, and a product of two 16-bit values widened to 32 is what
    // the processor's 16-bit vector multiplications give, eight at a time.
    int16_t quotient[kLargestErrorCapacity];
    int32_t* pivotRow = a.Row(i);
    for (int32_t c = i + 1; c < size; ++c) {
        pivotRow[c] %= kFieldSize;
        quotient[c] = static_cast<int16_t>(pivotRow[c] * inverse % kFieldSize);
    }
    const int32_t rightQuotient = rightSide[i] * inverse % kFieldSize;

    for (int32_t j = i + 1; j < size; ++j) {
        int32_t* row = a.Row(j);
        const int32_t f = row[i];
        // A zero factor subtracts nothing.
        if (f == 0) continue;
        // Subtracting q x f is adding q x (929 - f).
        const int16_t negated = static_cast<int16_t>(kFieldSize - f);
        rightSide[j] = (rightSide[j] + rightQuotient * negated) % kFieldSize;
        for (int32_t c = i + 1; c < size; ++c)
            row[c] += static_cast<int32_t>(quotient[c]) * static_cast<int32_t>(negated);
    }
}

void BackSubstitute(const Block& a, const int32_t* rightSide, int32_t size, int32_t* solution) {
    const int32_t* inverse = GfTables().gfInverse;
    for (int32_t r = size - 1; r >= 0; --r) {
        const int32_t* row = a.Row(r);
        // At most 254 products below 929^2: the sum fits int32 unreduced.
        int32_t sum = 0;
        for (int32_t c = r + 1; c < size; ++c) sum += row[c] * solution[c];
        const int32_t difference = (rightSide[r] - sum % kFieldSize + kFieldSize) % kFieldSize;
        solution[r] = difference * inverse[row[r]] % kFieldSize;
    }
}

}  // namespace

int32_t SolveOrFindDependentColumn(int32_t systemSize, int32_t rowStride, int32_t* matrix,
                                   int32_t* rightSide, int32_t* solution,
                                   int32_t* firstDependentColumn) {
    const int32_t m = systemSize;
    *firstDependentColumn = 0;
    if (m < 0 || m > kLargestErrorCapacity) return 0;
    const Block a{matrix, rowStride};
    // The right side may hold 929 (the negation of 0); as an element it is 0.
    for (int32_t r = 0; r < m; ++r) rightSide[r] %= kFieldSize;

    for (int32_t i = 0; i < m; ++i) {
        const int32_t pivotRow = ReduceColumnAndChoosePivot(a, i, m);
        if (pivotRow != i) SwapRows(a, rightSide, i, pivotRow, i, m);
        if (a.Row(i)[i] == 0) {
            // The rows so far were combined invertibly, and columns 1 ... i
            // now have non-zero pivots while column i + 1 is zero from row
            // i + 1 down: it is a combination of the columns before it.
            *firstDependentColumn = i + 1;
            return 0;
        }
        EliminateBelow(a, rightSide, i, m);
    }
    // Until now the solution was untouched, as a singular matrix leaves it.
    BackSubstitute(a, rightSide, m, solution);
    return 1;
}

int32_t SolveLinearSystem(int32_t systemSize, int32_t rowStride, int32_t* matrix,
                          int32_t* rightSide, int32_t* solution) {
    int32_t firstDependentColumn = 0;
    return SolveOrFindDependentColumn(systemSize, rowStride, matrix, rightSide, solution,
                                      &firstDependentColumn);
}

}  // namespace bz
