// Byte compaction: groups of five codewords for six bytes, single bytes at
// the end of a 901 run, a last 924 group that reaches past its run, and
// the designators a run passes over.
#include "highlevel/byte_compaction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/symbol_builder.h"

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

struct ByteRun {
    std::string bytes;
    int32_t cursor;
};

// codewords[0] is a length place, codewords[1] the latch; the run starts
// at 2. count and sequenceLength default to the whole vector.
ByteRun Decode(const std::vector<uint32_t>& codewords, int32_t count = -1,
               int32_t sequenceLength = -1) {
    const int32_t size = static_cast<int32_t>(codewords.size());
    uint8_t data[3000] = {};
    bz::ByteSink out{data, 0};
    int32_t cursor = 2;
    bz::DecodeByteRun(codewords.data(), count < 0 ? size : count,
                      sequenceLength < 0 ? size : sequenceLength, &cursor, &out);
    return {std::string(reinterpret_cast<const char*>(data), out.length), cursor};
}

struct Case {
    const char* name;
    std::vector<uint32_t> codewords;
    std::string bytes;
    int32_t cursor;
};

TEST(ByteCompactionRun, WorkedExamples) {
    const Case cases[] = {
        {"924 one group", {7, 924, 109, 326, 368, 127, 330}, "ABCDEF", 7},
        {"901 single bytes up to a 900", {6, 901, 65, 66, 67, 900}, "ABC", 5},
        {"901 group then one single", {8, 901, 109, 326, 368, 127, 330, 71}, "ABCDEFG", 8},
        {"901 five singles", {7, 901, 109, 326, 368, 127, 330}, Bytes({109, 70, 112, 127, 74}), 7},
        {"five times 899", {7, 924, 899, 899, 899, 899, 899},
         Bytes({0x19, 0x0C, 0x2A, 0xB1, 0x83, 0xFF}), 7},
        {"901 empty", {3, 901, 902}, "", 2},
        {"901 group, five singles", {12, 901, 109, 326, 368, 127, 330, 65, 66, 67, 68, 69},
         "ABCDEFABCDE", 12},
        // Singles keep the low 8 bits of any value.
        {"901 singles modulo 256", {5, 901, 300, 929, 255}, Bytes({44, 161, 255}), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteRun r = Decode(c.codewords);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.cursor, c.cursor);
    }
}

TEST(ByteCompactionRun, GroupValueIsBase900OfFiveCodewords) {
    // 71,752,852,194,630 = 0x414243444546: "ABCDEF".
    EXPECT_EQ((((109ULL * 900 + 326) * 900 + 368) * 900 + 127) * 900 + 330, 71752852194630ULL);
    // Random six-byte values written in base 900 by hand come back whole.
    uint64_t seed = 1;
    for (int trial = 0; trial < 200; ++trial) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        uint64_t v = seed >> 16;  // 48 bits
        std::string expected;
        for (int k = 5; k >= 0; --k) expected.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
        std::vector<uint32_t> codewords = {7, 924, 0, 0, 0, 0, 0};
        for (int i = 6; i >= 2; --i) {
            codewords[i] = static_cast<uint32_t>(v % 900);
            v /= 900;
        }
        ASSERT_EQ(v, 0u);
        ASSERT_EQ(Decode(codewords).bytes, expected) << trial;
    }
}

TEST(ByteCompactionRun, LastGroupAfter924ReachesPastItsRun) {
    // Seven codewords and a 900: the second group takes the last two, the
    // 900 and the two codewords after it.
    const std::vector<uint32_t> codewords = {13,  924, 109, 326, 368, 127, 330, 0, 0,
                                             900, 0,   1,   5};
    ByteRun r = Decode(codewords);
    // (0, 0, 900, 0, 1): 900 x 900^2 + 1 = 729,000,001 = 0x2B73_A841.
    EXPECT_EQ(r.bytes, "ABCDEF" + Bytes({0x00, 0x00, 0x2B, 0x73, 0xA8, 0x41}));
    EXPECT_EQ(r.cursor, 12);

    // A run that ends at count takes error-correction codewords after it.
    const std::vector<uint32_t> withCorrection = {5, 924, 0, 0, 0, 0, 7, 8};
    r = Decode(withCorrection, /*count=*/5, /*sequenceLength=*/8);
    EXPECT_EQ(r.bytes, Bytes({0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(r.cursor, 7);

    // An empty 924 run still takes five codewords.
    r = Decode({8, 924, 900, 0, 0, 0, 65, 900});
    // 900 x 900^4 + 65 = 0x2190C2AB18441, above 2^48: its low 48 bits.
    EXPECT_EQ(r.bytes, Bytes({0x19, 0x0C, 0x2A, 0xB1, 0x84, 0x41}));
    EXPECT_EQ(r.cursor, 7);
}

TEST(ByteCompactionRun, GroupCutOffByTheSequenceEndAppendsNothing) {
    // Seven codewords after 924 and only two more in the whole sequence.
    const std::vector<uint32_t> codewords = {9, 924, 109, 326, 368, 127, 330, 1, 2, 3, 4};
    ByteRun r = Decode(codewords, /*count=*/9, /*sequenceLength=*/11);
    EXPECT_EQ(r.bytes, "ABCDEF");
    EXPECT_EQ(r.cursor, 11);  // the end of the sequence: nothing more to decode
    // The same without any codewords after the data.
    r = Decode(codewords, 9, 9);
    EXPECT_EQ(r.bytes, "ABCDEF");
    EXPECT_EQ(r.cursor, 9);
    // Five codewords left exactly: the group is whole.
    r = Decode({9, 924, 109, 326, 368, 127, 330, 1, 2, 3, 4, 5}, 9, 12);
    EXPECT_EQ(r.bytes.size(), 12u);
    EXPECT_EQ(r.cursor, 12);
}

// A designator as the run's listener hears it.
struct Heard {
    int32_t cursor;
    int32_t bytesBefore;
    bool insideGroup;
    bool operator==(const Heard& o) const {
        return cursor == o.cursor && bytesBefore == o.bytesBefore && insideGroup == o.insideGroup;
    }
};

void Hear(void* context, int32_t cursor, int32_t bytesBefore, bool insideGroup) {
    static_cast<std::vector<Heard>*>(context)->push_back(Heard{cursor, bytesBefore, insideGroup});
}

void NoControlBlock(void*, int32_t) { ADD_FAILURE() << "a byte run reports no control block"; }

using bztest::Join;

// The group of five codewords for "ABCDEF".
const std::vector<uint32_t> kG = {109, 326, 368, 127, 330};

struct DesignatorCase {
    const char* name;
    std::vector<uint32_t> codewords;  // count: the whole vector
    std::string bytes;
    int32_t cursor;
    std::vector<Heard> heard;
};

TEST(ByteCompactionRun, DesignatorsArePassedOverWhereverTheyStand) {
    const DesignatorCase cases[] = {
        {"924: between groups", Join({{0, 924}, kG, {927, 3}, kG}), "ABCDEFABCDEF", 14,
         {{7, 6, false}}},
        {"901: before the single bytes", Join({{0, 901}, kG, {927, 3, 71}}), "ABCDEFG", 10,
         {{7, 6, false}}},
        {"901: between single bytes", {0, 901, 65, 927, 3, 66}, "AB", 6, {{3, 1, false}}},
        // Five single bytes after 901 are no group: a designator among them
        // stands between bytes.
        {"901: among five single bytes", {0, 901, 1, 2, 927, 3, 3, 4, 5}, Bytes({1, 2, 3, 4, 5}), 9,
         {{4, 2, false}}},
        {"924: inside a group", {0, 924, 109, 326, 927, 3, 368, 127, 330}, "ABCDEF", 9,
         {{4, 0, true}}},
        {"901: inside a group before the single bytes",
         {0, 901, 109, 927, 3, 326, 368, 127, 330, 71}, "ABCDEFG", 10, {{3, 0, true}}},
        {"924: before the first group", Join({{0, 924, 927, 3}, kG}), "ABCDEF", 9, {{2, 0, false}}},
        // 926 takes two parameters, whatever they are.
        {"926 with latches as parameters", Join({{0, 924}, kG, {926, 924, 901}, kG}),
         "ABCDEFABCDEF", 15, {{7, 6, false}}},
        {"after the last group, up to a latch", Join({{0, 924}, kG, {927, 3, 925, 0, 900, 1}}),
         "ABCDEF", 11, {{7, 6, false}, {9, 6, false}}},
        {"901: nothing but a designator", {0, 901, 927, 3, 902}, "", 4, {{2, 0, false}}},
        // Parameters that would reach count: the run ends on the designator.
        {"cut off by count", {0, 901, 65, 66, 927}, "AB", 4, {}},
        {"926 cut off by count", {0, 901, 65, 926, 1}, "A", 3, {}},
        // A last 924 group the data do not fill goes on after its last data
        // codeword, or after the latch, with the codewords as they stand.
        {"924: partial group takes a designator as data",
         Join({{0, 924}, kG, {0, 0, 927, 3, 900, 1}}),
         "ABCDEF" + Bytes({0x00, 0x00, 0x2C, 0xC1, 0x6C, 0x00}), 12, {}},
        // (927, 3, 900, 0, 1): 608,207,616,000,001, above 2^48: its low 48
        // bits.
        {"924: empty run takes a designator as data", {0, 924, 927, 3, 900, 0, 1, 5},
         Bytes({0x29, 0x29, 0x5E, 0xE6, 0xC0, 0x01}), 7, {}},
    };
    for (const DesignatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Heard> heard;
        const bz::CodewordWalkListener listener{&heard, Hear, NoControlBlock};
        const int32_t size = static_cast<int32_t>(c.codewords.size());
        uint8_t data[3000] = {};
        bz::ByteSink out{data, 0};
        int32_t cursor = 2;
        bz::DecodeByteRun(c.codewords.data(), size, size, &cursor, &out, &listener);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), out.length), c.bytes);
        EXPECT_EQ(cursor, c.cursor);
        EXPECT_EQ(heard, c.heard);
        // Without a listener: the same bytes and the same end.
        EXPECT_EQ(Decode(c.codewords).bytes, c.bytes);
        EXPECT_EQ(Decode(c.codewords).cursor, c.cursor);
    }
}

}  // namespace
