// Errors-and-erasures correction: everything within the held-back margin is
// corrected exactly, everything beyond it is refused, for every level; bad
// positions in the erasure list do no harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "ecc/erasure_correction.h"
#include "support/symbol_builder.h"

namespace {

using bz::CorrectionOutcome;
using bz::CorrectWithErasures;

int EcCountOfLevel(int level) { return 2 << level; }

// A valid sequence of total codewords: length descriptor, data, check codewords.
std::vector<uint32_t> MakeSequence(int total, int ecCount, std::mt19937* rng) {
    std::uniform_int_distribution<uint32_t> value(0, 928);
    std::vector<uint32_t> data(static_cast<std::size_t>(total - ecCount));
    data[0] = static_cast<uint32_t>(data.size());
    for (std::size_t i = 1; i < data.size(); ++i) data[i] = value(*rng);
    return bztest::AppendErrorCorrection(data, ecCount);
}

// Damage: errors codewords changed to another value, erasures codewords
// listed (their values replaced by 929 or, every other time, a random value);
// the two sets of indices are disjoint.
struct Damage {
    std::vector<uint32_t> received;
    std::vector<int32_t> erasures;
};

Damage Damaged(const std::vector<uint32_t>& sent, int errors, int erasures, std::mt19937* rng) {
    std::vector<int32_t> indices(sent.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int32_t>(i);
    std::shuffle(indices.begin(), indices.end(), *rng);
    Damage d{sent, {}};
    std::uniform_int_distribution<uint32_t> offset(1, 928);
    std::uniform_int_distribution<uint32_t> value(0, 929);
    for (int e = 0; e < errors; ++e) {
        const std::size_t k = static_cast<std::size_t>(indices[static_cast<std::size_t>(e)]);
        d.received[k] = (sent[k] + offset(*rng)) % 929;
    }
    for (int f = 0; f < erasures; ++f) {
        const int32_t k = indices[static_cast<std::size_t>(errors + f)];
        d.received[static_cast<std::size_t>(k)] = f % 2 == 0 ? 929u : value(*rng);
        d.erasures.push_back(k);
    }
    return d;
}

struct LevelTwoCase {
    const char* name;
    int errors;
    int erasures;
    bool accepted;
};

// Level 2: 8 check codewords, 6 usable: 2 x errors + erasures <= 6.
const LevelTwoCase kLevelTwoCases[] = {
    {"Clean", 0, 0, true},
    {"SixErasures", 0, 6, true},
    {"SevenErasures", 0, 7, false},
    {"EightErasures", 0, 8, false},
    {"TwoErrorsTwoErasures", 2, 2, true},
    {"ThreeErrors", 3, 0, true},
    {"OneErrorFourErasures", 1, 4, true},
    {"FourErrors", 4, 0, false},
    {"ThreeErrorsOneErasure", 3, 1, false},
    {"TwoErrorsThreeErasures", 2, 3, false},
    {"OneErrorSixErasures", 1, 6, false},
};

class ErasureCorrectionLevelTwo : public ::testing::TestWithParam<LevelTwoCase> {};

TEST_P(ErasureCorrectionLevelTwo, AcceptsExactlyWithinTheMargin) {
    const LevelTwoCase& c = GetParam();
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 50; ++trial) {
        const std::vector<uint32_t> sent = MakeSequence(40, 8, &rng);
        Damage d = Damaged(sent, c.errors, c.erasures, &rng);
        const CorrectionOutcome out = CorrectWithErasures(&d.received, 8, d.erasures);
        ASSERT_EQ(out.accepted, c.accepted) << "trial " << trial;
        if (c.accepted) {
            EXPECT_EQ(d.received, sent);
            EXPECT_EQ(out.errors, c.errors);
            EXPECT_EQ(out.erasures, c.erasures);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ErasureCorrectionLevelTwo, ::testing::ValuesIn(kLevelTwoCases),
                         [](const ::testing::TestParamInfo<LevelTwoCase>& info) {
                             return info.param.name;
                         });

class ErasureCorrectionLevels : public ::testing::TestWithParam<int> {};

// Random mixes that use the whole margin, or part of it, on sequences of
// random length: always accepted with the sent codewords.
TEST_P(ErasureCorrectionLevels, WithinTheMarginGivesTheSentCodewords) {
    const int level = GetParam();
    const int ecCount = EcCountOfLevel(level);
    const int usable = ecCount - 2;
    std::mt19937 rng(77 + level);
    const int trials = level >= 7 ? 12 : 60;
    for (int trial = 0; trial < trials; ++trial) {
        const int total =
            std::uniform_int_distribution<int>(ecCount + 1, std::min(928, ecCount + 400))(rng);
        const std::vector<uint32_t> sent = MakeSequence(total, ecCount, &rng);
        const int budget =
            trial % 3 == 0 ? usable : std::uniform_int_distribution<int>(0, usable)(rng);
        int errors = std::uniform_int_distribution<int>(0, budget / 2)(rng);
        int erasures = budget - 2 * errors;
        // Short sequences cannot hold every damage.
        while (errors + erasures > total) {
            if (erasures > 0) --erasures; else --errors;
        }
        Damage d = Damaged(sent, errors, erasures, &rng);
        const CorrectionOutcome out = CorrectWithErasures(&d.received, ecCount, d.erasures);
        ASSERT_TRUE(out.accepted) << "level " << level << " trial " << trial << " errors "
                                  << errors << " erasures " << erasures;
        ASSERT_EQ(d.received, sent);
        EXPECT_EQ(out.errors, errors);
        EXPECT_EQ(out.erasures, erasures);
    }
}

// Damage one or two beyond the margin (2 x errors + erasures = ecCount - 1
// or ecCount) leaves the sent codewords the only codeword near enough, and
// they lie outside the decoder's reach: always refused.
TEST_P(ErasureCorrectionLevels, JustBeyondTheMarginIsRefused) {
    const int level = GetParam();
    const int ecCount = EcCountOfLevel(level);
    std::mt19937 rng(500 + level);
    const int trials = level >= 7 ? 8 : 40;
    for (int trial = 0; trial < trials; ++trial) {
        const int total = std::min(928, ecCount + 10 + trial);
        const std::vector<uint32_t> sent = MakeSequence(total, ecCount, &rng);
        const int budget = ecCount - 1 + trial % 2;
        const int errors = std::uniform_int_distribution<int>(0, budget / 2)(rng);
        const int erasures = budget - 2 * errors;
        Damage d = Damaged(sent, errors, erasures, &rng);
        const CorrectionOutcome out = CorrectWithErasures(&d.received, ecCount, d.erasures);
        EXPECT_FALSE(out.accepted) << "level " << level << " trial " << trial << " errors "
                                   << errors << " erasures " << erasures;
    }
}

// ecCount - 2 erasures are filled in, one more is refused.
TEST_P(ErasureCorrectionLevels, ErasuresUpToTheMargin) {
    const int level = GetParam();
    const int ecCount = EcCountOfLevel(level);
    std::mt19937 rng(900 + level);
    const std::vector<uint32_t> sent = MakeSequence(std::min(928, ecCount + 30), ecCount, &rng);
    Damage full = Damaged(sent, 0, ecCount - 2, &rng);
    const CorrectionOutcome ok = CorrectWithErasures(&full.received, ecCount, full.erasures);
    ASSERT_TRUE(ok.accepted);
    EXPECT_EQ(full.received, sent);
    EXPECT_EQ(ok.erasures, ecCount - 2);
    Damage over = Damaged(sent, 0, ecCount - 1, &rng);
    EXPECT_FALSE(CorrectWithErasures(&over.received, ecCount, over.erasures).accepted);
}

INSTANTIATE_TEST_SUITE_P(Levels, ErasureCorrectionLevels, ::testing::Range(0, 9));

// Damage well beyond the margin, at levels 0 ... 5: a wrong result must
// never be accepted. The decoder can only accept a codeword within its
// reach, and the two held-back syndromes must also vanish for it.
TEST(ErasureCorrection, NoWrongAcceptanceBeyondCapacity) {
    std::mt19937 rng(2024);
    int wrongAcceptances = 0;
    int refused = 0;
    constexpr int kTrials = 2000;
    for (int trial = 0; trial < kTrials; ++trial) {
        const int level = trial % 6;
        const int ecCount = EcCountOfLevel(level);
        const int total = ecCount + std::uniform_int_distribution<int>(4, 60)(rng);
        const std::vector<uint32_t> sent = MakeSequence(total, ecCount, &rng);
        // 2 x errors + erasures from ecCount - 1 up to twice ecCount.
        const int budget = std::uniform_int_distribution<int>(ecCount - 1, 2 * ecCount)(rng);
        int errors = std::uniform_int_distribution<int>(0, budget / 2)(rng);
        int erasures = std::max(0, budget - 2 * errors);
        while (errors + erasures > total) {
            if (erasures > 0) --erasures; else --errors;
        }
        Damage d = Damaged(sent, errors, erasures, &rng);
        const CorrectionOutcome out = CorrectWithErasures(&d.received, ecCount, d.erasures);
        if (!out.accepted) {
            ++refused;
        } else if (d.received != sent) {
            ++wrongAcceptances;
        }
    }
    EXPECT_EQ(wrongAcceptances, 0);
    // Without a single correct acceptance possible, every trial is refused.
    EXPECT_EQ(refused, kTrials);
}

int SyndromeOf(const std::vector<uint32_t>& c, int j) {
    // Direct evaluation at 3^j, the first codeword the highest power.
    uint32_t x = 1;
    for (int i = 0; i < j; ++i) x = x * 3 % 929;
    uint32_t value = 0;
    for (uint32_t v : c) value = (value * x + v) % 929;
    return static_cast<int>(value);
}

// Arbitrary sequences and erasure lists: whatever is accepted is a
// codeword, within reach of what came in.
TEST(ErasureCorrection, ArbitraryInputsAcceptOnlyNearbyCodewords) {
    std::mt19937 rng(99);
    int accepted = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int ecCount = EcCountOfLevel(trial % 5);
        const int total = ecCount + 1 + static_cast<int>(rng() % 40);
        std::vector<uint32_t> received;
        if (trial % 2 == 0) {
            received = MakeSequence(total, ecCount, &rng);
            for (uint32_t& v : received)
                if (rng() % 6 == 0) v = rng() % 1200;
        } else {
            received.resize(static_cast<std::size_t>(total));
            for (uint32_t& v : received) v = rng() % 1000;
        }
        std::vector<int32_t> erasures(rng() % static_cast<uint32_t>(ecCount));
        for (int32_t& k : erasures) k = static_cast<int32_t>(rng() % (total + 10)) - 5;
        std::vector<uint32_t> corrected = received;
        const CorrectionOutcome out = CorrectWithErasures(&corrected, ecCount, erasures);
        ASSERT_EQ(corrected.size(), received.size());
        if (!out.accepted) continue;
        ++accepted;
        ASSERT_LE(2 * out.errors + out.erasures, ecCount - 2);
        int changed = 0;
        for (std::size_t i = 0; i < corrected.size(); ++i) {
            ASSERT_LE(corrected[i], 928u);
            if (corrected[i] != received[i]) ++changed;
        }
        EXPECT_LE(changed, out.errors + out.erasures);
        for (int j = 1; j <= ecCount; ++j) ASSERT_EQ(SyndromeOf(corrected, j), 0) << j;
    }
    EXPECT_GT(accepted, 100);
}

TEST(ErasureCorrection, DuplicateAndOutOfRangePositionsAreHarmless) {
    std::mt19937 rng(5);
    const std::vector<uint32_t> sent = MakeSequence(30, 8, &rng);
    std::vector<uint32_t> received = sent;
    received[3] = 929;
    received[10] = (sent[10] + 1) % 929;
    const std::vector<int32_t> erasures{3, 3, -1, 30, 1000, -2147483647 - 1, 3, 2147483647};
    const CorrectionOutcome out = CorrectWithErasures(&received, 8, erasures);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(out.erasures, 1);
    EXPECT_EQ(out.errors, 1);
}

TEST(ErasureCorrection, ValuesAboveTheFieldAreErased) {
    std::mt19937 rng(6);
    const std::vector<uint32_t> sent = MakeSequence(25, 8, &rng);
    std::vector<uint32_t> received = sent;
    received[0] = 929;
    received[7] = 4000000000u;
    received[24] = 1500;
    const CorrectionOutcome out = CorrectWithErasures(&received, 8, {});
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(out.erasures, 3);
    EXPECT_EQ(out.errors, 0);
}

TEST(ErasureCorrection, ErasedButCorrectCodewordsCount) {
    std::mt19937 rng(7);
    const std::vector<uint32_t> sent = MakeSequence(20, 4, &rng);
    std::vector<uint32_t> received = sent;
    const CorrectionOutcome out = CorrectWithErasures(&received, 4, {2, 5});
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(out.erasures, 2);
}

struct BadShape {
    const char* name;
    int total;
    int ecCount;
};

const BadShape kBadShapes[] = {
    {"NoCheckCodewords", 20, 0},
    {"OneCheckCodeword", 20, 1},
    {"TooManyCheckCodewords", 928, 513},
    {"NegativeCheckCodewords", 20, -4},
    {"NoDataCodeword", 8, 8},
    {"ShorterThanTheCheckCodewords", 5, 8},
    {"LongerThanASymbol", 929, 8},
    {"Empty", 0, 2},
};

class ErasureCorrectionShape : public ::testing::TestWithParam<BadShape> {};

TEST_P(ErasureCorrectionShape, IsRefused) {
    const BadShape& s = GetParam();
    std::vector<uint32_t> codewords(static_cast<std::size_t>(s.total), 0);
    EXPECT_FALSE(CorrectWithErasures(&codewords, s.ecCount, {}).accepted);
}

INSTANTIATE_TEST_SUITE_P(Cases, ErasureCorrectionShape, ::testing::ValuesIn(kBadShapes),
                         [](const ::testing::TestParamInfo<BadShape>& info) {
                             return info.param.name;
                         });

TEST(ErasureCorrection, NullSequenceIsRefused) {
    EXPECT_FALSE(CorrectWithErasures(nullptr, 8, {1, 2}).accepted);
}

// The all-zero sequence is a codeword; an error in it is found like any other.
TEST(ErasureCorrection, ZeroSequenceWithOneError) {
    std::vector<uint32_t> codewords(16, 0);
    codewords[15] = 5;
    const CorrectionOutcome out = CorrectWithErasures(&codewords, 4, {});
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(codewords, std::vector<uint32_t>(16, 0));
    EXPECT_EQ(out.errors, 1);
}

// Level 8 in a full-size sequence with 200 erasures and 150 errors: within
// the margin, so every codeword comes back (its time is the benchmark's).
TEST(ErasureCorrection, LevelEightWithManyErasuresAndErrors) {
    std::mt19937 rng(88);
    const std::vector<uint32_t> sent = MakeSequence(928, 512, &rng);
    Damage d = Damaged(sent, 150, 200, &rng);
    const CorrectionOutcome out = CorrectWithErasures(&d.received, 512, d.erasures);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(d.received, sent);
    EXPECT_EQ(out.errors, 150);
    EXPECT_EQ(out.erasures, 200);
}

}  // namespace
