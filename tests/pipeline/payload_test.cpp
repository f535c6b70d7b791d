// The payload of a corrected sequence: the same bytes as the compaction
// stages give, the character-set designators with the bytes before them
// (inside byte runs too, where one inside a group is refused), the macro
// control block, and refused length descriptors.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "highlevel/decode_codewords.h"
#include "pipeline/decode_sequence.h"
#include "support/symbol_builder.h"

namespace {

using bz::DecodePayload;
using bz::Payload;

// Length descriptor in front of data, then ecCount check codewords.
std::vector<uint32_t> Sequence(const std::vector<uint32_t>& data, int ecCount) {
    std::vector<uint32_t> withDescriptor{static_cast<uint32_t>(data.size() + 1)};
    withDescriptor.insert(withDescriptor.end(), data.begin(), data.end());
    return bztest::AppendErrorCorrection(withDescriptor, ecCount);
}

// The compaction stage's bytes as the engine reads text controls.
std::vector<uint8_t> CompactionBytes(const std::vector<uint32_t>& codewords) {
    std::vector<uint8_t> data(3000, 0);
    int32_t length = 0;
    bz::DecodeCodewords(codewords.data(), static_cast<int32_t>(codewords[0]),
                        static_cast<int32_t>(codewords.size()), data.data(), &length, nullptr,
                        bz::TextControls::AsPeers);
    return std::vector<uint8_t>(data.begin(), data.begin() + length);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Text pairs: upper-case letters are 0 ... 25, 29 the punctuation shift.
constexpr uint32_t Pair(uint32_t high, uint32_t low) { return 30 * high + low; }
constexpr uint32_t kAB = Pair(0, 1);
constexpr uint32_t kCD = Pair(2, 3);
// Segment index 2 as a numeric group: 100002 = 111 x 900 + 102.
constexpr uint32_t kIndexTwoHigh = 111;
constexpr uint32_t kIndexTwoLow = 102;

struct BytesCase {
    const char* name;
    std::vector<uint32_t> data;  // after the length descriptor
    std::string expected;
};

const BytesCase kBytesCases[] = {
    {"Text", {kAB, kCD}, "ABCD"},
    {"TextLatchThenText", {900, kAB}, "AB"},
    {"SingleBytes", {901, 65, 66, 200}, "AB\xC8"},
    {"ByteGroupOfSix", {924, 0, 0, 0, 0, 65}, std::string(5, '\0') + "A"},
    {"Numeric", {902, 1, 624, 434, 632, 282, 200}, "000213298174000"},
    {"ByteShiftInText", {kAB, 913, 233, kCD}, "AB\xE9" "CD"},
    {"ReaderInitialiseIsNoByte", {921, kAB}, "AB"},
};

class PayloadBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(PayloadBytes, SameAsTheCompactionStages) {
    const BytesCase& c = GetParam();
    const std::vector<uint32_t> codewords = Sequence(c.data, 8);
    Payload p;
    ASSERT_TRUE(DecodePayload(codewords, 8, &p));
    EXPECT_EQ(p.bytes, CompactionBytes(codewords));
    EXPECT_EQ(p.bytes, Bytes(c.expected));
    EXPECT_TRUE(p.eci.empty());
    EXPECT_FALSE(p.macro.present);
}

INSTANTIATE_TEST_SUITE_P(Cases, PayloadBytes, ::testing::ValuesIn(kBytesCases),
                         [](const ::testing::TestParamInfo<BytesCase>& info) {
                             return info.param.name;
                         });

// Random data codewords of every kind: whenever a payload comes out, its
// bytes are the compaction stages' bytes.
TEST(Payload, RandomSequencesGiveTheCompactionBytes) {
    std::mt19937 rng(31);
    std::uniform_int_distribution<uint32_t> anyValue(0, 928);
    std::uniform_int_distribution<uint32_t> control(900, 928);
    int decoded = 0;
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<uint32_t> data(std::uniform_int_distribution<std::size_t>(1, 300)(rng));
        for (uint32_t& v : data) v = rng() % 8 == 0 ? control(rng) : anyValue(rng);
        const std::vector<uint32_t> codewords = Sequence(data, 16);
        Payload p;
        if (!DecodePayload(codewords, 16, &p)) continue;
        ++decoded;
        ASSERT_EQ(p.bytes, CompactionBytes(codewords)) << "trial " << trial;
    }
    EXPECT_GT(decoded, 100);
}

struct EciCase {
    const char* name;
    std::vector<uint32_t> data;
    uint32_t designator;
    uint32_t value;
    std::size_t offset;
    std::string expected;
};

const EciCase kEciCases[] = {
    {"CharacterSetAfterText", {kAB, 927, 26, 901, 0xC4}, 927, 26, 2, "AB\xC4"},
    {"CharacterSetFirst", {927, 7, 901, 0xE9, 0xE8}, 927, 7, 0, "\xE9\xE8"},
    {"GeneralPurpose", {kAB, kCD, 926, 1, 5, kAB}, 926, 1805, 4, "ABCDAB"},
    {"UserDefined", {901, 1, 2, 3, 925, 3, 900, kAB}, 925, 810903, 3, "\x01\x02\x03" "AB"},
    {"CharacterSetLargest", {927, 899, kAB}, 927, 899, 0, "AB"},
};

class PayloadEci : public ::testing::TestWithParam<EciCase> {};

TEST_P(PayloadEci, ReportedWithTheBytesBeforeIt) {
    const EciCase& c = GetParam();
    const std::vector<uint32_t> codewords = Sequence(c.data, 4);
    Payload p;
    ASSERT_TRUE(DecodePayload(codewords, 4, &p));
    EXPECT_EQ(p.bytes, Bytes(c.expected));
    EXPECT_EQ(p.bytes, CompactionBytes(codewords));
    ASSERT_EQ(p.eci.size(), 1u);
    EXPECT_EQ(p.eci[0].designator, c.designator);
    EXPECT_EQ(p.eci[0].value, c.value);
    EXPECT_EQ(p.eci[0].payloadOffset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, PayloadEci, ::testing::ValuesIn(kEciCases),
                         [](const ::testing::TestParamInfo<EciCase>& info) {
                             return info.param.name;
                         });

TEST(Payload, SeveralDesignatorsInOrder) {
    const std::vector<uint32_t> codewords =
        Sequence({927, 3, kAB, 927, 26, 901, 0xC4, 0xD6, 927, 3, 900, kCD}, 8);
    Payload p;
    ASSERT_TRUE(DecodePayload(codewords, 8, &p));
    EXPECT_EQ(p.bytes, Bytes("AB\xC4\xD6" "CD"));
    ASSERT_EQ(p.eci.size(), 3u);
    EXPECT_EQ(p.eci[0].value, 3u);
    EXPECT_EQ(p.eci[0].payloadOffset, 0u);
    EXPECT_EQ(p.eci[1].value, 26u);
    EXPECT_EQ(p.eci[1].payloadOffset, 2u);
    EXPECT_EQ(p.eci[2].value, 3u);
    EXPECT_EQ(p.eci[2].payloadOffset, 4u);
}

using bztest::Join;

// The group of five codewords for "ABCDEF".
const std::vector<uint32_t> kG = {109, 326, 368, 127, 330};

struct ByteRunEciCase {
    const char* name;
    std::vector<uint32_t> data;
    bool read;
    std::string expected;
    std::vector<bzreader::Eci> eci;  // designator, value, bytes before it
};

const ByteRunEciCase kByteRunEciCases[] = {
    {"BetweenGroups", Join({{924}, kG, {927, 3}, kG}), true, "ABCDEFABCDEF", {{927, 3, 6}}},
    {"BeforeTheSingleBytes", Join({{901}, kG, {927, 3, 71}}), true, "ABCDEFG", {{927, 3, 6}}},
    {"BetweenSingleBytes", {901, 65, 927, 3, 66}, true, "AB", {{927, 3, 1}}},
    {"BeforeTheFirstGroup", Join({{924, 927, 3}, kG}), true, "ABCDEF", {{927, 3, 0}}},
    {"TwoInARow", {901, 65, 925, 7, 926, 1, 2, 66, 67}, true, "ABC",
     {{925, 810907, 1}, {926, 1802, 1}}},
    // No encoder puts one inside a group: its place in the payload would
    // be no byte boundary.
    {"InsideA924Group", {924, 109, 326, 927, 3, 368, 127, 330}, false, "", {}},
    {"InsideA901Group", {901, 109, 927, 3, 326, 368, 127, 330, 71}, false, "", {}},
    {"ParameterNoCodewordValue", {901, 65, 927, 900, 66}, false, "", {}},
    {"CutOffAtTheEndOfTheRun", {901, 65, 66, 927}, false, "", {}},
};

class PayloadByteRunEci : public ::testing::TestWithParam<ByteRunEciCase> {};

TEST_P(PayloadByteRunEci, BytesAndPlacesOrRefused) {
    const ByteRunEciCase& c = GetParam();
    const std::vector<uint32_t> codewords = Sequence(c.data, 8);
    Payload p;
    ASSERT_EQ(DecodePayload(codewords, 8, &p), c.read);
    if (!c.read) return;
    EXPECT_EQ(p.bytes, Bytes(c.expected));
    EXPECT_EQ(p.bytes, CompactionBytes(codewords));
    ASSERT_EQ(p.eci.size(), c.eci.size());
    for (std::size_t k = 0; k < c.eci.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p.eci[k].designator, c.eci[k].designator);
        EXPECT_EQ(p.eci[k].value, c.eci[k].value);
        EXPECT_EQ(p.eci[k].payloadOffset, c.eci[k].payloadOffset);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PayloadByteRunEci, ::testing::ValuesIn(kByteRunEciCases),
                         [](const ::testing::TestParamInfo<ByteRunEciCase>& info) {
                             return info.param.name;
                         });

// After a byte shift, 927 is the shifted byte, not a designator.
TEST(Payload, ShiftedByteIsNoDesignator) {
    const std::vector<uint32_t> codewords = Sequence({kAB, 913, 927, kCD}, 4);
    Payload p;
    ASSERT_TRUE(DecodePayload(codewords, 4, &p));
    EXPECT_TRUE(p.eci.empty());
    EXPECT_EQ(p.bytes, Bytes("AB\x9F" "CD"));
}

struct CutCase {
    const char* name;
    std::vector<uint32_t> data;
};

// Parameters cut off by the end of the data, or not parameters at all.
const CutCase kCutCases[] = {
    {"CharacterSetWithoutParameter", {kAB, 927}},
    {"GeneralWithOneParameter", {kAB, 926, 4}},
    {"ParameterIsALatch", {927, 901, 65}},
    {"MacroWithoutSegmentIndex", {kAB, 928, 111}},
};

class PayloadMalformed : public ::testing::TestWithParam<CutCase> {};

TEST_P(PayloadMalformed, IsRefused) {
    Payload p;
    EXPECT_FALSE(DecodePayload(Sequence(GetParam().data, 4), 4, &p));
}

INSTANTIATE_TEST_SUITE_P(Cases, PayloadMalformed, ::testing::ValuesIn(kCutCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return info.param.name;
                         });

struct MacroCase {
    const char* name;
    std::vector<uint32_t> block;  // after 928
    int32_t segmentIndex;
    std::string fileId;
    bool lastSegment;
};

const MacroCase kMacroCases[] = {
    {"LastSegment", {kIndexTwoHigh, kIndexTwoLow, 17, 345, 922}, 2, "017345", true},
    {"NotTheLast", {kIndexTwoHigh, kIndexTwoLow, 17, 345}, 2, "017345", false},
    {"OptionalFieldThenLast", {kIndexTwoHigh, kIndexTwoLow, 5, 923, 1, 900, 1, 2, 922}, 2, "005",
     true},
    {"OptionalFieldsOnly", {kIndexTwoHigh, kIndexTwoLow, 899, 923, 0, 7, 923, 6, 8}, 2, "899",
     false},
    {"NoFileId", {kIndexTwoHigh, kIndexTwoLow, 922}, 2, "", true},
    {"SegmentZero", {111, 100, 1}, 0, "001", false},
    {"LargestSegment", {222, 199, 1, 922}, 99999, "001", true},
};

class PayloadMacro : public ::testing::TestWithParam<MacroCase> {};

TEST_P(PayloadMacro, ControlBlockIsRead) {
    const MacroCase& c = GetParam();
    std::vector<uint32_t> data{kAB, kCD, 928};
    data.insert(data.end(), c.block.begin(), c.block.end());
    const std::vector<uint32_t> codewords = Sequence(data, 8);
    Payload p;
    ASSERT_TRUE(DecodePayload(codewords, 8, &p));
    EXPECT_EQ(p.bytes, Bytes("ABCD"));
    EXPECT_EQ(p.bytes, CompactionBytes(codewords));
    EXPECT_TRUE(p.macro.present);
    EXPECT_EQ(p.macro.segmentIndex, c.segmentIndex);
    EXPECT_EQ(p.macro.fileId, c.fileId);
    EXPECT_EQ(p.macro.lastSegment, c.lastSegment);
}

INSTANTIATE_TEST_SUITE_P(Cases, PayloadMacro, ::testing::ValuesIn(kMacroCases),
                         [](const ::testing::TestParamInfo<MacroCase>& info) {
                             return info.param.name;
                         });

// Every optional field of the control block, each in the compaction its
// designator takes: text for the names, numeric for the numbers.
TEST(PayloadMacro, OptionalFieldsAreRead) {
    const std::vector<uint32_t> data{kAB, 928, kIndexTwoHigh, kIndexTwoLow, 17,
                                     923, 0, Pair(5, 8), Pair(11, 4),   // file name "FILE"
                                     923, 1, 13,                        // segment count 3
                                     923, 2, 16, 44, 400, 0,            // time stamp 1700000000
                                     923, 3, Pair(12, 4),               // sender "ME"
                                     923, 4, Pair(24, 14),              // addressee "YO"
                                     923, 5, 1, 322, 200,               // file size 100000
                                     923, 6, 16, 260,                   // checksum 4660
                                     922};
    Payload p;
    ASSERT_TRUE(DecodePayload(Sequence(data, 8), 8, &p));
    EXPECT_EQ(p.bytes, Bytes("AB"));
    EXPECT_EQ(p.macro.segmentIndex, 2);
    EXPECT_EQ(p.macro.fileId, "017");
    EXPECT_EQ(p.macro.fileName, "FILE");
    EXPECT_EQ(p.macro.segmentCount, 3);
    EXPECT_EQ(p.macro.timeStamp, 1700000000);
    EXPECT_EQ(p.macro.sender, "ME");
    EXPECT_EQ(p.macro.addressee, "YO");
    EXPECT_EQ(p.macro.fileSize, 100000);
    EXPECT_EQ(p.macro.checksum, 4660);
    EXPECT_TRUE(p.macro.lastSegment);

    // Fields without content, of unknown kinds, or out of range are left
    // out; the symbol is still read.
    const std::vector<uint32_t> odd{kAB, 928, kIndexTwoHigh, kIndexTwoLow, 17, 923, 1, 923, 9, 5,
                                    923, 6, 1, 0, 0, 0};  // a checksum of 729000000
    ASSERT_TRUE(DecodePayload(Sequence(odd, 8), 8, &p));
    EXPECT_EQ(p.macro.segmentCount, -1);
    EXPECT_EQ(p.macro.checksum, -1);
    EXPECT_TRUE(p.macro.fileName.empty());
    EXPECT_FALSE(p.macro.lastSegment);
}

TEST(Payload, DescriptorLimits) {
    std::vector<uint32_t> codewords = Sequence({kAB, kCD}, 8);  // 3 data codewords
    Payload p;
    ASSERT_TRUE(DecodePayload(codewords, 8, &p));
    EXPECT_EQ(p.bytes, Bytes("ABCD"));

    // A shorter descriptor leaves the rest of the data out.
    codewords[0] = 2;
    ASSERT_TRUE(DecodePayload(codewords, 8, &p));
    EXPECT_EQ(p.bytes, Bytes("AB"));

    codewords[0] = 0;
    EXPECT_FALSE(DecodePayload(codewords, 8, &p));
    // 4 would take the first check codeword as data.
    codewords[0] = 4;
    EXPECT_FALSE(DecodePayload(codewords, 8, &p));
    codewords[0] = 900;
    EXPECT_FALSE(DecodePayload(codewords, 8, &p));
    codewords[0] = 3;
    EXPECT_FALSE(DecodePayload(codewords, 11, &p));  // no room for 3 data codewords
    EXPECT_FALSE(DecodePayload(codewords, -1, &p));
    EXPECT_FALSE(DecodePayload({}, 0, &p));
    EXPECT_FALSE(DecodePayload(codewords, 8, nullptr));
}

TEST(Payload, UncorrectedMarkInTheDataIsRefused) {
    std::vector<uint32_t> codewords = Sequence({kAB, kCD}, 8);
    codewords[2] = 929;
    Payload p;
    EXPECT_FALSE(DecodePayload(codewords, 8, &p));
}

}  // namespace
