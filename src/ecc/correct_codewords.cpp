#include <cstdint>

#include "core/codeword.h"
#include "core/symbol_facts.h"
#include "ecc/gf929.h"
#include "ecc/reed_solomon.h"
#include "ecc/rs_steps.h"

namespace bz {
namespace {

// A symbol's error-correction level l gives 2^(l+1) codewords, 2 ... 512.
bool IsEcCount(int32_t ecCount) {
    return ecCount >= 2 && ecCount <= 512 && (ecCount & (ecCount - 1)) == 0;
}

}  // namespace

Status CorrectCodewords(uint32_t* codewords, int32_t count, int32_t ecCount,
                        uint32_t* corrected) {
    BuildGfTables();
    // Refused: an ecCount no level gives; a sequence without room for the
    // length descriptor beside its error-correction codewords; one longer
    // than 928, where two positions would share an error locator.
    if (codewords == nullptr || corrected == nullptr) return Status::Failed;
    if (!IsEcCount(ecCount) || count < ecCount + 1 || count > kMaxSequenceLength) return Status::Failed;

    if (RsDecode(codewords, count, ecCount - 2) < 0) return Status::Failed;

    // An unreadable pattern whose true codeword is 0 is invisible to the
    // syndromes (929 acts as 0), so it passed the check as 929; give it the
    // value the check verified.
    for (int32_t k = 0; k < count; ++k)
        if (codewords[k] == static_cast<uint32_t>(kUnreadableCodeword)) codewords[k] = 0;

    // The length descriptor says how much to copy; never more than the
    // sequence holds, and always element 0, so that a descriptor of 0 or
    // less is still seen by the caller.
    const int32_t descriptor = static_cast<int32_t>(codewords[0]);
    int32_t copyCount = descriptor;
    if (copyCount < 1) copyCount = 1;
    if (copyCount > count) copyCount = count;
    for (int32_t k = 0; k < copyCount; ++k) corrected[k] = codewords[k];
    return Status::Ok;
}

}  // namespace bz
