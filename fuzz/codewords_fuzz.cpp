// The codeword stages on arbitrary sequences: error correction (the
// decoder's and the engine's, with erasures) and the compaction stages,
// with any lengths and error-correction counts. Nothing is read or written
// outside the arrays; results stay within their ranges. Random words lie
// far from every codeword, so half the inputs instead damage a valid
// sequence of any level (up to 512 check codewords) with as many errors
// and erasures as they ask for: within the correctors' capacity the sent
// codewords must come back exactly.
//
// A third kind of input writes a byte-compaction run with character-set
// designators between its groups and single bytes, as the standard allows:
// the compaction stages must give the bytes exactly, and the engine's
// payload must also report every designator with the bytes before it; one
// designator more inside a group changes no byte but makes the engine
// refuse the payload.
//
// Input: a mode byte. Arbitrary (bits 0 and 1 clear): count,
// error-correction count and length descriptor, then the codewords (16
// bits each, taken modulo 930, 929 being the unreadable mark). Damaged
// (bit 0): level, data count, errors, erasures and a seed from which the
// data and the damage are drawn. Designators (bit 1): see
// DesignatorsInByteRun.
#include <algorithm>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/symbol_facts.h"
#include "ecc/reed_solomon.h"
#include "fuzz_input.h"
#include "highlevel/decode_codewords.h"
#include "highlevel/run_rule.h"
#include "ecc/erasure_correction.h"
#include "pipeline/decode_sequence.h"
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
    const bz::CorrectionOutcome outcome =
        bz::CorrectWithErasures(&engine, ecCount, erasures);
    if (2 * errors + distinctErasures <= ecCount - 2)
        bzfuzz::Check(outcome.accepted && engine == sent && outcome.errors == errors &&
                          outcome.erasures == distinctErasures,
                      "within the margin, the sent codewords and the damage counted");
    if (outcome.accepted)
        bzfuzz::Check(2 * outcome.errors + outcome.erasures <= ecCount - 2, "the margin holds");
}

// One designator of a byte run: written before the byte at offset, as
// 925, 926 or 927 with its parameters.
struct WrittenDesignator {
    int32_t offset;
    uint32_t codeword;
    uint32_t parameters[2];
};

std::vector<uint32_t> DesignatorCodewords(const WrittenDesignator& d) {
    std::vector<uint32_t> out{d.codeword, d.parameters[0]};
    if (d.codeword == bz::kEciGeneral) out.push_back(d.parameters[1]);
    return out;
}

uint32_t DesignatorValue(const WrittenDesignator& d) {
    if (d.codeword == bz::kEciGeneral) return 900 * (d.parameters[0] + 1) + d.parameters[1];
    if (d.codeword == bz::kEciUserDefined) return 810900 + d.parameters[0];
    return d.parameters[0];
}

// Input: flags (bit 0: 924, else 901; bit 1: text "AB" before the latch;
// bit 2: a 900 and text "AB" after the run), byte count, level, the number
// of designators and for each its place (between groups, then between
// single bytes), kind and parameters; the group and place (1 to 4) of the
// designator put inside a group; a seed for the bytes.
void DesignatorsInByteRun(bzfuzz::Input* in) {
    const uint8_t flags = in->Byte();
    const bool sixOnly = flags & 1;
    const bool textBefore = flags & 2;
    const bool textAfter = flags & 4;
    int32_t byteCount = in->In(0, 300);
    // An encoder latches with 924 where the bytes are whole groups, and
    // with 901 where single bytes end them; none writes an empty 924 run.
    if (sixOnly) byteCount = byteCount < 6 ? 6 : byteCount - byteCount % 6;
    else if (byteCount % 6 == 0 && byteCount > 0) --byteCount;
    const int32_t groups = byteCount / 6;
    const int32_t ecCount = 2 << in->In(0, 8);
    const int32_t designatorCount = in->In(0, 8);
    // Places: before each group and after the last, then after each single
    // byte.
    const int32_t places = groups + 1 + (byteCount - 6 * groups);
    std::vector<WrittenDesignator> designators;
    for (int32_t k = 0; k < designatorCount; ++k) {
        const int32_t place = in->In(0, places - 1);
        WrittenDesignator d;
        d.offset = place <= groups ? 6 * place : 6 * groups + (place - groups);
        d.codeword = static_cast<uint32_t>(in->In(925, 927));
        d.parameters[0] = in->U16() % 900;
        d.parameters[1] = in->U16() % 900;
        designators.push_back(d);
    }
    std::stable_sort(designators.begin(), designators.end(),
                     [](const WrittenDesignator& a, const WrittenDesignator& b) {
                         return a.offset < b.offset;
                     });
    const int32_t insideGroup = groups > 0 ? in->In(0, groups - 1) : -1;
    const int32_t insidePlace = in->In(1, 4);
    Draw draw{static_cast<uint64_t>(in->U16()) << 16 | in->U16()};
    std::string bytes;
    for (int32_t k = 0; k < byteCount; ++k) bytes.push_back(static_cast<char>(draw.Below(256)));

    // The run's codewords, with the designators where they stand, and the
    // same with one more inside a group.
    constexpr uint32_t kAB = 1;  // text "AB"
    std::vector<uint32_t> data{0}, inside{0};
    if (textBefore) data.push_back(kAB);
    data.push_back(sixOnly ? bz::kByteLatchSix : bz::kByteLatch);
    inside = data;
    size_t next = 0;
    const WrittenDesignator extra{0, bz::kEciCharacterSet, {3, 0}};
    auto designatorsAt = [&](int32_t offset) {
        for (; next < designators.size() && designators[next].offset == offset; ++next)
            for (uint32_t c : DesignatorCodewords(designators[next])) {
                data.push_back(c);
                inside.push_back(c);
            }
    };
    for (int32_t g = 0; g < groups; ++g) {
        designatorsAt(6 * g);
        uint64_t value = 0;
        for (int32_t k = 0; k < 6; ++k) value = value << 8 | static_cast<uint8_t>(bytes[6 * g + k]);
        uint32_t group[5];
        for (int32_t i = 4; i >= 0; --i, value /= 900)
            group[i] = static_cast<uint32_t>(value % 900);
        for (int32_t i = 0; i < 5; ++i) {
            if (g == insideGroup && i == insidePlace)
                for (uint32_t c : DesignatorCodewords(extra)) inside.push_back(c);
            data.push_back(group[i]);
            inside.push_back(group[i]);
        }
    }
    for (int32_t k = 6 * groups; k < byteCount; ++k) {
        designatorsAt(k);
        data.push_back(static_cast<uint8_t>(bytes[k]));
        inside.push_back(static_cast<uint8_t>(bytes[k]));
    }
    designatorsAt(byteCount);
    if (textAfter) {
        data.insert(data.end(), {bz::kTextLatch, kAB});
        inside.insert(inside.end(), {bz::kTextLatch, kAB});
    }
    data[0] = static_cast<uint32_t>(data.size());
    inside[0] = static_cast<uint32_t>(inside.size());

    const std::string prefix = textBefore ? "AB" : "";
    const std::string expected = prefix + bytes + (textAfter ? "AB" : "");
    const int32_t before = static_cast<int32_t>(prefix.size());
    for (const std::vector<uint32_t>* written : {&data, &inside}) {
        const bool refused = written == &inside && insideGroup >= 0;
        const std::vector<uint32_t> sequence = bztest::AppendErrorCorrection(*written, ecCount);
        std::vector<uint8_t> out(bz::kDataCapacity, 0xEE);
        int32_t length = -1;
        bz::DecodeCodewords(sequence.data(), static_cast<int32_t>((*written)[0]),
                            static_cast<int32_t>(sequence.size()), out.data(), &length);
        bzfuzz::Check(length >= 0 && std::string(out.begin(), out.begin() + length) == expected,
                      "a byte run gives its bytes whatever designators it holds");

        bz::Payload payload;
        const bool accepted = bz::DecodePayload(sequence, ecCount, &payload);
        if (refused) {
            bzfuzz::Check(!accepted, "a designator inside a byte group is refused");
            continue;
        }
        bzfuzz::Check(accepted, "designators between byte groups and bytes are accepted");
        bzfuzz::Check(std::string(payload.bytes.begin(), payload.bytes.end()) == expected,
                      "the payload is the run's bytes");
        bool same = payload.eci.size() == designators.size();
        for (size_t k = 0; same && k < designators.size(); ++k) {
            const bzreader::Eci& f = payload.eci[k];
            same = f.designator == designators[k].codeword &&
                   f.value == DesignatorValue(designators[k]) &&
                   f.payloadOffset == static_cast<size_t>(before + designators[k].offset);
        }
        bzfuzz::Check(same, "each designator with the bytes before it");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    if (mode & 1) {
        DamagedSequence(&in);
        return 0;
    }
    if (mode & 2) {
        DesignatorsInByteRun(&in);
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
    const bz::CorrectionOutcome outcome =
        bz::CorrectWithErasures(&engine, ecCount, erasures);
    if (outcome.accepted) {
        bzfuzz::Check(2 * outcome.errors + outcome.erasures <= ecCount - 2, "the margin holds");
        for (uint32_t v : engine) bzfuzz::Check(v <= 928, "corrected values are codewords");
        bz::Payload payload;
        if (bz::DecodePayload(engine, ecCount, &payload))
            bzfuzz::Check(payload.bytes.size() <= static_cast<size_t>(bz::kMaxDataBytes),
                          "payload within the buffer");
    }
    return 0;
}
