// TruncatePair against x86's own truncation of two doubles on the values
// where its rule has edges; the WebAssembly build runs the same values
// through its SIMD form (web/wasm/checks).
#include <gtest/gtest.h>

#include <cstdint>

#include "core/truncate_pairs.h"
#include "core/truncate_pairs_cases.h"

namespace {

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
TEST(TruncatePair, GivesTheRuleOnEveryPairOfEdgeValues) {
    for (const double low : bz::test::kTruncateValues) {
        for (const double high : bz::test::kTruncateValues) {
            int32_t lanes[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), bz::TruncatePair(_mm_set_pd(high, low)));
            EXPECT_EQ(lanes[0], bz::test::TruncatedLikeX86(low)) << low;
            EXPECT_EQ(lanes[1], bz::test::TruncatedLikeX86(high)) << high;
            EXPECT_EQ(lanes[2], 0);
            EXPECT_EQ(lanes[3], 0);
        }
    }
}
#endif

}  // namespace
