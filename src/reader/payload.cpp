// The payload bytes come from the compaction stages the five-function
// decoder uses. Their walk tells this file where it meets a designator
// (with the number of bytes produced before it) and the macro control
// block, which are read from the codewords there.
#include "reader/payload.h"

#include <cstddef>

#include "core/limits.h"
#include "highlevel/decode_codewords.h"
#include "highlevel/run_rule.h"

namespace bz {
namespace engine {
namespace {

constexpr uint32_t kLastCodewordValue = 899;  // values above are controls
constexpr uint32_t kMacroTerminator = 922;     // after the last segment's block
constexpr uint32_t kMacroOptionalField = 923;  // a field designator follows
constexpr uint32_t kEciGeneralBase = 900;
constexpr uint32_t kEciUserDefinedBase = 810900;
// A segment index is five digits written as one numeric group: a leading 1
// and the digits, 100000 ... 199999, in two codewords.
constexpr int32_t kSegmentIndexCodewords = 2;
constexpr uint32_t kSegmentIndexPrefix = 100000;
constexpr uint32_t kSegmentIndexLimit = 99999;

std::string ThreeDigits(uint32_t v) {
    std::string s(3, '0');
    s[0] = static_cast<char>('0' + v / 100);
    s[1] = static_cast<char>('0' + v / 10 % 10);
    s[2] = static_cast<char>('0' + v % 10);
    return s;
}

// The control block at codewords[start] ... codewords[end - 1] (start is
// the codeword after 928). False when the segment index is missing.
bool ReadMacroBlock(const uint32_t* codewords, int32_t start, int32_t end, MacroField* macro) {
    macro->present = true;
    if (end - start < kSegmentIndexCodewords) return false;
    const uint32_t high = codewords[start];
    const uint32_t low = codewords[start + 1];
    if (high > kLastCodewordValue || low > kLastCodewordValue) return false;
    uint32_t index = high * 900 + low;
    // Without the numeric group's leading 1 the number is taken as written.
    if (index >= kSegmentIndexPrefix) index -= kSegmentIndexPrefix;
    if (index > kSegmentIndexLimit) return false;
    macro->segmentIndex = static_cast<int32_t>(index);

    int32_t i = start + kSegmentIndexCodewords;
    while (i < end && codewords[i] <= kLastCodewordValue) macro->fileId += ThreeDigits(codewords[i++]);

    // Optional fields: 923, a designator, and content up to the next 923 or
    // 922; only their presence matters here. 922 ends the block.
    while (i < end) {
        const uint32_t c = codewords[i++];
        if (c == kMacroTerminator) {
            macro->lastSegment = true;
            break;
        }
        if (c == kMacroOptionalField) {
            if (i < end && codewords[i] <= kLastCodewordValue) ++i;  // the designator
            while (i < end && codewords[i] != kMacroOptionalField &&
                   codewords[i] != kMacroTerminator)
                ++i;
        }
    }
    return true;
}

// What the walk reports, read from the data codewords cw[0 ... end - 1].
struct WalkFindings {
    const uint32_t* cw;
    int32_t end;
    Payload* payload;
    // A designator cut off, out of range or inside a byte group of five, or
    // a control block without its index.
    bool refused;
};

void HearDesignator(void* context, int32_t cursor, int32_t bytesBefore, bool insideGroup) {
    WalkFindings& found = *static_cast<WalkFindings*>(context);
    // A designator may stand between byte groups and between single bytes,
    // never inside a group: its place in the payload would be no byte
    // boundary, and no encoder writes that.
    if (insideGroup) {
        found.refused = true;
        return;
    }
    const uint32_t c = found.cw[cursor];
    const int32_t parameters = c == kEciGeneral ? 2 : 1;
    if (cursor + parameters >= found.end) {  // cut off by the end of data
        found.refused = true;
        return;
    }
    const uint32_t p1 = found.cw[cursor + 1];
    const uint32_t p2 = parameters == 2 ? found.cw[cursor + 2] : 0;
    if (p1 > kLastCodewordValue || p2 > kLastCodewordValue) {
        found.refused = true;
        return;
    }
    uint32_t value = p1;
    if (c == kEciGeneral) value = kEciGeneralBase * (p1 + 1) + p2;
    if (c == kEciUserDefined) value = kEciUserDefinedBase + p1;
    found.payload->eci.push_back(EciField{c, value, static_cast<std::size_t>(bytesBefore)});
}

void HearControlBlock(void* context, int32_t cursor) {
    WalkFindings& found = *static_cast<WalkFindings*>(context);
    if (!ReadMacroBlock(found.cw, cursor + 1, found.end, &found.payload->macro)) found.refused = true;
}

}  // namespace

bool DecodePayload(const std::vector<uint32_t>& codewords, int32_t ecCount, Payload* payload) {
    if (payload == nullptr) return false;
    *payload = Payload{};
    const int64_t sequenceLength = static_cast<int64_t>(codewords.size());
    if (ecCount < 0 || sequenceLength > kMaxSequenceLength || sequenceLength <= ecCount)
        return false;
    const int32_t length = static_cast<int32_t>(sequenceLength);
    const uint32_t descriptor = codewords[0];
    if (descriptor < 1 || descriptor > static_cast<uint32_t>(length - ecCount)) return false;
    const int32_t end = static_cast<int32_t>(descriptor);
    const uint32_t* cw = codewords.data();
    // Corrected data holds codewords only; a mark or stray value means the
    // sequence was not corrected.
    for (int32_t i = 0; i < end; ++i)
        if (cw[i] > 928) return false;

    std::vector<uint8_t> data(static_cast<std::size_t>(kDataCapacity), 0);
    int32_t dataLength = 0;
    WalkFindings found{cw, end, payload, false};
    const CodewordWalkListener listener{&found, HearDesignator, HearControlBlock};
    DecodeCodewords(cw, end, length, data.data(), &dataLength, &listener);
    payload->bytes.assign(data.begin(), data.begin() + dataLength);

    return !found.refused;
}

}  // namespace engine
}  // namespace bz
