// Corrected codewords to the payload and the fields beside it.
#ifndef BZDECODE_READER_PAYLOAD_H
#define BZDECODE_READER_PAYLOAD_H

#include <cstdint>
#include <string>
#include <vector>

namespace bz {
namespace engine {

struct EciField {
    uint32_t designator;    // 925, 926 or 927
    uint32_t value;
    std::size_t payloadOffset;  // payload bytes before it
};

struct MacroField {
    bool present = false;
    int32_t segmentIndex = -1;
    std::string fileId;
    bool lastSegment = false;
};

struct Payload {
    std::vector<uint8_t> bytes;
    std::vector<EciField> eci;
    MacroField macro;
};

// codewords: the corrected sequence, element 0 the length descriptor,
// ecCount error-correction codewords at the end. False when the length
// descriptor does not name the data codewords (1 ... count - ecCount) or
// the compaction does not agree with them: a designator whose parameters
// are cut off or no codeword values, or that stands inside a byte group of
// five, or a control block without its segment index. The bytes are the
// same as the five-function decoder's compaction stages give; each
// designator's payloadOffset counts the bytes before it.
bool DecodePayload(const std::vector<uint32_t>& codewords, int32_t ecCount, Payload* payload);

}  // namespace engine
}  // namespace bz

#endif
