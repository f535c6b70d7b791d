// Symbols no encoder writes, built from their codewords with true
// error-correction codewords, so that only their content is hostile: length
// descriptors that name no data, byte shifts and byte groups that run into
// the check codewords or past the sequence, text runs ending in shifts,
// numeric runs of codewords of 900 and more, sizes beyond the legal ones,
// designators inside byte runs.
// Each symbol is read three ways: by the codeword stages from its pattern
// matrix, by the five functions from its drawn picture, and by the reader
// engine from the same picture; all three must agree with the defined
// outcome, and the record and the pixels must keep their invariants.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pipeline/decode_pipeline.h"
#include "bzdecode.h"
#include "bzreader.h"
#include "support/symbol_builder.h"
#include "support/zint_render.h"

namespace {

constexpr uint32_t kTextLatch = 900;
constexpr uint32_t kNumericLatch = 902;
constexpr uint32_t kByteShift = 913;
constexpr uint32_t kByteLatchSix = 924;
// Text codewords: two base-30 values each, 30 x high + low.
constexpr uint32_t Pair(uint32_t high, uint32_t low) { return 30 * high + low; }
constexpr uint32_t kAB = Pair(0, 1);
constexpr uint32_t kCD = Pair(2, 3);
constexpr uint32_t kLatchLowerA = Pair(27, 0);  // in upper: latch to lower, then "a"
constexpr uint32_t kLatchMixed1 = Pair(28, 1);  // in upper: latch to mixed, then "1"

struct Shape {
    int rows;
    int dataColumns;
    int level;
    int ecCount() const { return 2 << level; }
    int dataRegion() const { return rows * dataColumns - ecCount(); }
};

// A symbol's whole codeword sequence: the length descriptor, pad latches,
// then data so that its last codeword is the last of the data region, then
// the check codewords. descriptor < 0 writes the data region's size, as an
// encoder does. The positions in unreadable become the mark 929 after the
// check codewords are made, and are drawn with a pattern no table holds.
std::vector<uint32_t> Sequence(const Shape& shape, const std::vector<uint32_t>& data,
                               int64_t descriptor, const std::vector<int>& unreadable) {
    std::vector<uint32_t> region(static_cast<size_t>(shape.dataRegion()), kTextLatch);
    region[0] = static_cast<uint32_t>(descriptor < 0 ? shape.dataRegion() : descriptor);
    std::copy(data.begin(), data.end(), region.end() - static_cast<std::ptrdiff_t>(data.size()));
    std::vector<uint32_t> sequence = bztest::AppendErrorCorrection(region, shape.ecCount());
    for (int position : unreadable) sequence[static_cast<size_t>(position)] = 929;
    return sequence;
}

// The six bytes of a byte-compaction group of five codewords.
std::string GroupBytes(const uint32_t* codewords) {
    uint64_t value = 0;
    for (int i = 0; i < 5; ++i) value = value * 900 + codewords[i];
    std::string bytes;
    for (int k = 5; k >= 0; --k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
    return bytes;
}

struct Drawn {
    std::vector<int32_t> matrix;  // 3000 entries, as the decode's work array
    bztest::GreyPicture picture;
};

Drawn Draw(const Shape& shape, const std::vector<uint32_t>& sequence) {
    Drawn d;
    d.matrix = bztest::BuildPatternMatrix(shape.rows, shape.dataColumns, shape.level, sequence);
    bztest::ZintSymbol symbol;
    symbol.rows = shape.rows;
    symbol.dataColumns = shape.dataColumns;
    symbol.widthModules = 17 * (shape.dataColumns + 4) + 1;
    symbol.modules = bztest::PatternModules(shape.rows, shape.dataColumns + 4, d.matrix);
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 9;
    options.quietZone = 4;
    d.picture = bztest::RenderSymbol(symbol, options);
    d.matrix.resize(3000, 0);
    return d;
}

// What a symbol gives: nothing, or these bytes.
struct Outcome {
    bool read;
    std::string payload;
};

Outcome ThroughCodewordStages(const Shape& shape, const std::vector<int32_t>& matrix) {
    bz::SymbolLayout layout{};
    layout.rows = shape.rows;
    layout.columns = shape.dataColumns + 4;
    layout.ecCount = -1;
    std::vector<uint32_t> codewords(3000), corrected(3000);
    std::vector<uint8_t> data(3000, 0x5A);
    int32_t length = -7;
    const bz::Status status = bz::DecodeSampledSymbol(&layout, matrix.data(), codewords.data(),
                                                      corrected.data(), bz::SequenceOutput{data.data(), &length});
    if (status != bz::Status::Ok) {
        EXPECT_EQ(length, -7) << "written on failure";
        EXPECT_EQ(data[0], 0x5A) << "written on failure";
        return {false, ""};
    }
    EXPECT_TRUE(length >= 0 && length <= 2999) << length;
    if (length < 0 || length > 2999) return {true, "<bad length>"};
    EXPECT_EQ(data[static_cast<size_t>(length)], 0);
    return {true, std::string(reinterpret_cast<char*>(data.data()), static_cast<size_t>(length))};
}

// BzPDF417Decode on the host's pixels, with the record's invariants: on any
// result but 1 the record is byte for byte as it was; on 1 the bytes and a
// zero fit the buffer and the bytes after the zero keep what they held;
// the pixels, image, width and height never change.
Outcome ThroughFiveFunctions(bztest::GreyPicture picture) {
    const std::vector<uint8_t> pixels = picture.pixels;
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = picture.pixels.data();
    record.width = picture.width;
    record.height = picture.height;
    std::memset(record.data, 0x5A, sizeof record.data);
    record.dataLength = 77;
    BzBarImage before;
    std::memcpy(&before, &record, sizeof record);
    const int result = BzPDF417Decode(&record);
    EXPECT_EQ(picture.pixels, pixels) << "pixels changed";
    EXPECT_EQ(record.image, before.image);
    EXPECT_EQ(record.width, before.width);
    EXPECT_EQ(record.height, before.height);
    if (result != BzOk) {
        EXPECT_EQ(result, BzNotDecoded);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << "record changed on " << result;
        return {false, ""};
    }
    const int32_t length = record.dataLength;
    EXPECT_TRUE(length >= 0 && length <= 2999) << length;
    if (length < 0 || length > 2999) return {true, "<bad length>"};
    EXPECT_EQ(record.data[length], 0);
    for (int32_t i = length + 1; i < BZ_DATA_CAPACITY; ++i)
        if (record.data[i] != 0x5A) {
            ADD_FAILURE() << "byte " << i << " after the result changed";
            break;
        }
    return {true, std::string(reinterpret_cast<char*>(record.data), static_cast<size_t>(length))};
}

// The reader engine on the same pixels: a symbol it reads has these bytes;
// one it does not read is not found (no budget is set).
Outcome ThroughEngine(const bztest::GreyPicture& picture) {
    const std::vector<uint8_t> pixels = picture.pixels;
    const bzreader::ReadResult r =
        bzreader::Read(bzreader::GreyView{picture.pixels.data(), picture.width, picture.height, 0});
    EXPECT_EQ(picture.pixels, pixels) << "pixels changed";
    if (r.status != bzreader::Status::Ok) {
        EXPECT_EQ(r.status, bzreader::Status::NotFound);
        EXPECT_TRUE(r.payload.empty());
        return {false, ""};
    }
    return {true, std::string(r.payload.begin(), r.payload.end())};
}

void ExpectOutcome(const char* path, const Outcome& got, const Outcome& expected) {
    EXPECT_EQ(got.read, expected.read) << path;
    if (got.read && expected.read) {
        EXPECT_EQ(got.payload, expected.payload) << path;
    }
}

struct Hostile {
    const char* name;
    Shape shape;
    std::vector<uint32_t> data;  // after the descriptor; ends on the last data codeword
    bool read;
    std::string payload;
    int64_t descriptor = -1;
    std::vector<int> unreadable = {};
    // A last 924 group that takes this many check codewords: its six bytes
    // follow the payload.
    int groupIntoCheckCodewords = 0;
    // Where the engine reads text controls as the peers do and so gives
    // other bytes than the five functions.
    const char* enginePayload = nullptr;
};

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// 6 rows of 2 data columns at level 1: 12 codewords, 4 of them checks.
constexpr Shape kSmall{6, 2, 1};

const Hostile kHostile[] = {
    {"text as an encoder writes it", kSmall, {kAB, kCD}, true, "ABCD"},
    // The descriptor must count itself and the data codewords, no more.
    {"descriptor one past the data", kSmall, {kAB}, false, "", 9},
    {"descriptor counting the check codewords", kSmall, {kAB}, false, "", 12},
    {"descriptor 928", kSmall, {kAB}, false, "", 928},
    {"descriptor 0", kSmall, {kAB, kCD}, false, "", 0},
    // 929 is the mark of an unreadable pattern, which the check codewords
    // see as 0: it is corrected to 0, which names no data.
    {"descriptor 929", kSmall, {kAB, kCD}, false, "", 929},
    // An unreadable descriptor of a sound symbol is one error, corrected.
    {"descriptor unreadable", kSmall, {kAB, kCD}, true, "ABCD", -1, {0}},
    {"descriptor 1: no data", kSmall, {kAB, kCD}, true, "", 1},
    // A byte shift in the last data place would take a check codeword as
    // its byte: decoding ends there instead.
    // (Text before it: a column of pad latches alone leaves the decoder's
    // column count without the starts it counts.)
    {"913 as the last data codeword", kSmall, {kAB, kCD, kAB, kByteShift}, true, "ABCDAB"},
    {"913 and its byte last", kSmall, {kAB, kByteShift, 65}, true, "ABA"},
    // A last 924 group takes the codewords after the run: here the first
    // three check codewords, whose bytes follow.
    {"924 group into the check codewords", kSmall, {kByteLatchSix, 1, 2}, true, "", -1, {}, 3},
    // At level 0 only two check codewords follow: a group that needs four
    // is cut off by the end of the sequence and gives nothing.
    {"924 group past the sequence", {5, 2, 0}, {kAB, kByteLatchSix, 7}, true, "AB"},
    // A shift as a run's last value has nothing to shift: it adds nothing.
    {"lower case ending in a shift to upper", kSmall, {kLatchLowerA, Pair(1, 27)}, true, "ab"},
    {"mixed ending in a shift to punctuation", kSmall, {kLatchMixed1, Pair(0, 29)}, true, "10"},
    // The shift ends with its run; the latch to lower carries past the byte.
    {"shift ending a run before a byte shift", {6, 3, 1},
     {kLatchLowerA, Pair(1, 27), kByteShift, 65, kAB}, true, "abAab"},
    // A shift takes the next value as a character whatever it is: 28 is
    // none in upper case, 0xFF to the five functions and no byte to the
    // engine.
    {"shift taking a control value", kSmall, {kLatchLowerA, Pair(27, 28)}, true, Bytes({'a', 0xFF}),
     -1, {}, 0, "a"},
    // 899: a punctuation shift and 29, which the engine reads as the latch
    // to upper case that some encoders mean by it.
    {"899 inside lower case text", kSmall, {kLatchLowerA, 899, kAB}, true, Bytes({'a', 0xFF, 'a', 'b'}),
     -1, {}, 0, "aAB"},
    // Numeric digits are codewords with their full value, 900 and more too;
    // the first decimal digit of each group is the encoder's leading 1.
    {"numeric 1, 903: 1803", kSmall, {kNumericLatch, 1, 903}, true, "803"},
    {"numeric 922 alone", kSmall, {kNumericLatch, 922}, true, "22"},
    {"numeric 12, 434, 903: 10111503", kSmall, {kNumericLatch, 12, 434, 903}, true, "0111503"},
    // 923 x (900^15 - 1) / 899 has 45 digits; 44 are appended.
    {"numeric group of fifteen 923", {8, 3, 1},
     {kNumericLatch, 923, 923, 923, 923, 923, 923, 923, 923, 923, 923, 923, 923, 923, 923, 923},
     true, "11387669547676337041156840934371523915461623"},
};

class HostileSymbol : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileSymbol, EveryPathGivesTheDefinedOutcome) {
    const Hostile& c = GetParam();
    const std::vector<uint32_t> sequence = Sequence(c.shape, c.data, c.descriptor, c.unreadable);
    Outcome expected{c.read, c.payload};
    if (c.groupIntoCheckCodewords > 0) {
        const size_t first = static_cast<size_t>(c.shape.dataRegion() + c.groupIntoCheckCodewords - 5);
        expected.payload += GroupBytes(&sequence[first]);
    }
    const Drawn drawn = Draw(c.shape, sequence);
    ExpectOutcome("codeword stages", ThroughCodewordStages(c.shape, drawn.matrix), expected);
    ExpectOutcome("five functions", ThroughFiveFunctions(drawn.picture), expected);
    Outcome engine = expected;
    if (c.enginePayload != nullptr) engine.payload = c.enginePayload;
    ExpectOutcome("reader engine", ThroughEngine(drawn.picture), engine);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSymbol, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return name;
                         });

// Character-set designators inside a byte run, which the standard allows
// between groups and between single bytes (libzint cannot draw one: it
// latches again after each). The five functions pass over every one, a
// group taking its next data codeword across it; the engine reports each
// with the payload bytes before it, and refuses a symbol with one inside a
// group of five, where it would fall on no byte boundary.
struct DesignatorSymbol {
    const char* name;
    std::vector<uint32_t> data;  // fills the data region after the descriptor
    std::string payload;         // from the codeword stages and the five functions
    bool engineReads;
    std::vector<bzreader::Eci> eci;
};

// 6 rows of 3 data columns at level 1: 14 data codewords.
constexpr Shape kDesignatorShape{6, 3, 1};

const DesignatorSymbol kDesignatorSymbols[] = {
    {"between 924 groups", {924, 109, 326, 368, 127, 330, 927, 3, 109, 326, 368, 127, 330},
     "ABCDEFABCDEF", true, {{927, 3, 6}}},
    {"between 901 single bytes", {kAB, kCD, 901, 65, 66, 926, 0, 9, 67, 68, 69},
     "ABCDABCDE", true, {{926, 909, 6}}},
    {"inside a 924 group", {kAB, kCD, kAB, kCD, 924, 109, 326, 927, 3, 368, 127, 330},
     "ABCDABCDABCDEF", false, {}},
};

class DesignatorInByteRun : public ::testing::TestWithParam<DesignatorSymbol> {};

TEST_P(DesignatorInByteRun, DecoderPassesOverItEngineReportsOrRefusesIt) {
    const DesignatorSymbol& c = GetParam();
    const std::vector<uint32_t> sequence = Sequence(kDesignatorShape, c.data, -1, {});
    const Drawn drawn = Draw(kDesignatorShape, sequence);
    ExpectOutcome("codeword stages", ThroughCodewordStages(kDesignatorShape, drawn.matrix),
                  {true, c.payload});
    ExpectOutcome("five functions", ThroughFiveFunctions(drawn.picture), {true, c.payload});
    const bztest::GreyPicture& picture = drawn.picture;
    const bzreader::ReadResult r =
        bzreader::Read(bzreader::GreyView{picture.pixels.data(), picture.width, picture.height, 0});
    if (!c.engineReads) {
        EXPECT_EQ(r.status, bzreader::Status::NotFound);
        EXPECT_TRUE(r.payload.empty());
        return;
    }
    ASSERT_EQ(r.status, bzreader::Status::Ok);
    EXPECT_EQ(std::string(r.payload.begin(), r.payload.end()), c.payload);
    ASSERT_EQ(r.eci.size(), c.eci.size());
    for (size_t k = 0; k < c.eci.size(); ++k) {
        EXPECT_EQ(r.eci[k].designator, c.eci[k].designator) << k;
        EXPECT_EQ(r.eci[k].value, c.eci[k].value) << k;
        EXPECT_EQ(r.eci[k].payloadOffset, c.eci[k].payloadOffset) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DesignatorInByteRun, ::testing::ValuesIn(kDesignatorSymbols),
                         [](const ::testing::TestParamInfo<DesignatorSymbol>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return name;
                         });

// Rows and data columns beyond the legal 3 to 90 and 1 to 30, with sound
// check codewords: the decoder's grid refuses them, and the engine's row
// indicators cannot name them (they hold (rows - 1) / 3 and columns - 1
// modulo 30), so neither reads a symbol.
TEST(HostileSymbolSize, BeyondTheLegalLimitsNothingIsRead) {
    const Shape shapes[] = {{91, 2, 2}, {2, 5, 1}, {5, 31, 2}, {4, 34, 2}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.rows << " rows, " << shape.dataColumns << " columns");
        const Drawn drawn = Draw(shape, Sequence(shape, {kAB, kCD}, -1, {}));
        ExpectOutcome("five functions", ThroughFiveFunctions(drawn.picture), {false, ""});
        ExpectOutcome("reader engine", ThroughEngine(drawn.picture), {false, ""});
    }
    // The same drawing at the limits is read by both.
    for (const Shape& shape : {Shape{90, 2, 2}, Shape{5, 30, 2}}) {
        SCOPED_TRACE(testing::Message() << shape.rows << " rows, " << shape.dataColumns << " columns");
        const Drawn drawn = Draw(shape, Sequence(shape, {kAB, kCD}, -1, {}));
        ExpectOutcome("five functions", ThroughFiveFunctions(drawn.picture), {true, "ABCD"});
        ExpectOutcome("reader engine", ThroughEngine(drawn.picture), {true, "ABCD"});
    }
}

}  // namespace
