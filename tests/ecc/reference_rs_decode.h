// Test support: the Reed-Solomon decoder in its straightforward form, a
// reduction after every operation and every trial from t down, kept so
// that the tests can hold the library's faster decoder to it exactly.
#ifndef BZDECODE_TESTS_ECC_REFERENCE_RS_DECODE_H
#define BZDECODE_TESTS_ECC_REFERENCE_RS_DECODE_H

#include <cstdint>
#include <utility>
#include <vector>

#include "ecc/gf929.h"

namespace bztest {
namespace reference {

constexpr int32_t kField = bz::kFieldSize;

// Gaussian elimination with the largest entry of each column as pivot (the
// upper row on equal values). 1 with solution written; 0 when singular,
// with *stopColumn the 1-based column whose pivot was 0 (0 on success).
inline int32_t SolveLinearSystem(int32_t m, int32_t rowStride, int32_t* matrix,
                                 int32_t* rightSide, int32_t* solution, int32_t* stopColumn) {
    *stopColumn = 0;
    auto at = [matrix, rowStride](int32_t row, int32_t column) -> int32_t& {
        return matrix[(row - 1) * rowStride + (column - 1)];
    };
    auto b = [rightSide](int32_t row) -> int32_t& { return rightSide[row - 1]; };
    for (int32_t i = 1; i <= m; ++i) {
        int32_t pivotRow = i;
        for (int32_t r = i + 1; r <= m; ++r)
            if (at(r, i) > at(pivotRow, i)) pivotRow = r;
        for (int32_t c = i; c <= m; ++c) std::swap(at(i, c), at(pivotRow, c));
        std::swap(b(i), b(pivotRow));
        if (at(i, i) == 0) {
            *stopColumn = i;
            return 0;
        }
        for (int32_t j = i + 1; j <= m; ++j) {
            const int32_t f = at(j, i);
            b(j) = (b(j) - bz::GfMultiply(bz::GfDivide(b(i), at(i, i)), f) + kField) % kField;
            for (int32_t c = m; c >= i; --c)
                at(j, c) = (at(j, c) - bz::GfMultiply(bz::GfDivide(at(i, c), at(i, i)), f) + kField) %
                           kField;
        }
    }
    for (int32_t r = m; r >= 1; --r) {
        int32_t s = 0;
        for (int32_t c = r + 1; c <= m; ++c) s = (s + bz::GfMultiply(at(r, c), solution[c - 1])) % kField;
        solution[r - 1] = bz::GfDivide(b(r) - s + kField, at(r, r));
    }
    return 1;
}

// S_j by Horner's rule, 929 counting as 0.
inline int32_t Syndrome(const uint32_t* codewords, int32_t n, int32_t j) {
    const int32_t y = bz::GfTables().gfPow[j % (kField - 1)];
    int32_t a = 0;
    for (int32_t k = 0; k + 1 < n; ++k)
        a = bz::GfMultiply((a + static_cast<int32_t>(codewords[k] % kField)) % kField, y);
    return n > 0 ? (a + static_cast<int32_t>(codewords[n - 1] % kField)) % kField : 0;
}

// The number of errors nu from syndromes S_1 ... S_2t (syndromes[j - 1] =
// S_j), trying every leading block of the syndrome matrix from t down, and
// then the locator's system on the block that passed: locator[0 ... nu].
inline int32_t SolveErrorLocator(const std::vector<int32_t>& syndromes, int32_t t,
                                 std::vector<int32_t>& locator) {
    std::vector<int32_t> hankel(static_cast<size_t>(t) * t);
    for (int32_t i = 0; i < t; ++i)
        for (int32_t j = 0; j < t; ++j) hankel[i * t + j] = syndromes[i + j];
    locator.assign(static_cast<size_t>(t) + 1, 0);
    int32_t stop = 0;
    for (int32_t trial = t; trial >= 1; --trial) {
        std::vector<int32_t> copy(static_cast<size_t>(trial) * trial);
        for (int32_t i = 0; i < trial; ++i)
            for (int32_t j = 0; j < trial; ++j) copy[i * trial + j] = hankel[i * t + j];
        std::vector<int32_t> right(syndromes.begin(), syndromes.begin() + trial);
        std::vector<int32_t> unused(trial);
        if (SolveLinearSystem(trial, trial, copy.data(), right.data(), unused.data(), &stop) == 0)
            continue;
        std::vector<int32_t> negated(trial);
        for (int32_t i = 1; i <= trial; ++i) negated[i - 1] = kField - syndromes[trial + i - 1];
        SolveLinearSystem(trial, t, hankel.data(), negated.data(), locator.data() + 1, &stop);
        locator[0] = 1;
        return trial;
    }
    return 0;
}

// The whole decode: nu, or -1 when the held-back syndromes do not vanish
// or a step finds no consistent correction. Corrects codewords in place.
inline int32_t RsDecode(uint32_t* codewords, int32_t n, int32_t syndromeCount) {
    std::vector<int32_t> syndromes(syndromeCount);
    for (int32_t j = 1; j <= syndromeCount; ++j) syndromes[j - 1] = Syndrome(codewords, n, j);
    const int32_t t = syndromeCount / 2;
    std::vector<int32_t> locator;
    const int32_t nu = SolveErrorLocator(syndromes, t, locator);
    if (nu > 0) {
        // Positions p with sigma(3^(-p)) = 0, ascending.
        std::vector<int32_t> positions;
        for (int32_t p = 0; p < n && p < 928 && static_cast<int32_t>(positions.size()) < nu; ++p) {
            const int32_t y = bz::GfTables().gfPow[kField - 1 - p];
            int32_t a = 0;
            for (int32_t j = 1; j <= nu; ++j) a = bz::GfMultiply((a + locator[j]) % kField, y);
            if ((a + 1) % kField == 0) positions.push_back(p);
        }
        if (static_cast<int32_t>(positions.size()) < nu) return -1;
        // S_r = Y_1 X_1^r + ... + Y_nu X_nu^r, r = 1 ... nu.
        std::vector<int32_t> powers(static_cast<size_t>(nu) * nu), values(nu);
        for (int32_t c = 0; c < nu; ++c) {
            int32_t power = 1;
            for (int32_t r = 0; r < nu; ++r) {
                power = bz::GfMultiply(power, bz::GfTables().gfPow[positions[c]]);
                powers[r * nu + c] = power;
            }
        }
        int32_t stop = 0;
        if (SolveLinearSystem(nu, nu, powers.data(), syndromes.data(), values.data(), &stop) != 1)
            return -1;
        for (int32_t c = 0; c < nu; ++c) {
            uint32_t& v = codewords[n - 1 - positions[c]];
            v = (v % kField + kField - static_cast<uint32_t>(values[c])) % kField;
        }
    }
    if (Syndrome(codewords, n, syndromeCount + 1) != 0 || Syndrome(codewords, n, syndromeCount + 2) != 0)
        return -1;
    return nu;
}

}  // namespace reference
}  // namespace bztest

#endif
