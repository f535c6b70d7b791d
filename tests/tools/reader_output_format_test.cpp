// The reader's printed forms: hex digits, UTF-8 detection, JSON strings and
// the JSON line per file, and the names and messages of result codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "bzdecode.h"
#include "bzreader.h"
#include "output_format.h"
#include "result_codes.h"

namespace {

const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(ReaderHexDigits, TwoLowercaseDigitsPerByte) {
    EXPECT_EQ(bzcli::HexDigits(nullptr, 0), "");
    const std::string bytes("\x00\xFF\x0A\xA0\x7F", 5);
    EXPECT_EQ(bzcli::HexDigits(U(bytes), bytes.size()), "00ff0aa07f");
}

TEST(ReaderHexDigits, EveryByteValueMatchesPrintf) {
    std::string all, expected;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        expected += digits;
    }
    EXPECT_EQ(bzcli::HexDigits(U(all), all.size()), expected);
}

struct Utf8Case {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST(ReaderUtf8, WellFormedAndMalformedSequences) {
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ascii", "plain text 123", true},
        {"zero byte is U+0000", std::string("a\0b", 3), true},
        {"two bytes U+00E9", "\xC3\xA9", true},
        {"lowest two-byte U+0080", "\xC2\x80", true},
        {"three bytes U+20AC", "\xE2\x82\xAC", true},
        {"lowest three-byte U+0800", "\xE0\xA0\x80", true},
        {"last before surrogates U+D7FF", "\xED\x9F\xBF", true},
        {"first after surrogates U+E000", "\xEE\x80\x80", true},
        {"four bytes U+1F600", "\xF0\x9F\x98\x80", true},
        {"highest U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"overlong zero C0 80", "\xC0\x80", false},
        {"overlong C1 BF", "\xC1\xBF", false},
        {"overlong three-byte E0 9F BF", "\xE0\x9F\xBF", false},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"surrogate U+DFFF", "\xED\xBF\xBF", false},
        {"overlong four-byte F0 8F BF BF", "\xF0\x8F\xBF\xBF", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead F5", "\xF5\x80\x80\x80", false},
        {"byte FF", "\xFF", false},
        {"lone continuation", "a\x80", false},
        {"cut-off two-byte at end", "ab\xC3", false},
        {"cut-off three-byte at end", "\xE2\x82", false},
        {"cut-off four-byte at end", "\xF0\x9F\x98", false},
        {"ascii where a continuation belongs", "\xC3\x41", false},
        {"bad second of three", "\xE2\x28\xA1", false},
        {"bad third of three", "\xE2\x82\x28", false},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(bzcli::IsValidUtf8(U(c.bytes), c.bytes.size()), c.valid) << c.what;
}

struct JsonCase {
    std::string bytes;
    std::string literal;
};

TEST(ReaderJsonString, EscapesWhatJsonRequires) {
    const JsonCase cases[] = {
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"a/b", "\"a/b\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\0", 1), "\"\\u0000\""},
        {"\x01\x1F", "\"\\u0001\\u001f\""},
        {" ~\x7F", "\" ~\x7F\""},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", "\"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // Bytes outside any well-formed sequence keep the result valid JSON.
        {"a\xFF" "b", "\"a\\u00ffb\""},
        {"\xC3", "\"\\u00c3\""},
        {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
        {"\xC3\x41", "\"\\u00c3A\""},
    };
    for (const JsonCase& c : cases) EXPECT_EQ(bzcli::JsonString(c.bytes), c.literal);
}

TEST(ReaderJsonLine, DecodedUtf8PayloadHasHexAndText) {
    const std::string payload = "Hi \"there\"\n";
    bzcli::FileOutcome outcome;
    outcome.file = "dir/a b.png";
    outcome.result = BzOk;
    outcome.decoderPayload.assign(payload.begin(), payload.end());
    outcome.decodeRan = true;
    outcome.milliseconds = 12.3456;
    EXPECT_EQ(bzcli::JsonLine(outcome),
              "{\"file\":\"dir/a b.png\",\"result\":1,\"name\":\"BzOk\",\"message\":\"decoded\","
              "\"length\":11,\"hex\":\"486920227468657265220a\",\"text\":\"Hi \\\"there\\\"\\n\","
              "\"milliseconds\":12.346}");
}

// An engine result as the engine gives it.
bzreader::ReadResult EngineSymbol(const std::string& payload) {
    bzreader::ReadResult symbol;
    symbol.status = bzreader::Status::Ok;
    symbol.payload.assign(payload.begin(), payload.end());
    symbol.corners[0] = {1, 2};
    symbol.corners[1] = {30.5, 2.25};
    symbol.corners[2] = {30, 20};
    symbol.corners[3] = {1.25, 19};
    symbol.rows = 3;
    symbol.dataColumns = 2;
    symbol.ecLevel = 1;
    symbol.path = bzreader::ReadPath::Engine;
    return symbol;
}

// What the engine located comes after the timing; a macro block and an ECI
// designator are objects of their own.
TEST(ReaderJsonLine, EngineFieldsFollowTheTiming) {
    bzcli::FileOutcome outcome;
    outcome.file = "turned.png";
    outcome.result = BzOk;
    outcome.decodeRan = true;
    outcome.milliseconds = 1.0;
    bzreader::ReadResult symbol = EngineSymbol("ok");
    symbol.eci.push_back(bzreader::Eci{927, 26, 1});
    symbol.macro.present = true;
    symbol.macro.segmentIndex = 2;
    symbol.macro.fileId = "017";
    symbol.macro.lastSegment = true;
    outcome.symbols.push_back(symbol);
    EXPECT_EQ(bzcli::JsonLine(outcome),
              "{\"file\":\"turned.png\",\"result\":1,\"name\":\"BzOk\",\"message\":\"decoded\","
              "\"length\":2,\"hex\":\"6f6b\",\"text\":\"ok\",\"milliseconds\":1.000,"
              "\"path\":\"engine\",\"corners\":[[1.00,2.00],[30.50,2.25],[30.00,20.00],[1.25,19.00]],"
              "\"rows\":3,\"dataColumns\":2,\"ecLevel\":1,"
              "\"eci\":[{\"designator\":927,\"value\":26,\"offset\":1}],"
              "\"macro\":{\"segmentIndex\":2,\"fileId\":\"017\",\"lastSegment\":true,\"segmentCount\":null,"
              "\"fileName\":null,\"timeStamp\":null,\"sender\":null,\"addressee\":null,\"fileSize\":null,"
              "\"checksum\":null},\"format\":\"PDF417\"}");
    // Every optional field of the block, after the three that every block has.
    bzreader::Macro& macro = outcome.symbols[0].macro;
    macro.segmentCount = 3;
    macro.fileName = "A \"B\".TXT";
    macro.timeStamp = 1700000000;
    macro.sender = "ME";
    macro.addressee = "YOU";
    macro.fileSize = 4000000000LL;
    macro.checksum = 0;
    const std::string line = bzcli::JsonLine(outcome);
    EXPECT_NE(line.find("\"macro\":{\"segmentIndex\":2,\"fileId\":\"017\",\"lastSegment\":true,"
                        "\"segmentCount\":3,\"fileName\":\"A \\\"B\\\".TXT\",\"timeStamp\":1700000000,"
                        "\"sender\":\"ME\",\"addressee\":\"YOU\",\"fileSize\":4000000000,\"checksum\":0},"),
              std::string::npos)
        << line;
    outcome.result = BzNotDecoded;  // nothing located is reported for a failure
    EXPECT_EQ(bzcli::JsonLine(outcome).find("\"path\""), std::string::npos);
}

// The format is the last of the engine's fields, by the name every output
// gives it; a decoder's read (no engine symbol) has none.
TEST(ReaderJsonLine, FormatNamesTheMemberOfTheFamily) {
    const struct {
        bzreader::Format format;
        const char* json;
    } cases[] = {{bzreader::Format::Pdf417, ",\"format\":\"PDF417\"}"},
                 {bzreader::Format::CompactPdf417, ",\"format\":\"compact PDF417\"}"},
                 {bzreader::Format::MicroPdf417, ",\"format\":\"MicroPDF417\"}"}};
    for (const auto& c : cases) {
        bzcli::FileOutcome outcome;
        outcome.file = "label.png";
        outcome.result = BzOk;
        outcome.decodeRan = true;
        bzreader::ReadResult symbol = EngineSymbol("ok");
        symbol.format = c.format;
        outcome.symbols.push_back(symbol);
        const std::string line = bzcli::JsonLine(outcome);
        ASSERT_GE(line.size(), std::strlen(c.json));
        EXPECT_EQ(line.substr(line.size() - std::strlen(c.json)), c.json) << line;
        EXPECT_EQ(line.find("\"format\""), line.rfind("\"format\"")) << "once: " << line;
    }
    bzcli::FileOutcome decoderOnly;
    decoderOnly.file = "plain.bmp";
    decoderOnly.result = BzOk;
    EXPECT_EQ(bzcli::JsonLine(decoderOnly).find("\"format\""), std::string::npos);
}

// An engine symbol's text comes from the sets its designators name; where
// they name none, "text" is null and "hex" still has the bytes.
TEST(ReaderJsonLine, TextFollowsTheDesignators) {
    bzcli::FileOutcome outcome;
    outcome.file = "greek.png";
    outcome.result = BzOk;
    outcome.symbols.push_back(EngineSymbol("\xC1\xE8\xDE\xED\xE1"));
    outcome.symbols[0].eci.push_back(bzreader::Eci{927, 9, 0});
    std::string line = bzcli::JsonLine(outcome);
    EXPECT_NE(line.find(",\"hex\":\"c1e8deede1\",\"text\":\"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\","),
              std::string::npos)
        << line;
    outcome.symbols[0].eci[0].value = 899;
    line = bzcli::JsonLine(outcome);
    EXPECT_NE(line.find(",\"hex\":\"c1e8deede1\",\"text\":null,"), std::string::npos) << line;
}

// Without a designator, bytes that are not UTF-8 are ISO 8859-1 text.
TEST(ReaderJsonLine, PayloadThatIsNotUtf8IsLatin1Text) {
    const std::string payload("\x00\xFF", 2);
    bzcli::FileOutcome outcome;
    outcome.file = "bytes.bmp";
    outcome.result = BzOk;
    outcome.decoderPayload.assign(payload.begin(), payload.end());
    outcome.decodeRan = true;
    outcome.milliseconds = 0.0;
    EXPECT_EQ(bzcli::JsonLine(outcome),
              "{\"file\":\"bytes.bmp\",\"result\":1,\"name\":\"BzOk\",\"message\":\"decoded\","
              "\"length\":2,\"hex\":\"00ff\",\"text\":\"\\u0000\xC3\xBF\",\"milliseconds\":0.000}");
}

TEST(ReaderJsonLine, FailureCarriesCodeNameMessageAndNoPayload) {
    const std::string stale = "left over";
    bzcli::FileOutcome outcome;
    outcome.file = "missing\xFF.bmp";
    outcome.result = BzErrFileOpen;
    // Ignored: nothing was decoded.
    outcome.decoderPayload.assign(stale.begin(), stale.end());
    outcome.symbols.push_back(EngineSymbol(stale));
    EXPECT_EQ(bzcli::JsonLine(outcome),
              "{\"file\":\"missing\\u00ff.bmp\",\"fileHex\":\"6d697373696e67ff2e626d70\",\"result\":513,"
              "\"name\":\"BzErrFileOpen\",\"message\":\"cannot open the file\",\"length\":0,\"hex\":\"\","
              "\"text\":null,\"milliseconds\":null}");

    outcome.result = BzNotDecoded;
    outcome.decodeRan = true;
    outcome.milliseconds = 1.5;
    outcome.file = "blank.png";
    EXPECT_EQ(bzcli::JsonLine(outcome),
              "{\"file\":\"blank.png\",\"result\":0,\"name\":\"BzNotDecoded\","
              "\"message\":\"no decodable PDF417 symbol was found in the picture\",\"length\":0,"
              "\"hex\":\"\",\"text\":null,\"milliseconds\":1.500}");
}

TEST(ReaderJsonLine, DetailJoinsTheMessage) {
    bzcli::FileOutcome outcome;
    outcome.file = "x.txt";
    outcome.result = BzErrBadHeader;
    outcome.detail = "not a \"picture\"";
    const std::string line = bzcli::JsonLine(outcome);
    EXPECT_NE(line.find("\"message\":\"not a picture the reader understands, or its width or "
                        "height is unusable: not a \\\"picture\\\"\""),
              std::string::npos)
        << line;
    EXPECT_EQ(bzcli::ErrorLine(outcome),
              "x.txt: not a picture the reader understands, or its width or height is unusable "
              "(BzErrBadHeader, 515): not a \"picture\" - save the picture as PNG or BMP and try again");
    // A detail that says what to do itself gets no general advice.
    outcome.result = BzErrFileOpen;
    outcome.detail = "is a folder: use -r to read the pictures in it";
    EXPECT_EQ(bzcli::ErrorLine(outcome),
              "x.txt: cannot open the file (BzErrFileOpen, 513): is a folder: use -r to read the pictures in it");
}

// --hex and the default output give one entry per input, failures too.
TEST(ReaderOutputLines, HexLinesAndRawRecordsForSuccessAndFailure) {
    const unsigned char bytes[] = {'A', '\n', 0x00, 0xFF};
    bzcli::FileOutcome decoded;
    decoded.file = "a.png";
    decoded.result = BzOk;
    decoded.decoderPayload.assign(bytes, bytes + sizeof bytes);
    EXPECT_EQ(bzcli::HexLine(decoded), "a.png: 1 BzOk 410a00ff");
    EXPECT_EQ(bzcli::RawRecord(decoded), std::string("A\n\0\xFF\n", 5));
    bzcli::FileOutcome failed = decoded;
    failed.file = "b.png";
    failed.result = BzNotDecoded;
    EXPECT_EQ(bzcli::HexLine(failed), "b.png: 0 BzNotDecoded");
    EXPECT_EQ(bzcli::RawRecord(failed), "\n");
}

// A picture of several symbols: one entry each, in the engine's order.
// Numbered, each names its index in the picture and a failure names none;
// unnumbered, an entry has the form of one symbol per picture.
TEST(ReaderOutputLines, SeveralSymbolsGiveOneEntryEachWithItsIndex) {
    bzcli::FileOutcome outcome;
    outcome.file = "sheet.png";
    outcome.result = BzOk;
    outcome.decodeRan = true;
    outcome.milliseconds = 2.0;
    outcome.symbols = {EngineSymbol("A"), EngineSymbol("BC"), EngineSymbol("")};
    ASSERT_EQ(bzcli::EntryCount(outcome), 3u);
    const struct {
        const char* hex;
        const char* raw;
    } entries[] = {{"sheet.png:0: 1 BzOk 41", "A\n"}, {"sheet.png:1: 1 BzOk 4243", "BC\n"},
                   {"sheet.png:2: 1 BzOk ", "\n"}};
    for (size_t k = 0; k < std::size(entries); ++k) {
        EXPECT_EQ(bzcli::HexLine(outcome, k, true), entries[k].hex);
        EXPECT_EQ(bzcli::RawRecord(outcome, k), entries[k].raw);
    }
    EXPECT_EQ(bzcli::JsonLine(outcome, 1, true),
              "{\"file\":\"sheet.png\",\"symbol\":1,\"result\":1,\"name\":\"BzOk\",\"message\":\"decoded\","
              "\"length\":2,\"hex\":\"4243\",\"text\":\"BC\",\"milliseconds\":2.000,\"path\":\"engine\","
              "\"corners\":[[1.00,2.00],[30.50,2.25],[30.00,20.00],[1.25,19.00]],\"rows\":3,"
              "\"dataColumns\":2,\"ecLevel\":1,\"eci\":[],\"macro\":null,\"format\":\"PDF417\"}");
    std::string unnumbered = bzcli::JsonLine(outcome, 1, true);
    unnumbered.erase(unnumbered.find(",\"symbol\":1"), 11);
    EXPECT_EQ(bzcli::JsonLine(outcome, 1), unnumbered);
    EXPECT_EQ(bzcli::HexLine(outcome, 1), "sheet.png: 1 BzOk 4243");
    // An entry past the last prints as the last.
    EXPECT_EQ(bzcli::HexLine(outcome, 9, true), "sheet.png:2: 1 BzOk ");

    // A failure is one entry, with no symbol to name.
    outcome.result = BzNotDecoded;
    EXPECT_EQ(bzcli::EntryCount(outcome), 1u);
    EXPECT_EQ(bzcli::HexLine(outcome, 0, true), "sheet.png: 0 BzNotDecoded");
    EXPECT_EQ(bzcli::RawRecord(outcome, 0), "\n");
    const std::string failed = bzcli::JsonLine(outcome, 0, true);
    EXPECT_EQ(failed.rfind("{\"file\":\"sheet.png\",\"symbol\":null,\"result\":0,", 0), 0u) << failed;
    EXPECT_EQ(failed.find("\"path\""), std::string::npos) << failed;
}

TEST(ReaderOutputLines, OneEntryForOneSymbolTheDecodersBytesAndAFailure) {
    bzcli::FileOutcome outcome;
    outcome.file = "one.png";
    outcome.result = BzOk;
    EXPECT_EQ(bzcli::EntryCount(outcome), 1u) << "the decoder's bytes, here none";
    EXPECT_EQ(bzcli::HexLine(outcome), "one.png: 1 BzOk ");
    outcome.symbols.push_back(EngineSymbol("x"));
    EXPECT_EQ(bzcli::EntryCount(outcome), 1u);
    EXPECT_EQ(bzcli::HexLine(outcome, 0, true), "one.png:0: 1 BzOk 78");
    outcome.symbols.push_back(EngineSymbol("y"));
    outcome.result = BzErrMemory;
    EXPECT_EQ(bzcli::EntryCount(outcome), 1u) << "what a failed outcome holds is not printed";
    EXPECT_EQ(bzcli::HexLine(outcome, 1, true), "one.png: 768 BzErrMemory");
}

TEST(ReaderResultCodes, EveryCodeOfTheHeaderHasItsNameAndOwnMessage) {
    const struct {
        int code;
        const char* name;
    } codes[] = {
        {1, "BzOk"},           {0, "BzNotDecoded"},     {513, "BzErrFileOpen"},
        {514, "BzErrFileRead"}, {515, "BzErrBadHeader"}, {516, "BzErrBitCount"},
        {517, "BzErrCompressed"}, {768, "BzErrMemory"}, {769, "BzErrNoImage"},
        {770, "BzErrNoDC"},     {771, "BzErrImageSize"},
    };
    std::set<std::string> messages;
    for (const auto& c : codes) {
        EXPECT_STREQ(bzcli::ResultCodeName(c.code), c.name) << c.code;
        const std::string message = bzcli::ResultCodeMessage(c.code);
        EXPECT_FALSE(message.empty()) << c.code;
        messages.insert(message);
        // Every failure says what to do; success needs no advice.
        EXPECT_EQ(std::string(bzcli::ResultCodeAdvice(c.code)).empty(), c.code == BzOk) << c.code;
    }
    EXPECT_EQ(messages.size(), std::size(codes)) << "two codes share a message";
    EXPECT_STREQ(bzcli::ResultCodeMessage(BzErrFileOpen), "cannot open the file");
    EXPECT_STREQ(bzcli::ResultCodeMessage(BzErrFileRead), "the file ends too early");
}

// README shows the very table the reader uses.
TEST(ReaderResultCodes, ReadmeHoldsTheTable) {
    FILE* file = std::fopen((std::string(BZDECODE_SOURCE_DIR) + "/README.md").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string readme;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) readme.append(buffer, n);
    std::fclose(file);
    const size_t section = readme.find("## Command-line reader");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(readme.find(bzcli::ResultCodeTable(), section), std::string::npos)
        << "README's table differs from this one:\n" << bzcli::ResultCodeTable();
}

TEST(ReaderResultCodes, UnknownCodeIsNamedAsSuch) {
    for (int code : {-1, 2, 512, 518, 767, 772}) {
        EXPECT_STREQ(bzcli::ResultCodeName(code), "BzUnknown") << code;
        EXPECT_STREQ(bzcli::ResultCodeMessage(code),
                     "the library returned an unexpected result code");
    }
}

}  // namespace
