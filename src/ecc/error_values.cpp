// Forney's formula. With sigma(x) = (1 - X_1 x) ... (1 - X_nu x), which the
// locator is once its nu roots are distinct, and T(x) the series
// sum_c Y_c X_c / (1 - X_c x), whose coefficients of x^0 ... x^(nu-1) are
// S_1 ... S_nu by the equations:
//   T(x) sigma(x) = sum_c Y_c X_c prod_(d != c) (1 - X_d x),
// a polynomial of degree below nu, hence equal to
//   omega(x) = S(x) sigma(x) mod x^nu, S(x) = S_1 + S_2 x + ... + S_nu x^(nu-1).
// At x = 1 / X_c only the term of c remains, and sigma'(1 / X_c) =
// -X_c prod_(d != c) (1 - X_d / X_c), so Y_c = -omega(1 / X_c) / sigma'(1 / X_c):
// the same values as the elimination of the equations gives, in nu^2
// steps instead of nu^3 / 3.
#include "ecc/error_values.h"

#include "ecc/gf929.h"

namespace bz {

int32_t ComputeErrorValues(const RsWorkspace& w, int32_t nu) {
    const GfTableSet& tables = GfTables();
    // sigma_k = locator[nu + 1 - k], k = 1 ... nu; sigma_0 = locator[0] = 1.
    auto sigma = [&w, nu](int32_t k) { return k == 0 ? 1 : w.locator[nu + 1 - k]; };
    // omega_k = sigma_0 S_(k+1) + sigma_1 S_k + ... + sigma_k S_1; at most
    // 255 products below 929^2, so the sum fits int32 unreduced.
    for (int32_t k = 0; k < nu; ++k) {
        int32_t sum = 0;
        for (int32_t i = 0; i <= k; ++i) sum += sigma(i) * w.syndromes[k - i];
        w.evaluator[k] = sum % kFieldSize;
    }
    // Both polynomials by Horner's rule at a batch of positions at once: the
    // loops over the positions have no dependency from one to the next and
    // run several per vector instruction.
    constexpr int32_t kBatch = 64;
    constexpr uint32_t kField = static_cast<uint32_t>(kFieldSize);
    for (int32_t from = 0; from < nu; from += kBatch) {
        const int32_t batch = nu - from < kBatch ? nu - from : kBatch;
        uint32_t z[kBatch];  // 1 / X_c = 3^(-p)
        uint32_t omega[kBatch];
        uint32_t derivative[kBatch];
        for (int32_t i = 0; i < batch; ++i) {
            z[i] = static_cast<uint32_t>(tables.gfPow[kFieldSize - 1 - w.errorPositions[from + i]]);
            omega[i] = 0;
            derivative[i] = 0;
        }
        for (int32_t k = nu - 1; k >= 0; --k) {
            const uint32_t coefficient = static_cast<uint32_t>(w.evaluator[k]);
            for (int32_t i = 0; i < batch; ++i) omega[i] = (omega[i] * z[i] + coefficient) % kField;
        }
        // sigma'(x) = sum_k k sigma_k x^(k-1); k <= 255 is its own element.
        for (int32_t k = nu; k >= 1; --k) {
            const uint32_t coefficient = static_cast<uint32_t>(k * sigma(k) % kFieldSize);
            for (int32_t i = 0; i < batch; ++i)
                derivative[i] = (derivative[i] * z[i] + coefficient) % kField;
        }
        for (int32_t i = 0; i < batch; ++i) {
            if (derivative[i] == 0) return 0;
            w.errorValues[from + i] = static_cast<int32_t>(
                (kField - omega[i]) * static_cast<uint32_t>(tables.gfInverse[derivative[i]]) % kField);
        }
    }
    return 1;
}

}  // namespace bz
