// The one signature every Reed-Solomon corrector of a symbol's sequence
// has, so that the way from codewords to bytes names the corrector it uses
// instead of having a copy of itself for each.
#ifndef BZDECODE_ECC_CORRECTOR_H
#define BZDECODE_ECC_CORRECTOR_H

#include <cstdint>

#include "core/status.h"

namespace bz {

// What a corrector found in an accepted sequence.
struct CorrectionCounts {
    int32_t errors = 0;    // codewords found wrong and corrected (0 where not counted)
    int32_t erasures = 0;  // codewords marked unreadable and filled in
};

// Corrects codewords (count of them: data, then checkCount check
// codewords; an unreadable one marked kUnreadableCodeword) in place. Ok
// when the corrector accepts the result: then no mark is left, corrected
// (kWorkArrayCapacity entries) holds elements 0 ... L - 1 with L the length
// descriptor bounded to 1 ... count, and *counts (when not null) is set.
// Failed otherwise: the sequence may hold partial corrections, corrected
// and *counts are untouched.
using Corrector = Status (*)(uint32_t* codewords, int32_t count, int32_t checkCount,
                             uint32_t* corrected, CorrectionCounts* counts);

// The five functions' corrector, CorrectCodewords: two syndromes held back
// for the final check, every mark taken as the value 0. Counts the marks
// as erasures; errors are not counted.
Status CorrectHoldingTwoBack(uint32_t* codewords, int32_t count, int32_t checkCount,
                             uint32_t* corrected, CorrectionCounts* counts);

// The engine's corrector, CorrectWithErasures: the marks are known
// erasures, and 2 x errors + erasures must stay two below checkCount.
Status CorrectMarkedErasures(uint32_t* codewords, int32_t count, int32_t checkCount,
                             uint32_t* corrected, CorrectionCounts* counts);

}  // namespace bz

#endif
