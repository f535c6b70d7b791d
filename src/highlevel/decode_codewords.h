#ifndef BZDECODE_HIGHLEVEL_DECODE_CODEWORDS_H
#define BZDECODE_HIGHLEVEL_DECODE_CODEWORDS_H

#include <cstdint>

#include "highlevel/run_rule.h"
#include "highlevel/text_compaction.h"

namespace bz {

// Expands the data codewords 1 ... count - 1 of a corrected sequence into
// data (3000 bytes: at most 2999 bytes and a zero byte) and sets
// dataLength. count is the symbol length descriptor; sequenceLength is the
// number of codewords in the sequence (data and error correction), which
// bounds every read.
//
// A listener, when given, hears what the walk skips beside the bytes:
// every character-set designator, between runs and inside byte runs alike,
// and the macro control block (see CodewordWalkListener).
//
// controls says how text values that stand for no character are read (see
// TextControls); the five functions read them as the byte 0xFF.
void DecodeCodewords(const uint32_t* codewords, int32_t count, int32_t sequenceLength,
                     uint8_t* data, int32_t* dataLength,
                     const CodewordWalkListener* listener = nullptr,
                     TextControls controls = TextControls::NoCharacterByte);

}  // namespace bz

#endif
