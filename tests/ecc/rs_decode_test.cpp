// The decoder against its straightforward form (reference_rs_decode.h): the
// same number of errors, locator, corrected sequence and result on seeded
// random inputs at every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "ecc/reference_rs_decode.h"
#include "ecc/rs_steps.h"
#include "support/symbol_builder.h"

namespace {

using Sequence = std::vector<uint32_t>;

// Syndromes S_1 ... S_2t of one kind each: those of e errors, sparse ones,
// and those of e errors with a run of them set to 0, whose syndrome
// matrices have vanishing leading blocks below their rank.
std::vector<int32_t> RandomSyndromes(std::mt19937& random, int32_t t, int32_t kind, int32_t errors) {
    const int32_t count = 2 * t;
    std::vector<int32_t> s(count, 0);
    if (kind == 1) {
        for (int32_t& v : s)
            if (random() % 6 == 0) v = static_cast<int32_t>(1 + random() % 928);
        return s;
    }
    // S_j = sum of Y X^j over e distinct random locators X = 3^p.
    std::vector<int32_t> exponents(928);
    for (int32_t p = 0; p < 928; ++p) exponents[p] = p;
    for (int32_t e = 0; e < errors; ++e) {
        std::swap(exponents[e], exponents[e + random() % (928 - e)]);
        const int32_t x = bz::GfTables().gfPow[exponents[e]];
        const int32_t y = static_cast<int32_t>(1 + random() % 928);
        int64_t power = 1;
        for (int32_t j = 0; j < count; ++j) {
            power = power * x % 929;
            s[j] = static_cast<int32_t>((s[j] + y * power) % 929);
        }
    }
    if (kind == 2) {
        const int32_t from = static_cast<int32_t>(random() % count);
        const int32_t length = static_cast<int32_t>(random() % (count - from + 1));
        for (int32_t j = from; j < from + length; ++j) s[j] = 0;
    }
    return s;
}

TEST(RsDecode, ErrorLocatorMatchesEveryTrialFromTDown) {
    bz::BuildGfTables();
    std::mt19937 random(9290001u);
    // The straightforward trials cost about e x t^3 / 3 steps for e errors
    // below t, so at t = 255 (level 8) the error counts are those that end
    // its trials soon, few or from t - 1 on, and one sparse sequence.
    const int32_t capacities[] = {1, 3, 7, 15, 31, 63, 127, 255};
    const int32_t runs[] = {400, 400, 400, 300, 200, 60, 8, 5};
    const int32_t largestLevelErrors[] = {2, 254, 255, 257, 0};
    int below = 0;
    for (size_t level = 0; level < 8; ++level) {
        const int32_t t = capacities[level];
        std::vector<int32_t> block(bz::RsWorkspaceSize(t), -1);
        const bz::RsWorkspace w = bz::CarveRsWorkspace(block.data(), t);
        for (int32_t run = 0; run < runs[level]; ++run) {
            const bool largest = t == 255;
            const int32_t kind = largest ? (run == 4 ? 1 : 0) : run % 3;
            const int32_t errors =
                largest ? largestLevelErrors[run] : static_cast<int32_t>(random() % (t + 3));
            const std::vector<int32_t> s = RandomSyndromes(random, t, kind, errors);
            std::vector<int32_t> expectedLocator;
            const int32_t expected = bztest::reference::SolveErrorLocator(s, t, expectedLocator);
            std::copy(s.begin(), s.end(), w.syndromes);
            const int32_t nu = bz::SolveErrorLocator(w, t);
            ASSERT_EQ(nu, expected) << "t " << t << " run " << run << " kind " << kind;
            for (int32_t j = 0; nu > 0 && j <= nu; ++j)
                ASSERT_EQ(w.locator[j], expectedLocator[j]) << "t " << t << " run " << run << " j " << j;
            if (nu > 0 && nu < t) ++below;
        }
    }
    // Trials that resume below t must be among the cases.
    EXPECT_GT(below, 300);
}

TEST(RsDecode, BlockBelowTheFirstDependentColumnIsNonSingular) {
    // So the error count takes at most two trials, whatever the syndromes.
    bz::BuildGfTables();
    std::mt19937 random(9290002u);
    int checked = 0;
    for (int32_t run = 0; run < 3000; ++run) {
        const int32_t t = 1 + static_cast<int32_t>(random() % 60);
        const std::vector<int32_t> s =
            RandomSyndromes(random, t, run % 3, static_cast<int32_t>(random() % (t + 3)));
        std::vector<int32_t> block(bz::RsWorkspaceSize(t), -1);
        const bz::RsWorkspace w = bz::CarveRsWorkspace(block.data(), t);
        std::copy(s.begin(), s.end(), w.syndromes);
        std::vector<int32_t> right(t, 0), x(t, 0);
        int32_t firstDependent = 0;
        bz::BuildSyndromeBlock(w, t);
        if (bz::SolveOrFindDependentColumn(t, t, w.trialMatrix, right.data(), x.data(), &firstDependent) == 1 ||
            firstDependent < 2)
            continue;
        const int32_t below = firstDependent - 1;
        bz::BuildSyndromeBlock(w, below);
        ASSERT_EQ(bz::SolveLinearSystem(below, below, w.trialMatrix, right.data(), x.data()), 1)
            << "t " << t << " run " << run << " first dependent column " << firstDependent;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// A codeword sequence of random length at the level, its data random, and
// `errors` distinct elements replaced by other values, one in five by the
// mark 929 (on a true 0 the mark is no error at all).
struct Damaged {
    Sequence truth, damaged;
};

Damaged MakeDamaged(std::mt19937& random, int32_t ecCount, int32_t errors) {
    const int32_t n = ecCount + 1 + static_cast<int32_t>(random() % (928 - ecCount));
    Sequence data(1, static_cast<uint32_t>(n - ecCount));
    for (int32_t k = 1; k < n - ecCount; ++k) data.push_back(random() % 4 == 0 ? 0 : random() % 929);
    Damaged d;
    d.truth = bztest::AppendErrorCorrection(data, ecCount);
    d.damaged = d.truth;
    std::vector<int32_t> order(n);
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    for (int32_t e = 0; e < errors && e < n; ++e) {
        std::swap(order[e], order[e + random() % (n - e)]);
        uint32_t& element = d.damaged[order[e]];
        element = random() % 5 == 0 ? 929 : (element + 1 + random() % 928) % 929;
    }
    return d;
}

TEST(RsDecode, MatchesTheStraightforwardDecoderOnDamagedSequences) {
    bz::BuildGfTables();
    std::mt19937 random(4171929u);
    struct Plan {
        int32_t level, runs;
    };
    // Levels 7 and 8 cost the straightforward decoder most, so fewer runs;
    // at level 8 the error counts that end its trials soon.
    const Plan plans[] = {{0, 200}, {1, 300}, {2, 300}, {3, 300}, {4, 200},
                          {5, 150}, {6, 60},  {7, 8},   {8, 6}};
    const int32_t largestLevelErrors[] = {0, 3, 254, 255, 256, 400};
    int accepted = 0, refused = 0;
    for (const Plan& p : plans) {
        const int32_t ecCount = 2 << p.level;
        const int32_t t = (ecCount - 2) / 2;
        for (int32_t run = 0; run < p.runs; ++run) {
            // 0 to 2t + 2 errors.
            const int32_t errors = p.level == 8 ? largestLevelErrors[run]
                                                : static_cast<int32_t>(random() % (2 * t + 3));
            const Damaged d = MakeDamaged(random, ecCount, errors);
            const int32_t n = static_cast<int32_t>(d.truth.size());
            Sequence ours = d.damaged, theirs = d.damaged;
            const int32_t result = bz::RsDecode(ours.data(), n, ecCount - 2);
            const int32_t expected = bztest::reference::RsDecode(theirs.data(), n, ecCount - 2);
            ASSERT_EQ(result, expected) << "level " << p.level << " run " << run << " errors " << errors;
            ASSERT_EQ(ours, theirs) << "level " << p.level << " run " << run << " errors " << errors;
            (result >= 0 ? accepted : refused) += 1;
        }
    }
    EXPECT_GT(accepted, 300);
    EXPECT_GT(refused, 300);
}

}  // namespace
