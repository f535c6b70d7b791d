// Syndromes in one pass against Horner's rule one exponent at a time
// (reference_rs_decode.h), on seeded random sequences with marks 929, and
// against a plain Horner written here for every first exponent (negative
// and near the ends of int32 too) and any 32-bit element.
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

// S_j written the plain way, independently of the library: 3^j by
// repeated squaring with j taken modulo 928 (negative j too), then
// a = a y + v mod 929 over every element, each element reduced first.
int32_t PlainSyndrome(const std::vector<uint32_t>& v, int64_t j) {
    int64_t e = j % 928;
    if (e < 0) e += 928;
    uint64_t y = 1;
    for (uint64_t base = 3; e > 0; e >>= 1, base = base * base % 929)
        if (e & 1) y = y * base % 929;
    uint64_t a = 0;
    for (uint32_t element : v) a = (a * y + element % 929u) % 929;
    return static_cast<int32_t>(a);
}

enum class Elements { kField, kMarks, kAnyWord };

uint32_t RandomElement(Elements kind, std::mt19937& random) {
    switch (kind) {
        case Elements::kField: return random() % 929;
        case Elements::kMarks: return random() % 3 == 0 ? 929 : random() % 930;
        case Elements::kAnyWord: {
            // Whole words, near the top, and multiples of 929 and their
            // neighbours, which reduce to 0, 928 and 1.
            static const uint32_t kEdges[] = {UINT32_MAX,     UINT32_MAX - 1, 929u * 4623133u,
                                              929u * 4623133u + 928u, 930,    1858,
                                              929u * 77u - 1u, 0};
            const uint32_t pick = random() % 4;
            if (pick == 0) return kEdges[random() % (sizeof kEdges / sizeof kEdges[0])];
            return static_cast<uint32_t>(random());
        }
    }
    return 0;
}

struct SyndromeCase {
    const char* name;
    int64_t firstLow;   // the first exponent is drawn from firstLow ... firstHigh
    int64_t firstHigh;
    Elements elements;
};

// Lengths 0 ... 1100 (past several fills of reduced elements), and numbers
// 0 ... 600, half of them at the edges of the eight-lane vectors, of their
// tiles of 32 and of the 512-exponent pass.
TEST(Syndromes, EqualPlainHornerForAnyFirstExponentAndAnyElement) {
    static const SyndromeCase kCases[] = {
        {"syndrome exponents", 1, 600, Elements::kMarks},
        {"around zero", -3, 3, Elements::kField},
        {"negative", -5000, -1, Elements::kMarks},
        {"most negative", INT32_MIN, INT32_MIN + 2000, Elements::kAnyWord},
        {"large", 1000000, 2000000000, Elements::kAnyWord},
        {"largest", INT32_MAX - 2000, INT32_MAX - 600, Elements::kField},
        {"any word", -1000, 1000, Elements::kAnyWord},
    };
    static const int32_t kEdgeNumbers[] = {0, 1, 2, 7, 8, 9, 31, 32, 33, 40, 511, 512, 513, 600};
    bz::BuildGfTables();
    std::mt19937 random(2024u);
    for (const SyndromeCase& c : kCases) {
        for (int run = 0; run < 40; ++run) {
            const int32_t count = run < 3 ? run : static_cast<int32_t>(random() % 1101);
            std::vector<uint32_t> v(count);
            for (uint32_t& e : v) e = RandomElement(c.elements, random);
            const uint64_t span = static_cast<uint64_t>(c.firstHigh - c.firstLow) + 1;
            const int32_t first = static_cast<int32_t>(
                c.firstLow + static_cast<int64_t>(((uint64_t{random()} << 32) | random()) % span));
            const int32_t number =
                run % 2 == 0 ? kEdgeNumbers[random() % (sizeof kEdgeNumbers / sizeof kEdgeNumbers[0])]
                             : static_cast<int32_t>(random() % 601);
            std::vector<int32_t> out(number + 1, -7);
            bz::Syndromes(v.data(), count, first, number, out.data());
            for (int32_t g = 0; g < number; ++g) {
                ASSERT_EQ(out[g], PlainSyndrome(v, int64_t{first} + g))
                    << c.name << ", run " << run << ", length " << count << ", exponent "
                    << int64_t{first} + g;
            }
            EXPECT_EQ(out[number], -7) << "written past the requested number: " << c.name
                                       << ", run " << run;
            // The single syndrome is the first of the pass.
            EXPECT_EQ(bz::Syndrome(v.data(), count, first), PlainSyndrome(v, first))
                << c.name << ", run " << run;
        }
    }
}

}  // namespace
