// What the dispatcher and the three run decoders share: the codewords that
// end a run, the search for the end of a run, and the bounded append of one
// result byte.
#ifndef BZDECODE_HIGHLEVEL_RUN_RULE_H
#define BZDECODE_HIGHLEVEL_RUN_RULE_H

#include <cstdint>

#include "core/limits.h"

namespace bz {

// Codewords with a meaning of their own in the data region.
constexpr uint32_t kTextLatch = 900;
constexpr uint32_t kByteLatch = 901;        // last group: one byte per codeword
constexpr uint32_t kNumericLatch = 902;
constexpr uint32_t kByteShift = 913;        // the next codeword is one byte
constexpr uint32_t kReaderInitialise = 921;  // a flag, no parameters
constexpr uint32_t kByteLatchSix = 924;     // groups of five codewords only
constexpr uint32_t kEciUserDefined = 925;   // one parameter codeword
constexpr uint32_t kEciGeneral = 926;       // two parameter codewords
constexpr uint32_t kEciCharacterSet = 927;  // one parameter codeword
constexpr uint32_t kMacroControlBlock = 928;  // control block, not payload

// True for every codeword that ends a text, numeric or byte run. The
// dispatcher handles exactly these values itself, so every run it hands
// to a run decoder holds at least one codeword or starts on one of them.
inline bool EndsRun(uint32_t codeword) {
    switch (codeword) {
        case kTextLatch:
        case kByteLatch:
        case kNumericLatch:
        case kByteShift:
        case kReaderInitialise:
        case kByteLatchSix:
        case kEciUserDefined:
        case kEciGeneral:
        case kEciCharacterSet:
        case kMacroControlBlock:
            return true;
        default:
            return false;
    }
}

// Index of the first codeword at or after start that ends a run, or count
// when none does before it. Reads codewords[start] ... codewords[count - 1]
// only.
inline int32_t FindRunEnd(const uint32_t* codewords, int32_t start, int32_t count) {
    int32_t i = start;
    while (i < count && !EndsRun(codewords[i])) ++i;
    return i < start ? start : i;
}

// Where the compaction decoders put their bytes: data holds kDataCapacity
// bytes and length counts those written. Append drops every byte once
// kMaxDataBytes are held, so the terminating zero always fits.
struct ByteSink {
    uint8_t* data;
    int32_t length;

    void Append(uint8_t byte) {
        if (length < kMaxDataBytes) {
            data[length] = byte;
            ++length;
        }
    }
};

}  // namespace bz

#endif
