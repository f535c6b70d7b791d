// What the dispatcher and the three run decoders share: the codewords that
// end a run, the search for the end of a run, the listener a walk of the
// codewords tells what it passes over, and the bounded append of one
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

// True for every codeword that ends a byte run: those that end any run but
// the character-set designators, which a byte run passes over (see
// DesignatorParameters).
inline bool EndsByteRun(uint32_t codeword) {
    switch (codeword) {
        case kEciUserDefined:
        case kEciGeneral:
        case kEciCharacterSet:
            return false;
        default:
            return EndsRun(codeword);
    }
}

// Number of parameter codewords after a character-set designator: 1 for
// 925 and 927, 2 for 926; 0 for every other codeword.
inline int32_t DesignatorParameters(uint32_t codeword) {
    switch (codeword) {
        case kEciUserDefined:
        case kEciCharacterSet:
            return 1;
        case kEciGeneral:
            return 2;
        default:
            return 0;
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

// What a walk of the codewords can be told beside the bytes, when a
// listener is given: each character-set designator, at codewords[cursor],
// with bytesBefore bytes produced before it; insideGroup is true for one
// that stands between two codewords of one byte-compaction group of five
// (where no encoder puts one: the group's bytes are produced after it);
// and the macro control block's 928 at codewords[cursor]. The bytes are
// the same with or without a listener.
struct CodewordWalkListener {
    void* context;
    void (*designator)(void* context, int32_t cursor, int32_t bytesBefore, bool insideGroup);
    void (*controlBlock)(void* context, int32_t cursor);
};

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
