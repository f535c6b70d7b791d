// The one way from a symbol's codewords to its bytes, for the five
// functions and the engine alike: the sequence's size checks, its
// correction by the corrector the caller names, the length descriptor's
// check and the compaction's expansion, with the designators and the macro
// control block read beside the bytes where the caller wants them.
#ifndef BZDECODE_PIPELINE_DECODE_SEQUENCE_H
#define BZDECODE_PIPELINE_DECODE_SEQUENCE_H

#include <cstdint>
#include <utility>
#include <vector>

#include "core/limits.h"
#include "core/status.h"
#include "core/symbol_facts.h"
#include "ecc/corrector.h"
#include "highlevel/payload.h"
#include "highlevel/text_compaction.h"

namespace bz {

// Where a decoded sequence goes. data holds kDataCapacity bytes and
// receives the bytes and a zero byte, *dataLength their count. fields,
// when not null, receives the designators and the macro block (its bytes
// are left alone), and a sequence whose fields are refused (FieldReading)
// or whose data part holds a value above 928 fails; data may then have
// been written. Without fields, data and *dataLength are written only when
// the decode succeeds.
//
// text says how text values that stand for no character are read (see
// TextControls): the five functions keep the byte 0xFF, the engine reads
// them as the peers do.
struct SequenceOutput {
    uint8_t* data;
    int32_t* dataLength;
    Payload* fields = nullptr;
    TextControls text = TextControls::NoCharacterByte;
};

// A payload with the byte buffer DecodeSequence writes into, as the engine
// reads it (every field, text controls as the peers read them): Output()
// for the call, then Finish() for the payload with its bytes.
struct PayloadDestination {
    Payload payload;
    std::vector<uint8_t> data = std::vector<uint8_t>(static_cast<size_t>(kDataCapacity));
    int32_t length = 0;
    SequenceOutput Output() {
        return SequenceOutput{data.data(), &length, &payload, TextControls::AsPeers};
    }
    Payload Finish() {
        payload.bytes.assign(data.begin(), data.begin() + length);
        return std::move(payload);
    }
};

// codewords: count codewords, data then checkCount check codewords, an
// unreadable one marked kUnreadableCodeword. Corrected in place by
// correct; a null correct takes the sequence as corrected already.
// corrected: kWorkArrayCapacity entries, the corrector's copy of the data
// part, whose first element is the length descriptor checked (with no
// corrector, element 0 of codewords is). counts, when not null, receives
// what the corrector found (zero without one).
//
// Failed when checkCount is negative, count is below checkCount + 1 or
// above kMaxSequenceLength, the corrector refuses, or the descriptor is
// below 1 or above count - checkCount (a mostly unreadable symbol corrects
// to the all-zero sequence, which passes the correction but holds no
// data).
Status DecodeSequence(uint32_t* codewords, int32_t count, int32_t checkCount, Corrector correct,
                      uint32_t* corrected, const SequenceOutput& out,
                      CorrectionCounts* counts = nullptr);

// An already corrected sequence (element 0 the length descriptor,
// ecCount check codewords at the end) into *payload as the engine reads
// it: DecodeSequence with no corrector into a PayloadDestination. False
// where that fails.
bool DecodePayload(const std::vector<uint32_t>& codewords, int32_t ecCount, Payload* payload);

}  // namespace bz

#endif
