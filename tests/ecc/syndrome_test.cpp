// Syndromes in one pass against Horner's rule one exponent at a time
// (reference_rs_decode.h), on seeded random sequences with marks 929.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ecc/reference_rs_decode.h"
#include "ecc/syndrome.h"

namespace {

TEST(Syndromes, EqualHornersRuleOneExponentAtATime) {
    bz::BuildGfTables();
    std::mt19937 random(3929u);
    for (int run = 0; run < 120; ++run) {
        // Lengths 0 ... 928; up to 700 exponents from 1 ... 600, past one
        // batch of the pass.
        const int32_t count = run < 2 ? run : static_cast<int32_t>(random() % 929);
        std::vector<uint32_t> v(count);
        for (uint32_t& e : v) e = random() % 7 == 0 ? 929 : random() % 929;
        const int32_t first = 1 + static_cast<int32_t>(random() % 600);
        const int32_t number = static_cast<int32_t>(random() % 701);
        std::vector<int32_t> out(number + 1, -7);
        bz::Syndromes(v.data(), count, first, number, out.data());
        for (int32_t g = 0; g < number; ++g)
            ASSERT_EQ(out[g], bztest::reference::Syndrome(v.data(), count, first + g))
                << "run " << run << " exponent " << first + g;
        EXPECT_EQ(out[number], -7) << "written past the requested number, run " << run;
    }
}

}  // namespace
