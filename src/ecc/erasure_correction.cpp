// Errors-and-erasures decoding of the symbol's Reed-Solomon code over
// GF(929).
//
// Position p of a sequence of n codewords is the power of x its codeword
// multiplies (p = n - 1 - index, the length descriptor at the top), and its
// locator is X = 3^p. The syndromes are S_j = sum of Y X^j, j = 1 ... ecCount.
//
// The decoder works with the first ecCount - 2 syndromes only:
//   1. the erasure locator G(x) = prod (1 - X x) over the erased positions;
//   2. the modified syndromes, the coefficients f ... N - 1 of G(x) S(x)
//      (N syndromes used, f erasures), which only the errors make non-zero;
//   3. Berlekamp-Massey on them for the error locator L(x);
//   4. a search of every position for the roots of L(x);
//   5. Forney's formula on the combined locator L(x) G(x) for the values.
// The two syndromes held back, and every other one, must vanish after the
// correction; otherwise the result is refused.
#include "ecc/erasure_correction.h"

#include <cstddef>

#include "ecc/gf929.h"
#include "ecc/syndrome.h"

namespace bz {
namespace {

constexpr int32_t kField = kFieldSize;
constexpr int32_t kSmallestEcCount = 2;
constexpr int32_t kLargestEcCount = 512;
// 3 has order 928: positions beyond 927 would share locators.
constexpr int32_t kLongestSequence = kFieldSize - 1;

int32_t Add(int32_t a, int32_t b) { return (a + b) % kField; }
int32_t Subtract(int32_t a, int32_t b) { return (a - b + kField) % kField; }
int32_t Inverse(int32_t a) { return GfTables().gfInverse[a]; }
int32_t PowerOfThree(int32_t e) {
    e %= kField - 1;
    if (e < 0) e += kField - 1;
    return GfTables().gfPow[e];
}

// poly[0] + poly[1] x + ... at x, by Horner's rule.
int32_t Evaluate(const std::vector<int32_t>& poly, int32_t x) {
    int32_t value = 0;
    for (std::size_t i = poly.size(); i-- > 0;) value = Add(GfMultiply(value, x), poly[i]);
    return value;
}

// Degree of poly ignoring zero top coefficients; -1 for the zero polynomial.
int32_t Degree(const std::vector<int32_t>& poly) {
    for (std::size_t i = poly.size(); i-- > 0;)
        if (poly[i] != 0) return static_cast<int32_t>(i);
    return -1;
}

// The connection polynomial of the shortest recurrence that generates
// s[0] ... s[size - 1] (Berlekamp-Massey), and its length in *length.
std::vector<int32_t> BerlekampMassey(const std::vector<int32_t>& s, int32_t* length) {
    const std::size_t size = s.size();
    std::vector<int32_t> c(size + 1, 0), b(size + 1, 0), previous;
    c[0] = 1;
    b[0] = 1;
    int32_t l = 0;
    int32_t shift = 1;
    int32_t lastDiscrepancy = 1;
    for (std::size_t n = 0; n < size; ++n) {
        int32_t d = s[n];
        for (int32_t i = 1; i <= l; ++i) d = Add(d, GfMultiply(c[i], s[n - i]));
        if (d == 0) {
            ++shift;
            continue;
        }
        const int32_t factor = GfMultiply(d, Inverse(lastDiscrepancy));
        const bool lengthens = 2 * l <= static_cast<int32_t>(n);
        if (lengthens) previous = c;
        for (std::size_t i = 0; i + shift <= size; ++i)
            c[i + shift] = Subtract(c[i + shift], GfMultiply(factor, b[i]));
        if (lengthens) {
            l = static_cast<int32_t>(n) + 1 - l;
            b = previous;
            lastDiscrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    *length = l;
    c.resize(static_cast<std::size_t>(l) + 1);
    return c;
}

bool AllSyndromesVanish(const std::vector<uint32_t>& codewords, int32_t ecCount) {
    std::vector<int32_t> s(static_cast<std::size_t>(ecCount));
    Syndromes(codewords.data(), static_cast<int32_t>(codewords.size()), 1, ecCount, s.data());
    for (int32_t v : s)
        if (v != 0) return false;
    return true;
}

}  // namespace

CorrectionOutcome CorrectWithErasures(std::vector<uint32_t>* codewords, int32_t ecCount,
                                      const std::vector<int32_t>& erasures) {
    CorrectionOutcome outcome;
    if (codewords == nullptr) return outcome;
    std::vector<uint32_t>& cw = *codewords;
    const int32_t n = static_cast<int32_t>(cw.size());
    if (ecCount < kSmallestEcCount || ecCount > kLargestEcCount) return outcome;
    if (n <= ecCount || n > kLongestSequence) return outcome;
    BuildGfTables();

    // The erased indices, each once; positions outside the sequence are
    // ignored, and a value that is no codeword (above 928) is erased too.
    std::vector<char> erased(static_cast<std::size_t>(n), 0);
    for (int32_t index : erasures)
        if (index >= 0 && index < n) erased[static_cast<std::size_t>(index)] = 1;
    for (int32_t k = 0; k < n; ++k)
        if (cw[static_cast<std::size_t>(k)] >= static_cast<uint32_t>(kField))
            erased[static_cast<std::size_t>(k)] = 1;
    std::vector<int32_t> erasedIndices;
    for (int32_t k = 0; k < n; ++k)
        if (erased[static_cast<std::size_t>(k)]) erasedIndices.push_back(k);
    const int32_t f = static_cast<int32_t>(erasedIndices.size());

    const int32_t used = ecCount - 2;  // syndromes the decoder may use
    if (f > used) return outcome;

    // An erased codeword's value is unknown: any value does, 0 is simplest.
    for (int32_t k : erasedIndices) cw[static_cast<std::size_t>(k)] = 0;

    std::vector<int32_t> syndromes(static_cast<std::size_t>(ecCount));
    Syndromes(cw.data(), n, 1, ecCount, syndromes.data());
    bool clean = true;
    for (int32_t v : syndromes) clean = clean && v == 0;
    if (clean) {
        outcome.accepted = true;
        outcome.erasures = f;
        return outcome;
    }

    // G(x) = prod (1 - X_k x) over the erasures.
    std::vector<int32_t> erasureLocator(1, 1);
    erasureLocator.reserve(static_cast<std::size_t>(f) + 1);
    for (int32_t k : erasedIndices) {
        const int32_t x = PowerOfThree(n - 1 - k);
        erasureLocator.push_back(0);
        for (std::size_t i = erasureLocator.size() - 1; i > 0; --i)
            erasureLocator[i] = Subtract(erasureLocator[i], GfMultiply(x, erasureLocator[i - 1]));
    }

    // Modified syndromes: T_m = sum_i G_i S_(f + m + 1 - i), m = 0 ... used - f - 1;
    // for the errors alone they are sums of Y' X^m.
    std::vector<int32_t> modified(static_cast<std::size_t>(used - f), 0);
    for (int32_t m = 0; m < used - f; ++m) {
        int32_t t = 0;
        for (int32_t i = 0; i <= f; ++i)
            t = Add(t, GfMultiply(erasureLocator[static_cast<std::size_t>(i)],
                                  syndromes[static_cast<std::size_t>(f + m - i)]));
        modified[static_cast<std::size_t>(m)] = t;
    }

    int32_t errorCount = 0;
    const std::vector<int32_t> errorLocator = BerlekampMassey(modified, &errorCount);
    if (2 * errorCount + f > used) return outcome;
    if (Degree(errorLocator) != errorCount) return outcome;

    // The error positions: the roots X^-1 of the error locator, each at a
    // position of the sequence that is not erased.
    std::vector<int32_t> errorIndices;
    for (int32_t k = 0; k < n && static_cast<int32_t>(errorIndices.size()) <= errorCount; ++k) {
        const int32_t inverseLocator = PowerOfThree(-(n - 1 - k));
        if (Evaluate(errorLocator, inverseLocator) == 0) {
            if (erased[static_cast<std::size_t>(k)]) return outcome;
            errorIndices.push_back(k);
        }
    }
    if (static_cast<int32_t>(errorIndices.size()) != errorCount) return outcome;

    // Combined locator P(x) = L(x) G(x), evaluator O(x) = S(x) P(x) mod x^used
    // with S(x) = S_1 + S_2 x + ..., and P'(x).
    std::vector<int32_t> locator(errorLocator.size() + erasureLocator.size() - 1, 0);
    for (std::size_t i = 0; i < errorLocator.size(); ++i)
        for (std::size_t j = 0; j < erasureLocator.size(); ++j)
            locator[i + j] = Add(locator[i + j], GfMultiply(errorLocator[i], erasureLocator[j]));
    std::vector<int32_t> evaluator(static_cast<std::size_t>(used), 0);
    for (std::size_t i = 0; i < evaluator.size(); ++i)
        for (std::size_t j = 0; j < locator.size() && j <= i; ++j)
            evaluator[i] = Add(evaluator[i], GfMultiply(syndromes[i - j], locator[j]));
    std::vector<int32_t> derivative(locator.size() > 1 ? locator.size() - 1 : 1, 0);
    for (std::size_t i = 1; i < locator.size(); ++i)
        derivative[i - 1] = GfMultiply(static_cast<int32_t>(i % kField), locator[i]);

    // Y = -O(X^-1) / P'(X^-1); the received codeword is the sent one plus Y.
    std::vector<int32_t> all = erasedIndices;
    all.insert(all.end(), errorIndices.begin(), errorIndices.end());
    for (std::size_t a = 0; a < all.size(); ++a) {
        const int32_t k = all[a];
        const int32_t inverseLocator = PowerOfThree(-(n - 1 - k));
        const int32_t denominator = Evaluate(derivative, inverseLocator);
        if (denominator == 0) return outcome;
        const int32_t value =
            Subtract(0, GfMultiply(Evaluate(evaluator, inverseLocator), Inverse(denominator)));
        // A found error of value 0 is no error: the locator is not the right one.
        if (a >= erasedIndices.size() && value == 0) return outcome;
        const std::size_t at = static_cast<std::size_t>(k);
        cw[at] = static_cast<uint32_t>(Subtract(static_cast<int32_t>(cw[at]), value));
    }

    if (!AllSyndromesVanish(cw, ecCount)) return outcome;
    outcome.accepted = true;
    outcome.errors = errorCount;
    outcome.erasures = f;
    return outcome;
}

}  // namespace bz
