// The payload bytes come from the compaction stages the five-function
// decoder uses. Their walk tells this file where it meets a designator
// (with the number of bytes produced before it) and the macro control
// block, which are read from the codewords there.
#include "highlevel/payload.h"

#include <cstddef>
#include <string>
#include <vector>

#include "core/limits.h"
#include "highlevel/numeric_compaction.h"
#include "highlevel/run_rule.h"
#include "highlevel/text_compaction.h"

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

// The optional fields' designators.
enum MacroFieldDesignator : int32_t {
    kFileName = 0,
    kSegmentCount = 1,
    kTimeStamp = 2,
    kSender = 3,
    kAddressee = 4,
    kFileSize = 5,
    kChecksum = 6,
};

// A field's content codewords[start ... end - 1] in text compaction, read
// as the engine reads text (a 900 inside it goes on in upper case).
std::string FieldText(const uint32_t* codewords, int32_t start, int32_t end) {
    std::vector<uint8_t> data(static_cast<std::size_t>(kDataCapacity), 0);
    ByteSink out{data.data(), 0};
    TextSubMode subMode = TextSubMode::Upper;
    int32_t cursor = start;
    while (cursor < end) {
        if (codewords[cursor] == kTextLatch) {
            ++cursor;
            continue;
        }
        const int32_t before = cursor;
        DecodeTextRun(codewords, end, &cursor, &out, &subMode, TextControls::AsPeers);
        if (cursor == before) ++cursor;  // a codeword that ends runs: no text
    }
    return std::string(data.begin(), data.begin() + out.length);
}

// A field's content in numeric compaction as a number; -1 where it holds
// no digits or more than a 64-bit number takes.
int64_t FieldNumber(const uint32_t* codewords, int32_t start, int32_t end) {
    std::vector<uint8_t> data(static_cast<std::size_t>(kDataCapacity), 0);
    ByteSink out{data.data(), 0};
    int32_t cursor = start;
    DecodeNumericRun(codewords, end, &cursor, &out);
    if (out.length == 0 || out.length > 18) return -1;
    int64_t value = 0;
    for (int32_t k = 0; k < out.length; ++k) value = value * 10 + (data[static_cast<std::size_t>(k)] - '0');
    return value;
}

void ReadOptionalField(const uint32_t* codewords, int32_t start, int32_t end, int32_t designator,
                       bzreader::Macro* macro) {
    switch (designator) {
        case kFileName: macro->fileName = FieldText(codewords, start, end); break;
        case kSender: macro->sender = FieldText(codewords, start, end); break;
        case kAddressee: macro->addressee = FieldText(codewords, start, end); break;
        case kTimeStamp: macro->timeStamp = FieldNumber(codewords, start, end); break;
        case kFileSize: macro->fileSize = FieldNumber(codewords, start, end); break;
        case kSegmentCount: {
            const int64_t count = FieldNumber(codewords, start, end);
            macro->segmentCount = count >= 1 && count <= kSegmentIndexLimit + 1 ? static_cast<int32_t>(count) : -1;
            break;
        }
        case kChecksum: {
            const int64_t sum = FieldNumber(codewords, start, end);
            macro->checksum = sum >= 0 && sum <= 0xFFFF ? static_cast<int32_t>(sum) : -1;
            break;
        }
        default: break;  // a field of no known kind
    }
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
    // 922, in text or numeric compaction as the designator says (an
    // unknown designator's content is passed over). 922 ends the block.
    while (i < end) {
        const uint32_t c = codewords[i++];
        if (c == kMacroTerminator) {
            macro->lastSegment = true;
            break;
        }
        if (c != kMacroOptionalField) continue;
        int32_t designator = -1;
        if (i < end && codewords[i] <= kLastCodewordValue) designator = static_cast<int32_t>(codewords[i++]);
        int32_t fieldEnd = i;
        while (fieldEnd < end && codewords[fieldEnd] != kMacroOptionalField &&
               codewords[fieldEnd] != kMacroTerminator)
            ++fieldEnd;
        ReadOptionalField(codewords, i, fieldEnd, designator, macro);
        i = fieldEnd;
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
