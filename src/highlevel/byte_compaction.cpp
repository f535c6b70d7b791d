#include "highlevel/byte_compaction.h"

#include "highlevel/run_rule.h"

namespace bz {
namespace {

constexpr int32_t kGroupCodewords = 5;
constexpr int32_t kGroupBytes = 6;

}  // namespace

void DecodeByteRun(const uint32_t* codewords, int32_t count, int32_t sequenceLength,
                   int32_t* cursor, ByteSink* out) {
    const bool lastGroupSingleBytes = codewords[*cursor - 1] == kByteLatch;
    const int32_t n = FindRunEnd(codewords, *cursor, count) - *cursor;
    const int32_t groups = (n - 1) / kGroupCodewords + 1;  // 1 also for n = 0

    for (int32_t g = 0; g < groups; ++g) {
        if (g == groups - 1 && lastGroupSingleBytes) {
            const int32_t remaining = n - kGroupCodewords * (groups - 1);
            for (int32_t i = 0; i < remaining; ++i) {
                out->Append(static_cast<uint8_t>(codewords[*cursor] & 0xFF));
                ++*cursor;
            }
            continue;
        }
        // Only a last group after 924 can run into the end of the sequence.
        if (*cursor + kGroupCodewords > sequenceLength) {
            *cursor = sequenceLength;
            return;
        }
        // Unsigned arithmetic: exact for codewords up to 929 (the value
        // stays below 2^50), and for any other value the wrap-around modulo
        // 2^64 still leaves the low 48 bits, the six bytes, exact.
        uint64_t value = 0;
        for (int32_t i = 0; i < kGroupCodewords; ++i) value = value * 900 + codewords[*cursor + i];
        *cursor += kGroupCodewords;
        for (int32_t k = 0; k < kGroupBytes; ++k)
            out->Append(static_cast<uint8_t>((value >> (8 * (kGroupBytes - 1 - k))) & 0xFF));
    }
}

}  // namespace bz
