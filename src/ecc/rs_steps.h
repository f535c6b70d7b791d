// The steps of the Reed-Solomon decoder (rs_decode.cpp), exposed for the tests.
#ifndef BZDECODE_ECC_RS_STEPS_H
#define BZDECODE_ECC_RS_STEPS_H

#include <cstdint>

#include "core/limits.h"
#include "core/symbol_facts.h"
#include "ecc/linear_system.h"
#include "ecc/rs_workspace.h"
#include "ecc/syndrome.h"

namespace bz {

// The longest sequence the decoder accepts is kMaxSequenceLength (928):
// beyond it two positions would share one error locator.

// Corrects codewords in place with syndromeCount (= ecCount - 2) syndromes
// and checks the two following ones. Gives the number of errors solved for,
// or -1 when the final check fails, the arguments are out of range
// (count 0 ... 928, syndromeCount 0 ... 510) or the work storage of a large
// level cannot be allocated. Uses stack storage up to 63 errors.
int32_t RsDecode(uint32_t* codewords, int32_t count, int32_t syndromeCount);

// The same on caller-provided storage; syndromeCount / 2 must not exceed
// w.capacity and syndromeCount not 2 x w.capacity.
int32_t RsDecodeWith(const RsWorkspace& w, uint32_t* codewords, int32_t count,
                     int32_t syndromeCount);

// trialMatrix(i, j) = S_(i+j-1), i, j = 1 ... size: the leading size x size
// block of the syndrome matrix, row stride size.
void BuildSyndromeBlock(const RsWorkspace& w, int32_t size);
// The number of errors nu: the size of the largest leading block of the
// t x t syndrome matrix that is non-singular, 0 when none is. When nu > 0,
// locator[0] = 1 and locator[1 ... nu] hold the locator's coefficients.
// Needs S_1 ... S_2t in syndromes; uses the trial storage.
int32_t SolveErrorLocator(const RsWorkspace& w, int32_t t);
// Writes to errorPositions, in ascending order, the positions p < count
// (and p <= 927) with sigma(3^(-p)) = 0 for the locator of degree nu,
// stopping after nu of them. Gives the number found.
int32_t FindErrorPositions(const RsWorkspace& w, int32_t nu, int32_t count);

}  // namespace bz

#endif
