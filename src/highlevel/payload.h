// The fields beside a symbol's bytes: its character-set designators and
// its macro control block, read as the compaction walks the codewords.
#ifndef BZDECODE_HIGHLEVEL_PAYLOAD_H
#define BZDECODE_HIGHLEVEL_PAYLOAD_H

#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"
#include "highlevel/run_rule.h"

namespace bz {

// The bytes with what stands beside them in the codewords. The designator
// and macro records are the engine's public ones (bzreader.h), filled here
// once and handed out as they are.
struct Payload {
    std::vector<uint8_t> bytes;
    std::vector<bzreader::Eci> eci;
    bzreader::Macro macro;
};

// What the compaction's walk over the data codewords cw[0 ... end - 1]
// meets beside the bytes, read into payload's eci and macro. refused is
// set where the engine does not take the symbol: a designator whose
// parameters are cut off or no codeword values, or that stands inside a
// byte group of five, or a control block without its segment index. Each
// designator's payloadOffset counts the bytes before it.
struct FieldReading {
    const uint32_t* cw;
    int32_t end;
    Payload* payload;
    bool refused = false;
};

// The listener for DecodeCodewords that fills reading (which must outlive
// the walk).
CodewordWalkListener FieldListener(FieldReading* reading);

}  // namespace bz

#endif
