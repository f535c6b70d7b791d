/*
 * Checks arithmetic modulo the prime 929, first the tables of powers of 3 and of inverses, then
 * the multiplication and division functions. The table tests compare entries with products worked
 * out directly, and the arithmetic tests use hand-computed cases and a round trip. Most tests make
 * no explicit build call, so they rely on the tables being ready on first use.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "ecc/gf929.h"

namespace {

using bz::GfDivide;
using bz::GfMultiply;
using bz::GfTables;

TEST(Gf929Tables, PowersOfThree) {
    bz::BuildGfTables();
    const auto& t = GfTables();
    EXPECT_EQ(t.gfPow[0], 1);
    EXPECT_EQ(t.gfPow[1], 3);
    // 3^7 = 2187 = 2 x 929 + 329.
    EXPECT_EQ(t.gfPow[7], 329);
    EXPECT_EQ(t.gfPow[928], 1);
    // Each entry is three times the one before, computed here in 64 bits.
    for (int i = 1; i < 929; ++i) ASSERT_EQ(t.gfPow[i], (3LL * t.gfPow[i - 1]) % 929) << i;
}

TEST(Gf929Tables, ThreeGeneratesEveryNonZeroElementOnce) {
    const auto& t = GfTables();
    std::set<int> seen;
    for (int i = 0; i < 928; ++i) {
        ASSERT_GE(t.gfPow[i], 1);
        ASSERT_LE(t.gfPow[i], 928);
        seen.insert(t.gfPow[i]);
    }
    // 928 distinct values within 1 to 928 leave no gap; index 928 is left out because it repeats
    // the 1 of index 0.
    EXPECT_EQ(seen.size(), 928u);
}

TEST(Gf929Tables, Inverses) {
    const auto& t = GfTables();
    // Zero has no inverse, so -1, which is no element, marks it.
    EXPECT_EQ(t.gfInverse[0], -1);
    EXPECT_EQ(t.gfInverse[2], 465);
    EXPECT_EQ(t.gfInverse[3], 310);
    for (int v = 1; v < 929; ++v) ASSERT_EQ((v * t.gfInverse[v]) % 929, 1) << v;
}

TEST(Gf929Tables, SameTablesWhenTwoThreadsAskTogether) {
    // Run alone (--gtest_filter) this is the first use, and both threads
    // race to build the tables.
    const bz::GfTableSet* seen[2] = {nullptr, nullptr};
    int checks[2] = {0, 0};
    auto ask = [&](int k) {
        const bz::GfTableSet& t = GfTables();
        // Each thread writes only its own slot, and the slots are read after both joins, so they
        // need no lock.
        seen[k] = &t;
        checks[k] = t.gfPow[7] * 1000 + t.gfInverse[3];
    };
    std::thread a(ask, 0);
    std::thread b(ask, 1);
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(checks[0], 329 * 1000 + 310);
    EXPECT_EQ(checks[1], 329 * 1000 + 310);
}

struct ArithmeticCase {
    int a, b, expected;
};

TEST(Gf929Arithmetic, Multiply) {
    // 928 acts as -1, so its square is 1; 100 x 100 leaves 710.
    const ArithmeticCase cases[] = {
        {3, 310, 1}, {0, 5, 0}, {5, 0, 0}, {928, 928, 1}, {2, 465, 1},
        {929, 5, 0},  // the unreadable mark acts as 0
        {5, 929, 0},  {100, 100, 10000 % 929},
    };
    for (const auto& c : cases) EXPECT_EQ(GfMultiply(c.a, c.b), c.expected) << c.a << " x " << c.b;
}

TEST(Gf929Arithmetic, Divide) {
    // 2 x 928 reduces to 927, which is -2, and dividing by 928, or -1, gives 2.
    const ArithmeticCase cases[] = {
        {1, 2, 465}, {0, 7, 0}, {929 + 5, 5, 1},  // an unreduced dividend
        {929, 5, 0}, {2 * 928, 928, 2}, {1, 3, 310}, {7, 7, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(GfDivide(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(Gf929Arithmetic, DivideUndoesMultiply) {
    // b starts at 1 because zero cannot be undone, and a stays below 929 so the reduced quotient
    // can equal it.
    for (int a = 0; a < 929; a += 7)
        for (int b = 1; b < 929; b += 11) ASSERT_EQ(GfDivide(GfMultiply(a, b), b), a) << a << "," << b;
}

TEST(Gf929Arithmetic, DivideByZeroWritesTheTextAndGivesZero) {
    testing::internal::CaptureStderr();
    const int result = GfDivide(5, 0);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text, "\ndivide by 0\n");
}

TEST(Gf929Arithmetic, OrdinaryDivisionWritesNothing) {
    testing::internal::CaptureStderr();
    // A zero dividend is valid and must not set off the message: 0 + 465 = 465.
    const int result = GfDivide(0, 7) + GfDivide(1, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(result, 465);
}

}  // namespace
