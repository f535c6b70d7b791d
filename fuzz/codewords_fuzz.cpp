// The codeword stages on arbitrary sequences: error correction (the
// decoder's and the engine's, with erasures) and the compaction stages,
// with any lengths and error-correction counts. Nothing is read or written
// outside the arrays; results stay within their ranges.
//
// Input: count, error-correction count and length descriptor, then the
// codewords (16 bits each, taken modulo 930, 929 being the unreadable mark).
#include <vector>

#include "core/limits.h"
#include "ecc/reed_solomon.h"
#include "fuzz_input.h"
#include "highlevel/decode_codewords.h"
#include "reader/erasure_correction.h"
#include "reader/payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    const int32_t count = in.In(0, bz::kMaxSequenceLength + 4);
    const int32_t ecCount = in.In(0, 520);
    const bool forceDescriptor = in.Byte() & 1;
    std::vector<uint32_t> codewords(bz::kWorkArrayCapacity, 0);
    for (int32_t k = 0; k < count; ++k) codewords[static_cast<size_t>(k)] = in.U16() % 930;
    if (forceDescriptor && count > 0) codewords[0] = static_cast<uint32_t>(in.In(0, 1000));

    // The compaction stages read only the sequence they are given.
    std::vector<uint8_t> bytes(bz::kDataCapacity, 0xEE);
    int32_t length = -1;
    bz::DecodeCodewords(codewords.data(), static_cast<int32_t>(codewords[0] % 1000), count,
                        bytes.data(), &length);
    bzfuzz::Check(length >= 0 && length <= bz::kMaxDataBytes, "compaction length in range");
    bzfuzz::Check(bytes[static_cast<size_t>(length)] == 0, "compaction ends with a zero");

    // The decoder's correction.
    std::vector<uint32_t> sequence = codewords;
    std::vector<uint32_t> corrected(bz::kWorkArrayCapacity, 7);
    if (bz::CorrectCodewords(sequence.data(), count, ecCount, corrected.data()) == bz::Status::Ok) {
        for (int32_t k = 0; k < count; ++k)
            bzfuzz::Check(sequence[static_cast<size_t>(k)] <= 928, "corrected values are codewords");
    }

    // The engine's correction with erasures and its payload.
    std::vector<uint32_t> engine(codewords.begin(), codewords.begin() + count);
    std::vector<int32_t> erasures;
    const int32_t erasureCount = in.In(0, 40);
    for (int32_t k = 0; k < erasureCount; ++k) erasures.push_back(in.In(-5, count + 5));
    const bz::engine::CorrectionOutcome outcome =
        bz::engine::CorrectWithErasures(&engine, ecCount, erasures);
    if (outcome.accepted) {
        bzfuzz::Check(2 * outcome.errors + outcome.erasures <= ecCount - 2, "the margin holds");
        for (uint32_t v : engine) bzfuzz::Check(v <= 928, "corrected values are codewords");
        bz::engine::Payload payload;
        if (bz::engine::DecodePayload(engine, ecCount, &payload))
            bzfuzz::Check(payload.bytes.size() <= static_cast<size_t>(bz::kMaxDataBytes),
                          "payload within the buffer");
    }
    return 0;
}
