// The payload bytes come from the compaction stages the five-function
// decoder uses. Their walk tells this file where it meets a designator
// (with the number of bytes produced before it) and the macro control
// block, which are read from the codewords there.
#include "highlevel/payload.h"

#include <cstddef>

#include "core/limits.h"
#include "highlevel/run_rule.h"

namespace bz {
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
bool ReadMacroBlock(const uint32_t* codewords, int32_t start, int32_t end, bzreader::Macro* macro) {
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

void HearDesignator(void* context, int32_t cursor, int32_t bytesBefore, bool insideGroup) {
    FieldReading& found = *static_cast<FieldReading*>(context);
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
    found.payload->eci.push_back(bzreader::Eci{c, value, static_cast<std::size_t>(bytesBefore)});
}

void HearControlBlock(void* context, int32_t cursor) {
    FieldReading& found = *static_cast<FieldReading*>(context);
    if (!ReadMacroBlock(found.cw, cursor + 1, found.end, &found.payload->macro)) found.refused = true;
}

}  // namespace

CodewordWalkListener FieldListener(FieldReading* reading) {
    return CodewordWalkListener{reading, HearDesignator, HearControlBlock};
}

}  // namespace bz
