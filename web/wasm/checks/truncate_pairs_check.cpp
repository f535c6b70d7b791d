// Run by scripts/test-web.sh under Node: the WebAssembly build's
// TruncatePair (saturating SIMD conversion and fix-up) on the values of
// tests/core/truncate_pairs_cases.h, which the native test holds to x86's
// instruction. Prints each pair it gets wrong; exits 1 if any.
#include <cstdint>
#include <cstdio>

#include "core/truncate_pairs.h"
#include "core/truncate_pairs_cases.h"

int main() {
    int wrong = 0, pairs = 0;
    for (const double low : bz::test::kTruncateValues) {
        for (const double high : bz::test::kTruncateValues) {
            int32_t lanes[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), bz::TruncatePair(_mm_set_pd(high, low)));
            ++pairs;
            if (lanes[0] != bz::test::TruncatedLikeX86(low) || lanes[1] != bz::test::TruncatedLikeX86(high) ||
                lanes[2] != 0 || lanes[3] != 0) {
                std::printf("(%.17g, %.17g) gave %d %d %d %d\n", low, high, lanes[0], lanes[1], lanes[2], lanes[3]);
                ++wrong;
            }
        }
    }
    std::printf("TruncatePair in WebAssembly: %d of %d pairs as x86 gives them\n", pairs - wrong, pairs);
    return wrong == 0 ? 0 : 1;
}
