#include "pipeline/decode_sequence.h"

#include "core/codeword.h"
#include "core/symbol_facts.h"
#include "highlevel/decode_codewords.h"

namespace bz {

Status DecodeSequence(uint32_t* codewords, int32_t count, int32_t checkCount, Corrector correct,
                      uint32_t* corrected, const SequenceOutput& out, CorrectionCounts* counts) {
    if (counts != nullptr) *counts = CorrectionCounts{};
    // The sequence must hold at least the length descriptor and the check
    // codewords; an empty one would pass every check. Beyond 928 codewords
    // two positions would share an error locator.
    if (codewords == nullptr || checkCount < 0 || count < checkCount + 1 || count > kMaxSequenceLength)
        return Status::Failed;
    if (correct != nullptr && correct(codewords, count, checkCount, corrected, counts) != Status::Ok)
        return Status::Failed;

    // The descriptor counts itself and the data codewords, never the check
    // codewords.
    const int64_t descriptor = correct != nullptr ? corrected[0] : codewords[0];
    if (descriptor < 1 || descriptor > count - checkCount) return Status::Failed;
    const int32_t end = static_cast<int32_t>(descriptor);

    if (out.fields == nullptr) {
        DecodeCodewords(codewords, end, count, out.data, out.dataLength, nullptr, out.text);
        return Status::Ok;
    }
    // Corrected data holds codewords only; a mark or stray value means the
    // sequence was not corrected.
    for (int32_t i = 0; i < end; ++i)
        if (codewords[i] > static_cast<uint32_t>(kUnreadableCodeword - 1)) return Status::Failed;
    FieldReading reading{codewords, end, out.fields};
    const CodewordWalkListener listener = FieldListener(&reading);
    DecodeCodewords(codewords, end, count, out.data, out.dataLength, &listener, out.text);
    return reading.refused ? Status::Failed : Status::Ok;
}

bool DecodePayload(const std::vector<uint32_t>& codewords, int32_t ecCount, Payload* payload) {
    if (payload == nullptr) return false;
    *payload = Payload{};
    if (codewords.size() > static_cast<size_t>(kMaxSequenceLength)) return false;
    std::vector<uint32_t> sequence = codewords;
    PayloadDestination to;
    const Status status = DecodeSequence(sequence.data(), static_cast<int32_t>(sequence.size()),
                                         ecCount, nullptr, nullptr, to.Output());
    *payload = to.Finish();
    return status == Status::Ok;
}

}  // namespace bz
