// The dispatcher: mode codewords, the sub-mode carried across byte shifts,
// the designators (between runs and inside byte runs) and control block
// that are not payload, and the bounds that hold for any codeword sequence
// at all.
#include "highlevel/decode_codewords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/symbol_builder.h"

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Decodes codewords with count taken from codewords[0] unless given, and
// the whole vector as the sequence. The vectors are exactly as long as
// the sequence, so that a sanitizer build sees any read beyond it.
std::string Decode(const std::vector<uint32_t>& codewords, int32_t count = -1) {
    std::vector<uint8_t> data(3000, 0xAA);
    int32_t length = -1;
    const int32_t size = static_cast<int32_t>(codewords.size());
    bz::DecodeCodewords(codewords.data(), count < 0 ? static_cast<int32_t>(codewords[0]) : count,
                        size, data.data(), &length);
    EXPECT_GE(length, 0);
    EXPECT_LE(length, 2999);
    if (length < 0 || length > 2999) return "<bad length>";
    EXPECT_EQ(data[length], 0);
    return std::string(reinterpret_cast<const char*>(data.data()), length);
}

struct Case {
    const char* name;
    std::vector<uint32_t> codewords;
    std::string payload;
};

void CheckCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.codewords), c.payload);
    }
}

TEST(DecodeCodewordsDispatch, ModeCodewordsAndRuns) {
    CheckCases({
        {"descriptor 0", {0, 1, 1}, ""},
        {"descriptor 1", {1, 1, 1}, ""},
        {"byte shift", {3, 913, 65}, "A"},
        {"byte shift keeps low 8 bits", {3, 913, 300}, Bytes({44})},
        {"text then pad latches", {4, 1, 900, 900}, "AB"},
        {"922 is a text codeword", {2, 922}, Bytes({0xFF, 'W'})},
        {"correction codewords are not data", {3, 1, 1, 913, 65, 902, 12}, "ABAB"},
        {"runs joined in order",
         {11, 1, 902, 12, 434, 901, 65, 66, 900, 1, 924},
         "AB1234ABAB"},
        {"924 group past its run, decoding goes on after it",
         {14, 924, 109, 326, 368, 127, 330, 0, 0, 900, 0, 1, 1, 1},
         "ABCDEF" + Bytes({0x00, 0x00, 0x2B, 0x73, 0xA8, 0x41}) + "ABAB"},
        {"numeric then text resumes in upper", {6, 902, 1, 107, 900, 1}, "007AB"},
    });
}

TEST(DecodeCodewordsDispatch, GroupReachingIntoCorrectionCodewordsEndsDecoding) {
    // The 924 run ends at count; its group takes the first two
    // correction codewords, and nothing after them is decoded.
    // (0, 0, 0, 7, 8): 7 x 900 + 8 = 6308 = 0x18A4.
    EXPECT_EQ(Decode({5, 924, 0, 0, 0, 7, 8, 1, 1}), Bytes({0, 0, 0, 0, 0x18, 0xA4}));
    // The group would need more codewords than the sequence holds.
    EXPECT_EQ(Decode({5, 1, 924, 0, 0, 7}), "AB");
}

TEST(DecodeCodewordsDispatch, SubModeCarriedAcrossByteShifts) {
    CheckCases({
        // Latch to lower, a shifted byte, then text that goes on in lower.
        {"lower across byte shift", {5, 810, 913, 200, 1}, "a" + Bytes({200}) + "ab"},
        // A 900 starts the next run in upper.
        {"900 restarts upper", {4, 810, 900, 1}, "aAB"},
        // The saved sub-mode is the one in force before the shift: upper,
        // set again by the 900.
        {"upper after 900 and byte shift", {7, 810, 900, 1, 913, 66, 1}, "aABBAB"},
        // A shift, unlike a latch, does not change the saved sub-mode.
        {"shift inside run not carried", {6, 810, 27 * 30 + 1, 913, 66, 1}, "aBBab"},
        // The codeword before the text is the shifted byte 900, so the text
        // starts in upper, as after a latch 900.
        {"shifted byte 900 before text", {5, 810, 913, 900, 1}, "a" + Bytes({132}) + "AB"},
        // The byte shift in the last data place has no byte of its own.
        {"913 at the last data position", {3, 1, 913, 65, 66}, "AB"},
    });
}

TEST(DecodeCodewordsMends, PunctuationPadBeforeByteShiftLatchesUpper) {
    // What an independent encoder writes for these payloads: the text
    // before the shifted byte ends in punctuation, and its final 29 is the
    // latch back to upper case, in which the text after the byte goes on.
    CheckCases({
        {"upper after punctuation",
         {28, 1,   63,  125, 187, 249, 311, 373, 435, 865, 0,   0,   29,  913,
          128, 497, 559, 621, 683, 745, 1,   63,  125, 900, 900, 900, 900, 900},
         "ABCDEFGHIJKLMNOP;;;;;\x80QRSTUVWXYZABCDEF"},
        {"lower after punctuation",
         {28,  1,   63,  125, 187, 249, 311, 373, 435, 508, 750, 0,   29,  913,
          128, 826, 528, 590, 652, 714, 750, 32,  94,  179, 900, 900, 900, 900},
         "ABCDEFGHIJKLMNOPQ;;;;\x80qrstuvwxyzabcdef"},
        // The same encoder, where the text before the byte has no pad.
        {"punctuation carried",
         {22, 1,   63,  125, 187, 249, 311, 373, 435, 865, 0,
          913, 128, 886, 528, 590, 652, 714, 750, 32,  94,  179},
         "ABCDEFGHIJKLMNOP;;\x80QRSTUVWXYZABCDEF"},
        // Lower, "p" and a shift to punctuation whose character, ";", is in
        // the next codeword; the final 29 there, in lower, is a pad.
        {"pad after shifted character",
         {22,  810, 32,  94,  156, 218, 280, 342, 404, 479, 29,
          913, 128, 497, 559, 621, 683, 745, 1,   63,  125, 900},
         "abcdefghijklmnop;\x80qrstuvwxyzabcdef"},
    });
}

TEST(DecodeCodewordsMends, MacroControlBlockIsNotPayload) {
    CheckCases({
        // An encoder's macro symbol: "Hello", pads, then the control block
        // (segment index, file id, optional field, terminator).
        {"after pads",
         {16, 237, 131, 344, 900, 900, 900, 900, 928, 111, 100, 123, 923, 1, 111, 103},
         "Hello"},
        {"right after text", {6, 1, 928, 0, 1, 922}, "AB"},
        {"after bytes", {8, 901, 65, 66, 928, 111, 100, 922}, "AB"},
    });
}

TEST(DecodeCodewordsMends, DesignatorsAndReaderInitialisationAreSkipped) {
    CheckCases({
        // What an independent encoder writes for "Hello" with a
        // character-set designator or the reader-initialisation flag.
        {"927 one parameter", {10, 927, 26, 237, 131, 344, 900, 900, 900, 900}, "Hello"},
        {"926 two parameters", {10, 926, 0, 0, 237, 131, 344, 900, 900, 900}, "Hello"},
        {"925 one parameter", {10, 925, 100, 237, 131, 344, 900, 900, 900, 900}, "Hello"},
        {"921 no parameter", {10, 921, 237, 131, 344, 900, 900, 900, 900, 900}, "Hello"},
        {"927 then bytes", {6, 927, 26, 901, 65, 200}, Bytes({65, 200})},
        // Parameters are skipped whatever they hold.
        {"parameters that look like latches", {7, 926, 902, 901, 1, 913, 67}, "ABC"},
        // Text goes on in the saved sub-mode, as after a byte shift.
        {"lower across designator", {5, 810, 927, 3, 1}, "aab"},
        {"lower across reader flag", {4, 810, 921, 1}, "aab"},
        // Parameters cut off by the end of the data.
        {"926 at the end", {3, 1, 926, 1, 1}, "AB"},
        {"925 at the end", {3, 1, 925, 1}, "AB"},
    });
}

using bztest::Join;

// The group of five codewords for "ABCDEF".
const std::vector<uint32_t> kG = {109, 326, 368, 127, 330};

TEST(DecodeCodewordsMends, DesignatorsInsideByteRunsAreSkipped) {
    CheckCases({
        {"924: between groups", Join({{14, 924}, kG, {927, 3}, kG}), "ABCDEFABCDEF"},
        {"901: between a group and the single bytes", Join({{10, 901}, kG, {927, 3, 71}}),
         "ABCDEFG"},
        {"901: between single bytes", {6, 901, 65, 927, 3, 66}, "AB"},
        // The group takes the next data codeword across the designator.
        {"924: inside a group", {9, 924, 109, 326, 927, 3, 368, 127, 330}, "ABCDEF"},
        {"924: before the first group", Join({{9, 924, 927, 3}, kG}), "ABCDEF"},
        {"925 and 926, one after the other", {10, 901, 65, 925, 7, 926, 1, 2, 66, 67}, "ABC"},
        // Parameters are taken whatever their value.
        {"parameters that look like latches", Join({{16, 924}, kG, {926, 900, 901}, kG, {900}}),
         "ABCDEFABCDEF"},
        {"after the last group, then text", Join({{11, 924}, kG, {927, 3, 900, 1}}), "ABCDEFAB"},
        // A designator whose parameters the end of the data cuts off ends
        // the run on it.
        {"927 cut off at the end of a 901 run", {5, 901, 65, 66, 927, 3}, "AB"},
        {"926 cut off at the end of a 901 run", {5, 901, 65, 926, 1, 2}, "A"},
        // A last 924 group that the data do not fill takes what follows
        // its last data codeword as it stands, designators included:
        // (0, 0, 927, 3, 900) = 750,873,600; decoding goes on after the 900.
        {"924: partial last group takes a designator as it stands",
         Join({{14, 924}, kG, {0, 0, 927, 3, 900, 1, 1}}),
         "ABCDEF" + Bytes({0x00, 0x00, 0x2C, 0xC1, 0x6C, 0x00}) + "ABAB"},
        // A numeric run still ends at a designator; text follows it.
        {"numeric run ended by a designator", {7, 902, 12, 434, 927, 3, 1}, "1234AB"},
    });
}

TEST(DecodeCodewordsBounds, CountBeyondTheSequenceIsCutToIt) {
    EXPECT_EQ(Decode({10, 1, 1}), "ABAB");
    EXPECT_EQ(Decode({929, 924, 1}), "");
    EXPECT_EQ(Decode({929, 913}), "");
    EXPECT_EQ(Decode({5, 1, 1}, 2000000000), "ABAB");
}

TEST(DecodeCodewordsBounds, SequenceLengthOutsideTheBuffer) {
    std::vector<uint32_t> codewords(3000, 1);
    std::vector<uint8_t> data(3000, 0xAA);
    int32_t length = -1;
    // A length above the buffer is cut to 3000 codewords.
    bz::DecodeCodewords(codewords.data(), 5000, 5000, data.data(), &length);
    EXPECT_EQ(length, 2999);
    EXPECT_EQ(data[2999], 0);
    // Negative lengths decode nothing.
    data.assign(3000, 0xAA);
    bz::DecodeCodewords(codewords.data(), 5, -1, data.data(), &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(data[0], 0);
    bz::DecodeCodewords(codewords.data(), -7, 3000, data.data(), &length);
    EXPECT_EQ(length, 0);
}

TEST(DecodeCodewordsBounds, AppendingStopsAt2999Bytes) {
    struct Filler {
        const char* name;
        std::vector<uint32_t> head;
        uint32_t fill;
        char expectedFirst;
    };
    const Filler fillers[] = {
        {"text", {}, 1, 'A'},
        {"numeric", {902}, 899, '0'},
        // Five codewords 1 are 656,829,810,901, below 2^40: first byte 0.
        {"bytes 924", {924}, 1, 0},
        {"bytes 901", {901}, 1, 0},
    };
    for (const Filler& f : fillers) {
        SCOPED_TRACE(f.name);
        std::vector<uint32_t> codewords(3000, f.fill);
        codewords[0] = 3000;
        std::copy(f.head.begin(), f.head.end(), codewords.begin() + 1);
        std::vector<uint8_t> data(3000, 0xAA);
        int32_t length = -1;
        bz::DecodeCodewords(codewords.data(), 3000, 3000, data.data(), &length);
        EXPECT_EQ(length, 2999);
        EXPECT_EQ(data[2999], 0);
        EXPECT_EQ(data[0], static_cast<uint8_t>(f.expectedFirst));
    }
}

TEST(DecodeCodewordsBounds, RandomSequencesAlwaysEndWithinTheBuffer) {
    std::mt19937 random(20240917);
    const uint32_t special[] = {900, 901, 902, 913, 921, 922, 923, 924,
                                925, 926, 927, 928, 929, 0,   29,  899};
    for (int trial = 0; trial < 20000; ++trial) {
        // Mostly short sequences, some full ones, some lengths beyond the
        // buffer or negative.
        int32_t sequenceLength;
        switch (random() % 8) {
            case 0: sequenceLength = static_cast<int32_t>(random() % 3001); break;
            case 1: sequenceLength = 2990 + static_cast<int32_t>(random() % 2000); break;
            case 2: sequenceLength = -static_cast<int32_t>(random() % 5); break;
            default: sequenceLength = static_cast<int32_t>(random() % 80); break;
        }
        const size_t stored = static_cast<size_t>(std::max(0, std::min(sequenceLength, 3000)));
        std::vector<uint32_t> codewords(stored);
        for (uint32_t& c : codewords) {
            const uint32_t pick = random() % 100;
            if (pick < 50) c = random() % 900;
            else if (pick < 85) c = special[random() % 16];
            else if (pick < 97) c = random() % 30;
            else c = static_cast<uint32_t>(random());  // no symbol holds these
        }
        int32_t count;
        switch (random() % 4) {
            case 0: count = static_cast<int32_t>(random() % 3200) - 100; break;
            case 1: count = static_cast<int32_t>(random()); break;
            default: count = static_cast<int32_t>(stored) - static_cast<int32_t>(random() % 6); break;
        }
        std::vector<uint8_t> data(3000, 0xAA);
        int32_t length = -1;
        bz::DecodeCodewords(codewords.data(), count, sequenceLength, data.data(), &length);
        ASSERT_GE(length, 0) << trial;
        ASSERT_LE(length, 2999) << trial;
        ASSERT_EQ(data[length], 0) << trial;
    }
}

}  // namespace
