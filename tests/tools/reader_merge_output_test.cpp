// --merge's entries: which symbols are segments, the joined file in each
// printed form, and the words that name what is missing or wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bzdecode.h"
#include "bzreader.h"
#include "merge_output.h"
#include "result_codes.h"

namespace {

bzreader::ReadResult Segment(const std::string& id, int32_t index, const std::string& bytes, bool last = false,
                             int32_t count = -1) {
    bzreader::ReadResult r;
    r.status = bzreader::Status::Ok;
    r.payload.assign(bytes.begin(), bytes.end());
    r.macro.present = true;
    r.macro.fileId = id;
    r.macro.segmentIndex = index;
    r.macro.lastSegment = last;
    r.macro.segmentCount = count;
    return r;
}

bzreader::ReadResult Plain(const std::string& bytes) {
    bzreader::ReadResult r;
    r.status = bzreader::Status::Ok;
    r.payload.assign(bytes.begin(), bytes.end());
    return r;
}

TEST(ReaderMerge, OnlyReadSymbolsWithASegmentIndexAreSegments) {
    bzreader::ReadResult noIndex = Segment("1", -1, "x");
    bzreader::ReadResult unread = Segment("1", 0, "x");
    unread.status = bzreader::Status::NotFound;
    EXPECT_TRUE(bzcli::IsMacroSegment(Segment("1", 0, "x")));
    EXPECT_FALSE(bzcli::IsMacroSegment(Plain("x")));
    EXPECT_FALSE(bzcli::IsMacroSegment(noIndex));
    EXPECT_FALSE(bzcli::IsMacroSegment(unread));

    bzcli::MacroSegments segments;
    segments.Add("a.png", {Plain("p"), Segment("1", 1, "b", true), Segment("1", 0, "a")});
    segments.Add("b.png", {Plain("q")});
    ASSERT_EQ(segments.symbols.size(), 2u);
    EXPECT_EQ(segments.origins[0].file, "a.png");
    EXPECT_EQ(segments.origins[0].symbol, 1u);
    EXPECT_EQ(segments.origins[1].symbol, 2u);
}

// A joined file in each form; its JSON names the picture and symbol of
// every segment, and the optional fields after the bytes.
TEST(ReaderMerge, AJoinedFileInEveryForm) {
    bzcli::MacroSegments segments;
    bzreader::ReadResult last = Segment("017042", 1, "world", true);
    last.macro.fileName = "HELLO";
    last.eci = {bzreader::Eci{927, 26, 2}};
    segments.Add("two.png", {Plain("not a segment"), last});
    segments.Add("one.png", {Segment("017042", 0, "hello ")});
    const std::vector<bzcli::MergedEntry> entries = bzcli::MergeSegments(segments);
    ASSERT_EQ(entries.size(), 1u);
    const bzcli::MergedEntry& entry = entries[0];
    EXPECT_EQ(entry.result, BzOk);
    EXPECT_EQ(bzcli::MergedName(entry), "macro:017042");
    EXPECT_EQ(bzcli::MergedRawRecord(entry), "hello world\n");
    EXPECT_EQ(bzcli::MergedHexLine(entry), "macro:017042: 1 BzOk 68656c6c6f20776f726c64");
    EXPECT_EQ(bzcli::MergedJsonLine(entry),
              "{\"macroFile\":\"017042\",\"result\":1,\"name\":\"BzOk\",\"message\":\"joined\",\"length\":11,"
              "\"hex\":\"68656c6c6f20776f726c64\",\"text\":\"hello world\",\"segmentCount\":2,"
              "\"fileName\":\"HELLO\",\"timeStamp\":null,\"sender\":null,\"addressee\":null,\"fileSize\":null,"
              "\"checksum\":null,\"missingSegments\":[],\"eci\":[{\"designator\":927,\"value\":26,\"offset\":8}],"
              "\"segments\":[{\"segmentIndex\":0,\"file\":\"one.png\",\"symbol\":0},"
              "{\"segmentIndex\":1,\"file\":\"two.png\",\"symbol\":1}]}");
}

// Files that cannot be joined print as failures: no bytes, their code,
// and words that say what is wrong.
TEST(ReaderMerge, FilesThatCannotBeJoinedSayWhy) {
    const struct Case {
        const char* what;
        std::vector<bzreader::ReadResult> symbols;
        int result;
        std::string detail;
        std::string missingJson;
    } cases[] = {
        {"one missing", {Segment("7", 0, "a"), Segment("7", 2, "c", true)}, bzcli::kMacroIncomplete,
         "segment 1 of 3 was not read", "\"missingSegments\":[1]"},
        {"several missing", {Segment("7", 2, "c", false, 5)}, bzcli::kMacroIncomplete,
         "segments 0, 1, 3 and 4 of 5 were not read", "\"missingSegments\":[0,1,3,4]"},
        {"no end known", {Segment("7", 0, "a"), Segment("7", 2, "c")}, bzcli::kMacroIncomplete,
         "segment 1 was not read; no segment read is the last or says how many there are, so more may "
         "follow segment 2",
         "\"missingSegments\":[1]"},
        {"only the end unknown", {Segment("7", 0, "a")}, bzcli::kMacroIncomplete,
         "no segment read is the last or says how many there are, so more may follow segment 0",
         "\"missingSegments\":[]"},
        {"read twice, different bytes", {Segment("7", 0, "a"), Segment("7", 1, "b", true), Segment("7", 0, "x")},
         bzcli::kMacroConflict, "segment 0 was read with different bytes in p0 and p2", "\"missingSegments\":[]"},
        {"past the count", {Segment("7", 0, "a", false, 2), Segment("7", 3, "d")}, bzcli::kMacroConflict,
         "segment 3 lies beyond the segment count of 2", "\"missingSegments\":[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bzcli::MacroSegments segments;
        for (size_t k = 0; k < c.symbols.size(); ++k) segments.Add("p" + std::to_string(k), {c.symbols[k]});
        const std::vector<bzcli::MergedEntry> entries = bzcli::MergeSegments(segments);
        ASSERT_EQ(entries.size(), 1u);
        const bzcli::MergedEntry& entry = entries[0];
        EXPECT_EQ(entry.result, c.result);
        EXPECT_EQ(entry.detail, c.detail);
        EXPECT_EQ(bzcli::MergedRawRecord(entry), "\n");
        EXPECT_EQ(bzcli::MergedHexLine(entry),
                  "macro:7: " + std::to_string(c.result) + " " + bzcli::ResultCodeName(c.result));
        const std::string json = bzcli::MergedJsonLine(entry);
        EXPECT_NE(json.find(",\"length\":0,\"hex\":\"\",\"text\":null,"), std::string::npos) << json;
        EXPECT_NE(json.find(c.missingJson), std::string::npos) << json;
        EXPECT_NE(json.find("\"message\":\"" + std::string(bzcli::ResultCodeMessage(c.result)) + ": " + c.detail + "\""),
                  std::string::npos)
            << json;
        EXPECT_EQ(bzcli::MergedErrorLine(entry), "macro file 7: " + bzcli::ExplainResult(c.result, c.detail));
    }
}

TEST(ReaderMerge, ChecksumAndSizeFieldsThatTheBytesFail) {
    const std::string whole = "first|second";
    bzreader::ReadResult a = Segment("9", 0, "first|"), b = Segment("9", 1, "second", true);
    b.macro.checksum = (bzreader::MacroChecksum(reinterpret_cast<const uint8_t*>(whole.data()), whole.size()) ^ 0x8000);
    bzcli::MacroSegments segments;
    segments.Add("a", {a, b});
    std::vector<bzcli::MergedEntry> entries = bzcli::MergeSegments(segments);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].result, bzcli::kMacroMismatch);
    EXPECT_EQ(entries[0].detail,
              "the joined 12 bytes do not give the checksum field's " + std::to_string(b.macro.checksum));
    EXPECT_NE(bzcli::MergedJsonLine(entries[0]).find("\"checksum\":" + std::to_string(b.macro.checksum)),
              std::string::npos);

    b.macro.checksum = -1;
    b.macro.fileSize = 20;
    segments = bzcli::MacroSegments();
    segments.Add("a", {a, b});
    entries = bzcli::MergeSegments(segments);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].result, bzcli::kMacroMismatch);
    EXPECT_EQ(entries[0].detail, "the file size field says 20 bytes, the segments join to 12");
}

TEST(ReaderMerge, NoSegmentsNoFiles) {
    bzcli::MacroSegments segments;
    segments.Add("a", {Plain("x")});
    EXPECT_TRUE(bzcli::MergeSegments(segments).empty());
}

}  // namespace
