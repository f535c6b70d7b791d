// Byte compaction: six bytes in five codewords, read as one base-256 number
// written in base 900.
#ifndef BZDECODE_HIGHLEVEL_BYTE_COMPACTION_H
#define BZDECODE_HIGHLEVEL_BYTE_COMPACTION_H

#include <cstdint>

#include "highlevel/run_rule.h"

namespace bz {

// Decodes the byte run that starts at *cursor (2 or more: codewords[*cursor
// - 1] is the latch, 901 or 924) and ends before the first run-ending
// codeword or at count. After 901 the run's last one to five codewords give
// one byte each; after 924, and for every earlier group, five codewords give
// six bytes. A last group after 924 takes the codewords that follow the run
// until it has five, reading up to sequenceLength - 1; a group that the end
// of the sequence cuts off appends nothing and leaves *cursor at
// sequenceLength, which ends decoding. Otherwise *cursor is left after the
// last codeword consumed. Bytes are appended to out.
void DecodeByteRun(const uint32_t* codewords, int32_t count, int32_t sequenceLength,
                   int32_t* cursor, ByteSink* out);

}  // namespace bz

#endif
