#ifndef BZDECODE_HIGHLEVEL_DECODE_CODEWORDS_H
#define BZDECODE_HIGHLEVEL_DECODE_CODEWORDS_H

#include <cstdint>

namespace bz {

// Expands the data codewords 1 ... count - 1 of a corrected sequence into
// data (3000 bytes: at most 2999 bytes and a zero byte) and sets
// dataLength. count is the symbol length descriptor; sequenceLength is the
// number of codewords in the sequence (data and error correction), which
// bounds every read.
//
// A listener, when given, hears what the walk skips beside the bytes:
// each character-set designator (its codeword at codewords[cursor], with
// bytesBefore bytes produced before it), and the macro control block's 928
// at codewords[cursor]. The bytes are the same with or without one.
struct CodewordWalkListener {
    void* context;
    void (*designator)(void* context, int32_t cursor, int32_t bytesBefore);
    void (*controlBlock)(void* context, int32_t cursor);
};
void DecodeCodewords(const uint32_t* codewords, int32_t count, int32_t sequenceLength,
                     uint8_t* data, int32_t* dataLength,
                     const CodewordWalkListener* listener = nullptr);

}  // namespace bz

#endif
