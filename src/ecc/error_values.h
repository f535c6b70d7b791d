// The error values of the Reed-Solomon decoder, from the locator.
#ifndef BZDECODE_ECC_ERROR_VALUES_H
#define BZDECODE_ECC_ERROR_VALUES_H

#include <cstdint>

#include "ecc/rs_workspace.h"

namespace bz {

// errorValues[c] = Y_c, c = 0 ... nu - 1, the one solution of
//   S_r = Y_1 X_1^r + ... + Y_nu X_nu^r, r = 1 ... nu, X_c = 3^errorPositions[c],
// each 0 ... 928. Needs S_1 ... S_nu in syndromes, the locator of degree nu
// and nu distinct positions 0 ... 927 that are its roots; uses evaluator.
// 1 when written; 0 when the locator's derivative vanishes at a position,
// which it cannot at distinct roots.
int32_t ComputeErrorValues(const RsWorkspace& w, int32_t nu);

}  // namespace bz

#endif
