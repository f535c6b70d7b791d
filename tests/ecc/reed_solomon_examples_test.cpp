// The decoder on small sequences whose every value can be worked out by
// hand, and on its individual steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/memory.h"
#include "ecc/error_values.h"
#include "ecc/gf929.h"
#include "ecc/reed_solomon.h"
#include "ecc/rs_steps.h"
#include "ecc/syndrome.h"
#include "support/symbol_builder.h"

namespace {

using Sequence = std::vector<uint32_t>;

int64_t Mod(int64_t v) { return ((v % 929) + 929) % 929; }

// The monic polynomial with the given roots, highest power first, as a
// sequence of length n (leading zeros in front).
Sequence PolynomialWithRoots(const std::vector<int64_t>& roots, size_t n) {
    std::vector<int64_t> p{1};
    for (int64_t r : roots) {
        std::vector<int64_t> next(p.size() + 1, 0);
        for (size_t i = 0; i < p.size(); ++i) {
            next[i] = Mod(next[i] + p[i]);
            next[i + 1] = Mod(next[i + 1] - r * p[i]);
        }
        p = next;
    }
    Sequence out(n - p.size(), 0);
    for (int64_t v : p) out.push_back(static_cast<uint32_t>(v));
    return out;
}

const Sequence kSix = {2, 1, 396, 727, 440, 387};
const Sequence kSixZero = {2, 0, 516, 4, 801, 794};
const Sequence kFour = {2, 1, 683, 675};

TEST(RsExamples, TestEncoderGivesTheWorkedSequences) {
    EXPECT_EQ(bztest::AppendErrorCorrection({2, 1}, 4), kSix);
    EXPECT_EQ(bztest::AppendErrorCorrection({2, 0}, 4), kSixZero);
    EXPECT_EQ(bztest::AppendErrorCorrection({2, 1}, 2), kFour);
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(bz::Syndrome(kSix.data(), 6, j), 0) << j;
        EXPECT_EQ(bz::Syndrome(kSixZero.data(), 6, j), 0) << j;
    }
}

TEST(RsExamples, SyndromeOfASingleError) {
    // An error e in element k of n gives S_j = e x 3^(j (n - 1 - k)).
    Sequence v = kSix;
    v[1] = 1 + 5;
    for (int j = 1; j <= 4; ++j) {
        int64_t expected = 5;
        for (int i = 0; i < j * 4; ++i) expected = expected * 3 % 929;
        EXPECT_EQ(bz::Syndrome(v.data(), 6, j), expected) << j;
    }
    EXPECT_EQ(bz::Syndrome(v.data(), 0, 1), 0);  // empty sequence
}

TEST(RsExamples, SyndromesInOnePassEqualSyndromeOneByOne) {
    // A sequence with errors, so that the syndromes are not all 0.
    Sequence v = bztest::AppendErrorCorrection(
        {20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 16);
    v[3] = 929;
    v[9] = 500;
    v[30] = 1;
    const int32_t n = static_cast<int32_t>(v.size());
    // Horner's rule written out here in 64 bits, as the definition V(3^j).
    auto direct = [&](int j) {
        int64_t y = 1, sum = 0;
        for (int i = 0; i < j; ++i) y = y * 3 % 929;
        for (int32_t k = 0; k < n; ++k) sum = (sum * y + v[k] % 929) % 929;
        return static_cast<int32_t>(sum);
    };
    for (int first : {1, 5, 17, 927, 1000}) {
        for (int number : {0, 1, 2, 7, 8, 9, 20}) {
            std::vector<int32_t> out(number + 1, -7);
            bz::Syndromes(v.data(), n, first, number, out.data());
            for (int i = 0; i < number; ++i) {
                ASSERT_EQ(out[i], bz::Syndrome(v.data(), n, first + i));
                ASSERT_EQ(out[i], direct(first + i)) << first + i;
            }
            ASSERT_EQ(out[number], -7) << "wrote past the requested syndromes";
        }
    }
}

struct DamageCase {
    const char* what;
    Sequence sequence;
    int ecCount;
    std::vector<std::pair<int, uint32_t>> damage;  // element, value
    int expectedErrors;                            // RsDecode result
    Sequence expectedAfter;                        // the sequence after CorrectCodewords
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class RsDamageTable : public ::testing::TestWithParam<DamageCase> {};

TEST_P(RsDamageTable, DecodesAsWorkedOut) {
    const DamageCase& c = GetParam();
    Sequence v = c.sequence;
    for (const auto& d : c.damage) v[d.first] = d.second;

    Sequence byRs = v;
    EXPECT_EQ(bz::RsDecode(byRs.data(), static_cast<int32_t>(byRs.size()), c.ecCount - 2),
              c.expectedErrors);

    Sequence corrected(3000, 77777);
    const bz::Status result =
        bz::CorrectCodewords(v.data(), static_cast<int32_t>(v.size()), c.ecCount, corrected.data());
    if (c.expectedErrors < 0) {
        EXPECT_EQ(result, bz::Status::Failed);
        EXPECT_EQ(corrected[0], 77777u) << "corrected copy written on failure";
        return;
    }
    EXPECT_EQ(result, bz::Status::Ok);
    EXPECT_EQ(v, c.expectedAfter);
    const uint32_t length = c.expectedAfter[0];
    for (uint32_t k = 0; k < length; ++k) EXPECT_EQ(corrected[k], c.expectedAfter[k]) << k;
    EXPECT_EQ(corrected[length], 77777u) << "copied past the length descriptor";
}

INSTANTIATE_TEST_SUITE_P(
    RsExamples, RsDamageTable,
    ::testing::Values(
        DamageCase{"intact", kSix, 4, {}, 0, kSix},
        DamageCase{"element1to5", kSix, 4, {{1, 5}}, 1, kSix},
        DamageCase{"element1unreadable", kSix, 4, {{1, 929}}, 1, kSix},
        DamageCase{"descriptorWrong", kSix, 4, {{0, 928}}, 1, kSix},
        DamageCase{"lastElementWrong", kSix, 4, {{5, 0}}, 1, kSix},
        DamageCase{"ecElementUnreadable", kSix, 4, {{3, 929}}, 1, kSix},
        // Codeword 0 read as unreadable: the syndromes cannot see it, and
        // the element becomes the 0 that the check verified.
        DamageCase{"unreadableZero", kSixZero, 4, {{1, 929}}, 0, kSixZero},
        DamageCase{"twoErrors", kSix, 4, {{1, 5}, {3, 728}}, -1, {}},
        DamageCase{"twoUnreadable", kSix, 4, {{2, 929}, {4, 929}}, -1, {}},
        DamageCase{"detectOnlyIntact", kFour, 2, {}, 0, kFour},
        DamageCase{"detectOnly0", kFour, 2, {{0, 3}}, -1, {}},
        DamageCase{"detectOnly1", kFour, 2, {{1, 929}}, -1, {}},
        DamageCase{"detectOnly2", kFour, 2, {{2, 682}}, -1, {}},
        DamageCase{"detectOnly3", kFour, 2, {{3, 0}}, -1, {}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.what); });

TEST(RsExamples, CorrectionFailingOneHeldBackSyndromeIsRejected) {
    // With E = 4 the decoder corrects with S_1, S_2 and checks S_3, S_4.
    // A sequence with S_1 = S_2 = S_3 = 0 but S_4 != 0 (its polynomial has
    // the roots 3, 9, 27 but not 81), hit by one error, is corrected back to
    // exactly that sequence, which the check must then refuse; likewise
    // for S_3 != 0 with S_4 = 0 (roots 3, 9, 81).
    struct Case {
        std::vector<int64_t> roots;
        int zeroHeldBack, nonZeroHeldBack;
    };
    const Case cases[] = {{{3, 9, 27}, 3, 4}, {{3, 9, 81}, 4, 3}};
    for (const Case& c : cases) {
        const Sequence target = PolynomialWithRoots(c.roots, 6);
        ASSERT_EQ(bz::Syndrome(target.data(), 6, 1), 0);
        ASSERT_EQ(bz::Syndrome(target.data(), 6, 2), 0);
        ASSERT_EQ(bz::Syndrome(target.data(), 6, c.zeroHeldBack), 0);
        ASSERT_NE(bz::Syndrome(target.data(), 6, c.nonZeroHeldBack), 0);

        Sequence v = target;
        v[0] = (v[0] + 7) % 929;
        EXPECT_EQ(bz::RsDecode(v.data(), 6, 2), -1);
        EXPECT_EQ(v, target) << "the error was located and subtracted before the check";
    }
    // The control: a true codeword (all four roots) with the same error.
    const Sequence codeword = PolynomialWithRoots({3, 9, 27, 81}, 6);
    Sequence v = codeword;
    v[0] = (v[0] + 7) % 929;
    EXPECT_EQ(bz::RsDecode(v.data(), 6, 2), 1);
    EXPECT_EQ(v, codeword);
}

TEST(RsExamples, LocatorRootOutsideTheSequenceFailsBeforeAnyChange) {
    // Two errors in the last two elements of the six (positions 0 and 1)
    // chosen so that S_1 and S_2 look like one error e at position 10:
    // Y0 + 3 Y1 = e 3^10 and Y0 + 9 Y1 = e 3^20. The locator's only root is
    // then position 10, beyond the sequence.
    auto power = [](int exponent) {
        int64_t v = 1;
        for (int i = 0; i < exponent; ++i) v = v * 3 % 929;
        return v;
    };
    auto inverse = [&](int64_t v) {  // v^927 = v^-1
        int64_t r = 1, b = v % 929;
        for (int k = 927; k > 0; k >>= 1, b = b * b % 929)
            if (k & 1) r = r * b % 929;
        return r;
    };
    const int64_t e = 5;
    const int64_t y1 = Mod(e * (power(20) - power(10)) * inverse(6));
    const int64_t y0 = Mod(e * power(10) - 3 * y1);
    Sequence v = kSix;
    v[5] = static_cast<uint32_t>(Mod(v[5] + y0));
    v[4] = static_cast<uint32_t>(Mod(v[4] + y1));
    ASSERT_EQ(bz::Syndrome(v.data(), 6, 1), Mod(e * power(10)));
    ASSERT_EQ(bz::Syndrome(v.data(), 6, 2), Mod(e * power(20)));
    const Sequence damaged = v;
    EXPECT_EQ(bz::RsDecode(v.data(), 6, 2), -1);
    EXPECT_EQ(v, damaged) << "no value may be subtracted for a position not found";

    // The same on storage whose position list holds a stale position (2):
    // going on with it would change element 3.
    std::vector<int32_t> block(bz::RsWorkspaceSize(1), 0);
    const bz::RsWorkspace w = bz::CarveRsWorkspace(block.data(), 1);
    w.errorPositions[0] = 2;
    EXPECT_EQ(bz::RsDecodeWith(w, v.data(), 6, 2), -1);
    EXPECT_EQ(v, damaged) << "a stale position was used";
}

TEST(RsExamples, PivotIsTheLargestEntryAndTheUpperOneOnTies) {
    // Column 1 holds 5, 7, 7: row 2 becomes the pivot row. Row 1 of the
    // destroyed matrix then holds row 2 as it was (no later step touches it).
    std::vector<int32_t> a = {5, 1, 2,   //
                              7, 3, 4,   //
                              7, 10, 20};
    const std::vector<int32_t> original = a;
    std::vector<int32_t> b = {1, 2, 3};
    const std::vector<int32_t> originalB = b;
    std::vector<int32_t> x(3, -5);
    ASSERT_EQ(bz::SolveLinearSystem(3, 3, a.data(), b.data(), x.data()), 1);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[1], 3);
    EXPECT_EQ(a[2], 4);
    EXPECT_EQ(b[0], 2);
    // And the solution satisfies the original equations.
    for (int r = 0; r < 3; ++r) {
        int64_t sum = 0;
        for (int c = 0; c < 3; ++c) sum += static_cast<int64_t>(original[r * 3 + c]) * x[c];
        EXPECT_EQ(sum % 929, originalB[r]) << r;
    }
}

TEST(RsExamples, SolvesSystemsOfManySizesWithAStride) {
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>((state >> 8) % 929);
    };
    for (int m : {1, 2, 5, 17, 63, 128, 255}) {
        const int stride = m + 3;  // a leading block of a larger matrix
        std::vector<int32_t> a(static_cast<size_t>(m) * stride, 999), b(m), x(m, 0);
        for (int r = 0; r < m; ++r)
            for (int c = 0; c < m; ++c) a[r * stride + c] = next();
        for (int r = 0; r < m; ++r) b[r] = next();
        const auto original = a;
        const auto originalB = b;
        if (bz::SolveLinearSystem(m, stride, a.data(), b.data(), x.data()) != 1) {
            ADD_FAILURE() << "random matrix of size " << m << " found singular";
            continue;
        }
        for (int r = 0; r < m; ++r) {
            int64_t sum = 0;
            for (int c = 0; c < m; ++c) sum += static_cast<int64_t>(original[r * stride + c]) * x[c];
            ASSERT_EQ(sum % 929, originalB[r]) << "size " << m << " row " << r;
        }
        // Entries outside the leading block are never touched.
        for (int r = 0; r < m; ++r)
            for (int c = m; c < stride; ++c) ASSERT_EQ(a[r * stride + c], 999);
    }
}

TEST(RsExamples, SingularSystemLeavesTheSolution) {
    struct Case {
        int m;
        std::vector<int32_t> a;
    };
    const Case cases[] = {
        {2, {1, 2, 2, 4}},                    // second row twice the first
        {3, {0, 1, 2, 0, 3, 4, 0, 5, 6}},     // zero column
        {3, {1, 2, 3, 4, 5, 6, 5, 7, 9}},     // row 3 = row 1 + row 2
        {1, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> a = c.a, b(c.m, 1), x(c.m, 4242);
        EXPECT_EQ(bz::SolveLinearSystem(c.m, c.m, a.data(), b.data(), x.data()), 0);
        for (int32_t v : x) EXPECT_EQ(v, 4242);
    }
    int32_t dummy = 0;
    EXPECT_EQ(bz::SolveLinearSystem(256, 256, &dummy, &dummy, &dummy), 0) << "too large";
}

// The steps on a workspace of their own.
class RsSteps : public ::testing::Test {
protected:
    std::vector<int32_t> block = std::vector<int32_t>(bz::RsWorkspaceSize(8), -1);
    bz::RsWorkspace w = bz::CarveRsWorkspace(block.data(), 8);

    // sigma(x) = (1 - X_1 x) ... (1 - X_nu x), X = 3^p, into locator[1 ... nu]
    // as sigma_nu ... sigma_1.
    void SetLocator(const std::vector<int>& positions) {
        std::vector<int64_t> sigma{1};  // sigma[i] = coefficient of x^i
        for (int p : positions) {
            int64_t x = 1;
            for (int i = 0; i < p; ++i) x = x * 3 % 929;
            std::vector<int64_t> next(sigma.size() + 1, 0);
            for (size_t i = 0; i < sigma.size(); ++i) {
                next[i] = Mod(next[i] + sigma[i]);
                next[i + 1] = Mod(next[i + 1] - x * sigma[i]);
            }
            sigma = next;
        }
        const int nu = static_cast<int>(positions.size());
        w.locator[0] = 1;
        for (int j = 1; j <= nu; ++j) w.locator[j] = static_cast<int32_t>(sigma[nu + 1 - j]);
    }
};

TEST_F(RsSteps, WorkspaceViewsDoNotOverlapAndFillTheBlock) {
    const int32_t* end = block.data() + block.size();
    const int32_t* last = w.errorValues + w.capacity;
    EXPECT_EQ(last, end);
    EXPECT_EQ(w.trialMatrix - w.syndromes, 16);
    EXPECT_EQ(w.trialRightSide - w.trialMatrix, 64);
    EXPECT_EQ(w.locator - w.trialRightSide, 8);
    EXPECT_EQ(w.errorPositions - w.locator, 9);
    EXPECT_EQ(w.evaluator - w.errorPositions, 8);
    EXPECT_EQ(w.errorValues - w.evaluator, 8);
}

TEST_F(RsSteps, SyndromeBlockIsHankel) {
    for (int j = 0; j < 8; ++j) w.syndromes[j] = 100 + j;
    bz::BuildSyndromeBlock(w, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(w.trialMatrix[(i - 1) * 3 + (j - 1)], 100 + (i + j - 1) - 1);
}

TEST_F(RsSteps, FindsTheRootsOfAKnownLocator) {
    SetLocator({3, 40, 500});
    EXPECT_EQ(bz::FindErrorPositions(w, 3, 600), 3);
    EXPECT_EQ(w.errorPositions[0], 3);
    EXPECT_EQ(w.errorPositions[1], 40);
    EXPECT_EQ(w.errorPositions[2], 500);
    // A root beyond the sequence is not found.
    EXPECT_EQ(bz::FindErrorPositions(w, 3, 500), 2);
    // Positions past 927 do not exist, whatever count says.
    SetLocator({927});
    EXPECT_EQ(bz::FindErrorPositions(w, 1, 5000), 1);
    EXPECT_EQ(w.errorPositions[0], 927);
}

TEST_F(RsSteps, ErrorValuesAreThoseThatGaveTheSyndromes) {
    // Errors Y at positions p: S_r = sum Y 3^(p r), r = 1 ... 3.
    const std::vector<int> positions = {0, 1, 5};
    const int64_t values[] = {7, 100, 928};
    for (int r = 1; r <= 3; ++r) {
        int64_t s = 0;
        for (size_t c = 0; c < positions.size(); ++c) {
            int64_t x = 1;
            for (int i = 0; i < positions[c] * r; ++i) x = x * 3 % 929;
            s += values[c] * x;
        }
        w.syndromes[r - 1] = static_cast<int32_t>(s % 929);
    }
    SetLocator(positions);
    for (size_t c = 0; c < positions.size(); ++c) w.errorPositions[c] = positions[c];
    ASSERT_EQ(bz::ComputeErrorValues(w, 3), 1);
    for (size_t c = 0; c < positions.size(); ++c) EXPECT_EQ(w.errorValues[c], values[c]) << c;
    // A position listed twice is no pair of distinct roots: the derivative
    // of (1 - X x)^2 vanishes at its root.
    SetLocator({4, 4});
    w.errorPositions[0] = w.errorPositions[1] = 4;
    EXPECT_EQ(bz::ComputeErrorValues(w, 2), 0);
}

TEST(RsExamples, RefusesArgumentsOutsideTheCode) {
    // All-zero sequences pass every syndrome, so only the refusal can fail them.
    struct Case {
        int count, ecCount;
    };
    const Case cases[] = {
        {929, 4},   {1000, 4}, {10, 0},  {10, 1},  {10, 3}, {10, 6},
        {10, -4},   {2000, 1024}, {4, 4}, {3, 4},  {8, 8},  {512, 512},
    };
    for (const Case& c : cases) {
        Sequence v(static_cast<size_t>(c.count), 0);
        Sequence corrected(3000, 5);
        EXPECT_EQ(bz::CorrectCodewords(v.data(), c.count, c.ecCount, corrected.data()), bz::Status::Failed)
            << c.count << " " << c.ecCount;
        EXPECT_EQ(corrected[0], 5u);
    }
    Sequence v(928, 0), corrected(3000, 5);
    EXPECT_EQ(bz::CorrectCodewords(v.data(), 928, 512, corrected.data()), bz::Status::Ok) << "the largest symbol";
    EXPECT_EQ(bz::CorrectCodewords(v.data(), 5, 4, corrected.data()), bz::Status::Ok) << "the smallest at E = 4";
    EXPECT_EQ(bz::CorrectCodewords(nullptr, 5, 4, corrected.data()), bz::Status::Failed);
    EXPECT_EQ(bz::CorrectCodewords(v.data(), 5, 4, nullptr), bz::Status::Failed);
    EXPECT_EQ(bz::RsDecode(v.data(), 929, 2), -1);
    EXPECT_EQ(bz::RsDecode(v.data(), -1, 2), -1);
    EXPECT_EQ(bz::RsDecode(v.data(), 10, 511), -1);
    EXPECT_EQ(bz::RsDecode(v.data(), 10, -1), -1);
}

TEST(RsExamples, CopyStaysInsideTheSequence) {
    struct Case {
        uint32_t descriptor;
        size_t copied;
    };
    // Data of three codewords with the given descriptor, E = 4: seven elements.
    const Case cases[] = {{0, 1}, {1, 1}, {3, 3}, {7, 7}, {8, 7}, {900, 7}};
    for (const Case& c : cases) {
        const Sequence truth = bztest::AppendErrorCorrection({c.descriptor, 11, 12}, 4);
        // Exactly sized, so a read past the end is caught by the sanitizer.
        Sequence v = truth;
        v.shrink_to_fit();
        Sequence corrected(3000, 55555);
        ASSERT_EQ(bz::CorrectCodewords(v.data(), 7, 4, corrected.data()), bz::Status::Ok) << c.descriptor;
        for (size_t k = 0; k < c.copied; ++k) EXPECT_EQ(corrected[k], truth[k]);
        EXPECT_EQ(corrected[c.copied], 55555u) << c.descriptor;
    }
}

TEST(RsExamples, StackStorageUpToLevelSixLargeLevelsAllocateAndRelease) {
    for (int ecCount : {2, 4, 8, 16, 32, 64, 128, 256, 512}) {
        const Sequence truth = bztest::AppendErrorCorrection(Sequence(20, 3), ecCount);
        Sequence v = truth;
        v[7] = 100;
        Sequence corrected(3000, 0);
        bz::testing::ResetAllocationCount();
        const long outstanding = bz::testing::OutstandingBlocks();
        const bz::Status result = bz::CorrectCodewords(v.data(), static_cast<int32_t>(v.size()),
                                                    ecCount, corrected.data());
        EXPECT_EQ(bz::testing::OutstandingBlocks(), outstanding) << ecCount;
        EXPECT_EQ(bz::testing::AllocationCount(), ecCount > 128 ? 1 : 0) << ecCount;
        EXPECT_EQ(result, ecCount == 2 ? bz::Status::Failed : bz::Status::Ok) << ecCount;
        if (ecCount > 2) {
            EXPECT_EQ(v, truth);
        }
    }
}

TEST(RsExamples, FailedAllocationOfLargeStorageFails) {
    for (int ecCount : {256, 512}) {
        Sequence v = bztest::AppendErrorCorrection(Sequence(20, 3), ecCount);
        Sequence corrected(3000, 9);
        bz::testing::FailAllocationsAfter(0);
        const bz::Status result = bz::CorrectCodewords(v.data(), static_cast<int32_t>(v.size()),
                                                    ecCount, corrected.data());
        bz::testing::FailAllocationsAfter(-1);
        EXPECT_EQ(result, bz::Status::Failed) << ecCount;
        EXPECT_EQ(corrected[0], 9u);
    }
    // Levels up to 6 need no allocation and so cannot fail for want of one.
    Sequence v = bztest::AppendErrorCorrection(Sequence(20, 3), 128);
    Sequence corrected(3000, 9);
    bz::testing::FailAllocationsAfter(0);
    const bz::Status result =
        bz::CorrectCodewords(v.data(), static_cast<int32_t>(v.size()), 128, corrected.data());
    bz::testing::FailAllocationsAfter(-1);
    EXPECT_EQ(result, bz::Status::Ok);
}

}  // namespace
