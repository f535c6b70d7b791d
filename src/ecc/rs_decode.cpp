// Peterson-Gorenstein-Zierler decoding: the number of errors from the
// largest non-singular syndrome matrix, the locator from one linear system,
// the positions by searching every position for a root, the values by
// Forney's formula (the solution of the second system); the two syndromes
// held back decide whether to trust it.
#include <cstdint>

#include "core/memory.h"
#include "core/symbol_facts.h"
#include "ecc/error_values.h"
#include "ecc/gf929.h"
#include "ecc/reed_solomon.h"
#include "ecc/rs_steps.h"

namespace bz {

void BuildSyndromeBlock(const RsWorkspace& w, int32_t size) {
    for (int32_t i = 0; i < size; ++i)
        for (int32_t j = 0; j < size; ++j) w.trialMatrix[i * size + j] = w.syndromes[i + j];
}

int32_t FindErrorPositions(const RsWorkspace& w, int32_t nu, int32_t count) {
    // Positions beyond 927 would index past the power table.
    const int32_t limit = count < kMaxSequenceLength ? count : kMaxSequenceLength;
    const int32_t* gfPow = GfTables().gfPow;
    // sigma(y) - 1 by Horner's rule at y = 3^(-p), a batch of positions at
    // once: the loop over the positions has no dependency from one to the
    // next and runs several per vector instruction. a + locator[j] is at
    // most 1856, so one reduction after the product gives what the
    // reduction before it and GfMultiply give.
    constexpr int32_t kBatch = 64;
    int32_t found = 0;
    for (int32_t from = 0; from < limit && found < nu; from += kBatch) {
        const int32_t batch = limit - from < kBatch ? limit - from : kBatch;
        uint32_t y[kBatch];
        uint32_t a[kBatch];
        for (int32_t i = 0; i < batch; ++i) {
            y[i] = static_cast<uint32_t>(gfPow[kFieldSize - 1 - (from + i)]);
            a[i] = 0;
        }
        for (int32_t j = 1; j <= nu; ++j) {
            const uint32_t coefficient = static_cast<uint32_t>(w.locator[j]);
            for (int32_t i = 0; i < batch; ++i)
                a[i] = (a[i] + coefficient) * y[i] % static_cast<uint32_t>(kFieldSize);
        }
        for (int32_t i = 0; i < batch && found < nu; ++i)
            if ((a[i] + 1) % static_cast<uint32_t>(kFieldSize) == 0) w.errorPositions[found++] = from + i;
    }
    return found;
}

int32_t SolveErrorLocator(const RsWorkspace& w, int32_t t) {
    // Each trial solves the locator's own system
    //   S_(nu+i) + sigma_1 S_(nu+i-1) + ... + sigma_nu S_i = 0, i = 1 ... nu,
    // (right side -S_(nu+i)); whether a block is singular does not depend
    // on the right side, so the trial that succeeds has found the locator.
    int32_t trial = t;
    while (trial >= 1) {
        BuildSyndromeBlock(w, trial);
        for (int32_t i = 1; i <= trial; ++i)
            w.trialRightSide[i - 1] = kFieldSize - w.syndromes[trial + i - 1];
        int32_t firstDependentColumn = 0;
        if (SolveOrFindDependentColumn(trial, trial, w.trialMatrix, w.trialRightSide,
                                       w.locator + 1, &firstDependentColumn) == 1) {
            w.locator[0] = 1;
            return trial;
        }
        // Columns 1 ... k of this block are dependent, k = firstDependentColumn.
        // Each smaller block from k x k up holds those columns cut to its
        // own rows, and a combination that vanishes on all rows vanishes on
        // fewer: all of them are singular, and the next trial that can
        // succeed is the block of k - 1.
        //
        // It does succeed: column k gives a recurrence of order k - 1, so
        // row i + 1 of columns 1 ... k - 1 is row i times one fixed matrix.
        // Once such a row depends on those above it, so does every later
        // one; these rows have rank k - 1, so the first k - 1 of them, the
        // block of k - 1, are independent. Hence at most two trials, which
        // the loop does not rely on.
        trial = firstDependentColumn - 1;
    }
    return 0;
}

int32_t RsDecodeWith(const RsWorkspace& w, uint32_t* codewords, int32_t count,
                     int32_t syndromeCount) {
    const int32_t n = count;
    Syndromes(codewords, n, 1, syndromeCount, w.syndromes);

    const int32_t nu = SolveErrorLocator(w, syndromeCount / 2);
    if (nu > 0) {
        // A locator whose roots are not all in the sequence cannot be right.
        if (FindErrorPositions(w, nu, n) < nu) return -1;

        // S_r = Y_1 X_1^r + ... + Y_nu X_nu^r, r = 1 ... nu; the roots are
        // distinct, so the values exist and are found.
        if (ComputeErrorValues(w, nu) != 1) return -1;
        const uint32_t field = static_cast<uint32_t>(kFieldSize);
        for (int32_t c = 0; c < nu; ++c) {
            const int32_t k = n - 1 - w.errorPositions[c];
            codewords[k] =
                (codewords[k] % field + field - static_cast<uint32_t>(w.errorValues[c])) % field;
        }
    }

    // The two syndromes held back must vanish for the corrected sequence.
    int32_t heldBack[2];
    Syndromes(codewords, n, syndromeCount + 1, 2, heldBack);
    if (heldBack[0] != 0 || heldBack[1] != 0) return -1;
    return nu;
}

int32_t RsDecode(uint32_t* codewords, int32_t count, int32_t syndromeCount) {
    if (count < 0 || count > kMaxSequenceLength) return -1;
    if (count > 0 && codewords == nullptr) return -1;
    if (syndromeCount < 0 || syndromeCount > 2 * kLargestErrorCapacity) return -1;

    if (syndromeCount <= 2 * kStackErrorCapacity) {
        // Levels 0 to 6: fixed storage of this call, on its stack (about 18 KB).
        int32_t block[RsWorkspaceSize(kStackErrorCapacity)];
        const RsWorkspace w = CarveRsWorkspace(block, kStackErrorCapacity);
        return RsDecodeWith(w, codewords, count, syndromeCount);
    }
    // Levels 7 and 8: storage for this call's capacity, allocated and
    // released here (up to about 270 KB, too much for a stack).
    const int32_t capacity = syndromeCount / 2 + syndromeCount % 2;
    ScratchArray<int32_t> block(RsWorkspaceSize(capacity));
    if (!block) return -1;
    const RsWorkspace w = CarveRsWorkspace(block.get(), capacity);
    return RsDecodeWith(w, codewords, count, syndromeCount);
}

}  // namespace bz
