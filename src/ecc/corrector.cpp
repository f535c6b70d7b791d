#include "ecc/corrector.h"

#include <cstddef>
#include <vector>

#include "core/codeword.h"
#include "ecc/erasure_correction.h"
#include "ecc/reed_solomon.h"

namespace bz {

Status CorrectHoldingTwoBack(uint32_t* codewords, int32_t count, int32_t checkCount,
                             uint32_t* corrected, CorrectionCounts* counts) {
    int32_t marks = 0;
    if (codewords != nullptr)
        for (int32_t k = 0; k < count; ++k)
            if (codewords[k] == static_cast<uint32_t>(kUnreadableCodeword)) ++marks;
    if (CorrectCodewords(codewords, count, checkCount, corrected) != Status::Ok) return Status::Failed;
    if (counts != nullptr) *counts = CorrectionCounts{0, marks};
    return Status::Ok;
}

Status CorrectMarkedErasures(uint32_t* codewords, int32_t count, int32_t checkCount,
                             uint32_t* corrected, CorrectionCounts* counts) {
    if (codewords == nullptr || corrected == nullptr || count < 1) return Status::Failed;
    // Every value above 928 (the marks among them) is an erasure to
    // CorrectWithErasures, which works on a sequence of its own.
    std::vector<uint32_t> sequence(codewords, codewords + count);
    const CorrectionOutcome outcome = CorrectWithErasures(&sequence, checkCount, {});
    if (!outcome.accepted) return Status::Failed;
    for (int32_t k = 0; k < count; ++k) codewords[k] = sequence[static_cast<size_t>(k)];
    // The data part, as CorrectCodewords copies it.
    int32_t copyCount = static_cast<int32_t>(codewords[0]);
    if (copyCount < 1) copyCount = 1;
    if (copyCount > count) copyCount = count;
    for (int32_t k = 0; k < copyCount; ++k) corrected[k] = codewords[k];
    if (counts != nullptr) *counts = CorrectionCounts{outcome.errors, outcome.erasures};
    return Status::Ok;
}

}  // namespace bz
