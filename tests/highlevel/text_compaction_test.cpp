// Text compaction: the character mappings, the sub-mode state machine and
// the decoding of single runs.
#include "highlevel/text_compaction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using bz::TextAction;
using bz::TextSubMode;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

TEST(TextCompactionChars, UpperAndLowerLettersAndSpace) {
    for (int v = 0; v < 26; ++v) {
        EXPECT_EQ(bz::UpperChar(v), 'A' + v) << v;
        EXPECT_EQ(bz::LowerChar(v), 'a' + v) << v;
    }
    EXPECT_EQ(bz::UpperChar(26), ' ');
    EXPECT_EQ(bz::LowerChar(26), ' ');
}

TEST(TextCompactionChars, MixedAndPunctuationTables) {
    const std::string mixed = std::string("0123456789&\r\t,:#-.$/+%*=^") + "\xFF" + " ";
    const std::string punctuation = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
    ASSERT_EQ(mixed.size(), 27u);
    ASSERT_EQ(punctuation.size(), 29u);
    for (int v = 0; v < 27; ++v) EXPECT_EQ(bz::MixedChar(v), static_cast<uint8_t>(mixed[v])) << v;
    for (int v = 0; v < 29; ++v)
        EXPECT_EQ(bz::PunctuationChar(v), static_cast<uint8_t>(punctuation[v])) << v;
}

TEST(TextCompactionChars, ValuesOutsideEachRangeGiveFF) {
    for (int v : {-1, 27, 28, 29, 30, 31, 1000000}) {
        EXPECT_EQ(bz::UpperChar(v), 0xFF) << v;
        EXPECT_EQ(bz::LowerChar(v), 0xFF) << v;
    }
    for (int v : {-1, 27, 28, 29, 30}) EXPECT_EQ(bz::MixedChar(v), 0xFF) << v;
    for (int v : {-1, 29, 30}) EXPECT_EQ(bz::PunctuationChar(v), 0xFF) << v;
}

struct Transition {
    TextSubMode from;
    int value;
    TextSubMode to;
    TextAction action;
};

TEST(TextCompactionStateMachine, ControlValuesAndEverythingElseEmits) {
    const Transition controls[] = {
        {TextSubMode::Upper, 27, TextSubMode::Lower, TextAction::Latch},
        {TextSubMode::Upper, 28, TextSubMode::Mixed, TextAction::Latch},
        {TextSubMode::Upper, 29, TextSubMode::Punctuation, TextAction::Shift},
        {TextSubMode::Lower, 27, TextSubMode::Upper, TextAction::Shift},
        {TextSubMode::Lower, 28, TextSubMode::Mixed, TextAction::Latch},
        {TextSubMode::Lower, 29, TextSubMode::Punctuation, TextAction::Shift},
        {TextSubMode::Mixed, 25, TextSubMode::Punctuation, TextAction::Latch},
        {TextSubMode::Mixed, 27, TextSubMode::Lower, TextAction::Latch},
        {TextSubMode::Mixed, 28, TextSubMode::Upper, TextAction::Latch},
        {TextSubMode::Mixed, 29, TextSubMode::Punctuation, TextAction::Shift},
        {TextSubMode::Punctuation, 29, TextSubMode::Upper, TextAction::Latch},
    };
    const TextSubMode modes[] = {TextSubMode::Upper, TextSubMode::Lower, TextSubMode::Mixed,
                                 TextSubMode::Punctuation};
    for (TextSubMode mode : modes) {
        for (int v = 0; v <= 31; ++v) {
            const Transition* expected = nullptr;
            for (const Transition& t : controls)
                if (t.from == mode && t.value == v) expected = &t;
            TextAction action = TextAction::Latch;  // must be overwritten
            const TextSubMode next = bz::NextTextSubMode(mode, v, &action);
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + " value " +
                         std::to_string(v));
            if (expected != nullptr) {
                EXPECT_EQ(next, expected->to);
                EXPECT_EQ(action, expected->action);
            } else {
                EXPECT_EQ(next, mode);
                EXPECT_EQ(action, TextAction::Emit);
            }
        }
    }
}

// One text run decoded on its own: the run sits after a length-descriptor
// place, ends at the end of the vector, and starts in startMode.
struct RunResult {
    std::string bytes;
    TextSubMode saved;
    int32_t cursor;
};

RunResult DecodeRun(const std::vector<uint32_t>& run, TextSubMode startMode = TextSubMode::Upper,
                    bz::TextControls controls = bz::TextControls::NoCharacterByte) {
    std::vector<uint32_t> codewords = {static_cast<uint32_t>(run.size() + 1)};
    codewords.insert(codewords.end(), run.begin(), run.end());
    uint8_t data[3000] = {};
    bz::ByteSink out{data, 0};
    int32_t cursor = 1;
    TextSubMode saved = startMode;
    bz::DecodeTextRun(codewords.data(), static_cast<int32_t>(codewords.size()), &cursor, &out, &saved,
                      controls);
    return {std::string(reinterpret_cast<const char*>(data), out.length), saved, cursor};
}

struct RunCase {
    const char* name;
    std::vector<uint32_t> run;
    std::string bytes;
    TextSubMode saved;
};

TEST(TextCompactionRun, WorkedExamplesFromUpper) {
    const RunCase cases[] = {
        {"two letters", {1}, "AB", TextSubMode::Upper},
        {"final 29 in upper is a pad", {29}, "A", TextSubMode::Upper},
        {"latch lower", {810, 1}, "aab", TextSubMode::Lower},
        {"shift upper from lower", {810, 817}, "aH", TextSubMode::Lower},
        {"latch mixed digits", {841, 63}, "123", TextSubMode::Mixed},
        {"shift punctuation", {880}, "!", TextSubMode::Upper},
        // The first 29 shifts and takes the second as its character.
        {"shift takes final 29", {899}, Bytes({0xFF}), TextSubMode::Upper},
        {"value 30 of 922", {922}, Bytes({0xFF, 'W'}), TextSubMode::Upper},
        {"mixed space", {28 * 30 + 26}, " ", TextSubMode::Mixed},
        // Latch mixed, latch punctuation, then "{", CR, tab, LF.
        {"punctuation specials", {28 * 30 + 25, 26 * 30 + 11, 12 * 30 + 15}, "{\r\t\n",
         TextSubMode::Punctuation},
        // Shift to upper in lower: values 27 to 29 there give 0xFF.
        {"control after upper shift", {810, 27 * 30 + 28}, Bytes({'a', 0xFF}), TextSubMode::Lower},
        // Lower "a", then 27 as the very last value: a shift with nothing to take.
        {"shift as last value", {810, 27}, "aa", TextSubMode::Lower},
        // A shift in one codeword takes its character from the next one.
        {"shift across codewords", {810, 15 * 30 + 29, 29}, "ap;", TextSubMode::Lower},
        // Mixed 25 latches to punctuation, the final 29 there latches back.
        {"final 29 in punctuation latches upper", {28 * 30 + 25, 29}, ";", TextSubMode::Upper},
        {"mixed back to upper", {28 * 30 + 1, 28 * 30 + 2}, "1C", TextSubMode::Upper},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = DecodeRun(c.run);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.saved, c.saved);
        EXPECT_EQ(r.cursor, static_cast<int32_t>(c.run.size()) + 1);
    }
}

// Values that stand for no character, read both ways: as the byte 0xFF
// (the five functions) and as the open readers agree to read them (no
// byte; a punctuation shift followed by 29, the codeword 899, latches to
// upper case; a shift followed by another control value keeps the
// sub-mode).
TEST(TextCompactionRun, ControlValuesReadAsBytesOrAsThePeersReadThem) {
    struct ControlCase {
        const char* name;
        std::vector<uint32_t> run;
        std::string asBytes;
        std::string asPeers;
        TextSubMode savedAsPeers;
    };
    const ControlCase cases[] = {
        {"899 in upper", {1, 899, 2 * 30 + 3}, Bytes({'A', 'B', 0xFF, 'C', 'D'}), "ABCD", TextSubMode::Upper},
        // The latch back to upper case that 899 carries holds after it.
        {"899 in lower", {810, 899, 1 * 30 + 2}, Bytes({'a', 0xFF, 'b', 'c'}), "aBC", TextSubMode::Upper},
        {"899 in mixed", {28 * 30 + 1, 899, 2 * 30 + 3}, Bytes({'1', 0xFF, '2', '3'}), "1CD",
         TextSubMode::Upper},
        // In punctuation the first 29 is the latch to upper case and the
        // second a shift: both readings agree.
        {"899 in punctuation", {28 * 30 + 25, 0, 899, 1 * 30 + 2}, ";;<C", ";;<C", TextSubMode::Upper},
        {"899 as the last codeword", {1, 899}, Bytes({'A', 'B', 0xFF}), "AB", TextSubMode::Upper},
        {"shift as the run's last value", {29}, "A", "A", TextSubMode::Upper},
        // A shift to upper case in lower, followed by 28: no character.
        {"upper shift then a control value", {810, 27 * 30 + 28, 1}, Bytes({'a', 0xFF, 'a', 'b'}),
         "aab", TextSubMode::Lower},
        // Codeword 922 holds the values 30 and 22 and ends no run.
        {"value 30 inside a run", {922}, Bytes({0xFF, 'W'}), "W", TextSubMode::Upper},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeRun(c.run).bytes, c.asBytes);
        const RunResult peers = DecodeRun(c.run, TextSubMode::Upper, bz::TextControls::AsPeers);
        EXPECT_EQ(peers.bytes, c.asPeers);
        EXPECT_EQ(peers.saved, c.savedAsPeers);
        EXPECT_EQ(peers.cursor, static_cast<int32_t>(c.run.size()) + 1);
    }
}

TEST(TextCompactionRun, StartsInSavedModeUnlessLatch900OpensIt) {
    // Without a 900 before it the run goes on in the saved sub-mode.
    RunResult r = DecodeRun({1}, TextSubMode::Lower);
    EXPECT_EQ(r.bytes, "ab");
    EXPECT_EQ(r.saved, TextSubMode::Lower);
    r = DecodeRun({1}, TextSubMode::Mixed);
    EXPECT_EQ(r.bytes, "01");

    // After a 900 the run starts in upper case and resets the saved mode.
    const uint32_t codewords[] = {4, 900, 1, 900};
    uint8_t data[3000] = {};
    bz::ByteSink out{data, 0};
    int32_t cursor = 2;
    TextSubMode saved = TextSubMode::Lower;
    bz::DecodeTextRun(codewords, 4, &cursor, &out, &saved);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), out.length), "AB");
    EXPECT_EQ(saved, TextSubMode::Upper);
    EXPECT_EQ(cursor, 3);  // on the terminating 900
}

TEST(TextCompactionRun, StopsBeforeEveryRunEndingCodewordAndAtCount) {
    for (uint32_t stop : {900u, 901u, 902u, 913u, 921u, 924u, 925u, 926u, 927u, 928u}) {
        const uint32_t codewords[] = {5, 1, 1, stop, 1};
        uint8_t data[3000] = {};
        bz::ByteSink out{data, 0};
        int32_t cursor = 1;
        TextSubMode saved = TextSubMode::Upper;
        bz::DecodeTextRun(codewords, 5, &cursor, &out, &saved);
        EXPECT_EQ(cursor, 3) << stop;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), out.length), "ABAB") << stop;
    }
    // Codewords 903 ... 912, 914 ... 920, 922 and 923 stay in the run (929
    // too, but its second value 29 is a shift).
    for (uint32_t inside : {903u, 912u, 914u, 920u, 922u, 923u}) {
        const uint32_t codewords[] = {3, inside, 1};
        uint8_t data[3000] = {};
        bz::ByteSink out{data, 0};
        int32_t cursor = 1;
        TextSubMode saved = TextSubMode::Upper;
        bz::DecodeTextRun(codewords, 2, &cursor, &out, &saved);  // count stops it
        EXPECT_EQ(cursor, 2) << inside;
        ASSERT_EQ(out.length, 2) << inside;
        EXPECT_EQ(data[0], 0xFF) << inside;
        EXPECT_EQ(data[1], bz::UpperChar(static_cast<int32_t>(inside % 30))) << inside;
    }
}

TEST(TextCompactionRun, EmptyRunAppendsNothing) {
    const uint32_t codewords[] = {3, 900, 902};
    uint8_t data[3000] = {};
    bz::ByteSink out{data, 0};
    int32_t cursor = 2;
    TextSubMode saved = TextSubMode::Mixed;
    bz::DecodeTextRun(codewords, 3, &cursor, &out, &saved);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(out.length, 0);
    EXPECT_EQ(saved, TextSubMode::Upper);
}

}  // namespace
