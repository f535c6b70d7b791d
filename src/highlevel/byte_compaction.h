// Byte compaction: six bytes in five codewords, read as one base-256 number
// written in base 900.
#ifndef BZDECODE_HIGHLEVEL_BYTE_COMPACTION_H
#define BZDECODE_HIGHLEVEL_BYTE_COMPACTION_H

#include <cstdint>

#include "highlevel/run_rule.h"

namespace bz {

// Decodes the byte run that starts at *cursor (2 or more: codewords[*cursor
// - 1] is the latch, 901 or 924) and ends before the first codeword for
// which EndsByteRun holds, or at count (at most sequenceLength).
// Character-set designators do not end it: each is passed over with its
// parameters, whatever they hold, wherever it stands, and told to the
// listener if one is given; only one whose parameters would reach count
// ends the run there. The run's other codewords are its data: after 901
// its last one to five give one byte each; after 924, and for every
// earlier group, five give six bytes, a group taking the next data
// codeword across a designator. A last group after 924 that the data do
// not fill takes the codewords that follow the last data codeword (or the
// latch, when there is none) as they stand, until it has five, reading up
// to sequenceLength - 1; a group that the end of the sequence cuts off
// appends nothing and leaves *cursor at sequenceLength, which ends
// decoding. Otherwise *cursor is left after the last codeword consumed.
// Bytes are appended to out.
void DecodeByteRun(const uint32_t* codewords, int32_t count, int32_t sequenceLength,
                   int32_t* cursor, ByteSink* out,
                   const CodewordWalkListener* listener = nullptr);

}  // namespace bz

#endif
