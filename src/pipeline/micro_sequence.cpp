#include "pipeline/micro_sequence.h"

#include <cstddef>
#include <vector>

#include "core/symbol_facts.h"

namespace bz {

Status DecodeSequenceWithoutDescriptor(uint32_t* codewords, int32_t count, int32_t checkCount,
                                       Corrector correct, const SequenceOutput& out,
                                       CorrectionCounts* counts) {
    if (counts != nullptr) *counts = CorrectionCounts{};
    if (codewords == nullptr || correct == nullptr || checkCount < 1 || count <= checkCount ||
        count >= kMaxSequenceLength)
        return Status::Failed;
    std::vector<uint32_t> corrected(static_cast<std::size_t>(count));
    if (correct(codewords, count, checkCount, corrected.data(), counts) != Status::Ok) return Status::Failed;
    // The descriptor counts itself and the data codewords.
    std::vector<uint32_t> sequence(static_cast<std::size_t>(count) + 1);
    sequence[0] = static_cast<uint32_t>(count - checkCount + 1);
    for (int32_t k = 0; k < count; ++k) sequence[static_cast<std::size_t>(k) + 1] = codewords[k];
    return DecodeSequence(sequence.data(), count + 1, checkCount, nullptr, nullptr, out);
}

}  // namespace bz
