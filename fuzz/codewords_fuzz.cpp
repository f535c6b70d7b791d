// The codeword stages on arbitrary sequences: error correction (the
// decoder's and the engine's, with erasures) and the compaction stages,
// with any lengths and error-correction counts. Nothing is read or written
// outside the arrays; results stay within their ranges. Random words lie
// far from every codeword, so half the inputs instead damage a valid
// sequence of any level (up to 512 check codewords) with as many errors
// and erasures as they ask for: within the correctors' capacity the sent
// codewords must come back exactly.
//
// Input: a mode byte. Arbitrary: count, error-correction count and length
// descriptor, then the codewords (16 bits each, taken modulo 930, 929
// being the unreadable mark). Damaged: level, data count, errors, erasures
// and a seed from which the data and the damage are drawn.
#include <algorithm>
#include <vector>

#include "core/limits.h"
#include "ecc/reed_solomon.h"
#include "fuzz_input.h"
#include "highlevel/decode_codewords.h"
#include "reader/erasure_correction.h"
#include "reader/payload.h"
#include "support/symbol_builder.h"

namespace {

// A small generator, so that a few input bytes draw hundreds of errors.
struct Draw {
    uint64_t state;
    uint32_t Below(uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>((state >> 33) % n);
    }
};

void DamagedSequence(bzfuzz::Input* in) {
    const int32_t ecCount = 2 << in->In(0, 8);
    const int32_t dataCount = in->In(1, bz::kMaxSequenceLength - ecCount);
    const int32_t errorCount = in->In(0, ecCount / 2 + 2);
    const int32_t erasureCount = in->In(0, ecCount + 2);
    Draw draw{static_cast<uint64_t>(in->U16()) << 16 | in->U16()};
    std::vector<uint32_t> data(static_cast<size_t>(dataCount));
    data[0] = static_cast<uint32_t>(dataCount);
    for (size_t k = 1; k < data.size(); ++k) data[k] = draw.Below(929);
    const std::vector<uint32_t> sent = bztest::AppendErrorCorrection(data, ecCount);
    const int32_t count = static_cast<int32_t>(sent.size());

    std::vector<uint32_t> received = sent;
    for (int32_t e = 0; e < errorCount; ++e) {
        const size_t at = draw.Below(static_cast<uint32_t>(count));
        received[at] = (sent[at] + 1 + draw.Below(929)) % 930;  // never the sent value
    }
    // The decoder takes 929 for 0, so a mark on a true 0 is no error.
    int32_t decoderErrors = 0;
    for (int32_t k = 0; k < count; ++k)
        decoderErrors += (received[k] == 929 ? 0 : received[k]) != sent[k];
    std::vector<uint32_t> v = received;
    std::vector<uint32_t> corrected(bz::kWorkArrayCapacity, 7);
    const bz::Status status = bz::CorrectCodewords(v.data(), count, ecCount, corrected.data());
    if (2 * decoderErrors <= ecCount - 2) {
        bzfuzz::Check(status == bz::Status::Ok && v == sent, "within capacity, the sent codewords");
        bzfuzz::Check(std::equal(data.begin(), data.end(), corrected.begin()) &&
                          corrected[data.size()] == 7,
                      "within capacity, the data part and nothing more");
    }

    std::vector<int32_t> erasures;
    std::vector<bool> erased(static_cast<size_t>(count), false);
    for (int32_t f = 0; f < erasureCount; ++f) {
        const int32_t at = static_cast<int32_t>(draw.Below(static_cast<uint32_t>(count)));
        erasures.push_back(at);
        erased[static_cast<size_t>(at)] = true;
    }
    // The engine also erases, of its own accord, every 929 it is given.
    int32_t errors = 0, distinctErasures = 0;
    for (size_t k = 0; k < sent.size(); ++k) {
        const bool isErased = erased[k] || received[k] == 929;
        distinctErasures += isErased;
        errors += !isErased && received[k] != sent[k];
    }
    std::vector<uint32_t> engine = received;
    const bz::engine::CorrectionOutcome outcome =
        bz::engine::CorrectWithErasures(&engine, ecCount, erasures);
    if (2 * errors + distinctErasures <= ecCount - 2)
        bzfuzz::Check(outcome.accepted && engine == sent && outcome.errors == errors &&
                          outcome.erasures == distinctErasures,
                      "within the margin, the sent codewords and the damage counted");
    if (outcome.accepted)
        bzfuzz::Check(2 * outcome.errors + outcome.erasures <= ecCount - 2, "the margin holds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    if (in.Byte() & 1) {
        DamagedSequence(&in);
        return 0;
    }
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
