// Joining Macro PDF417 files: which segments make a file, what is missing,
// what conflicts, the checksum and size fields; and a file that libzint
// writes as three segments, read by the engine and joined again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

using bzreader::MergedFile;
using bzreader::MergeSequence;
using bzreader::MergeStatus;
using bzreader::ReadResult;

ReadResult Segment(const std::string& fileId, int32_t index, const std::string& bytes, bool last = false,
                   int32_t count = -1) {
    ReadResult r;
    r.status = bzreader::Status::Ok;
    r.payload.assign(bytes.begin(), bytes.end());
    r.macro.present = true;
    r.macro.fileId = fileId;
    r.macro.segmentIndex = index;
    r.macro.lastSegment = last;
    r.macro.segmentCount = count;
    return r;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The check values of the two CRC-16 variants with the CCITT polynomial,
// as the catalogues of CRC parameters list them for "123456789": 0x29B1
// from 0xFFFF, 0x31C3 from 0.
TEST(MacroChecksum, GivesTheCatalogueCheckValues) {
    const std::string nine = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(nine.data());
    EXPECT_EQ(bzreader::MacroChecksum(bytes, nine.size()), 0x29B1);
    EXPECT_EQ(bzreader::MacroChecksum(bytes, nine.size(), 0), 0x31C3);
    EXPECT_EQ(bzreader::MacroChecksum(nullptr, 0), 0xFFFF);
}

TEST(MergeSequence, JoinsSegmentsInIndexOrderWhateverOrderTheyCome) {
    const std::vector<MergedFile> files = MergeSequence({
        Segment("001", 2, "three", true),
        ReadResult{},  // not read: passed over
        Segment("001", 0, "one "),
        Segment("001", 1, "two "),
        Segment("001", 0, "one "),  // read again from another picture
    });
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].status, MergeStatus::Ok);
    EXPECT_EQ(files[0].fileId, "001");
    EXPECT_EQ(files[0].segmentCount, 3);
    EXPECT_EQ(Text(files[0].payload), "one two three");
    EXPECT_TRUE(files[0].missingSegments.empty());
}

TEST(MergeSequence, NamesWhatIsMissingOrConflicting) {
    struct Case {
        const char* name;
        std::vector<ReadResult> symbols;
        MergeStatus status;
        std::vector<int32_t> missing;
    };
    const Case cases[] = {
        {"a middle segment", {Segment("7", 0, "a"), Segment("7", 2, "c", true)}, MergeStatus::MissingSegments, {1}},
        {"the count from the field", {Segment("7", 1, "b", false, 4)}, MergeStatus::MissingSegments, {0, 2, 3}},
        // No segment marked last and no count: more may follow.
        {"an unknown end", {Segment("7", 0, "a"), Segment("7", 1, "b")}, MergeStatus::MissingSegments, {-1}},
        {"one index, two payloads", {Segment("7", 0, "a"), Segment("7", 0, "x", true)},
         MergeStatus::ConflictingSegments, {}},
        {"a segment past the count", {Segment("7", 0, "a", false, 1), Segment("7", 1, "b")},
         MergeStatus::ConflictingSegments, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MergedFile> files = MergeSequence(c.symbols);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].status, c.status);
        EXPECT_EQ(files[0].missingSegments, c.missing);
        EXPECT_TRUE(files[0].payload.empty());
    }
}

TEST(MergeSequence, ChecksAndReportsTheOptionalFields) {
    const std::string whole = "first|second";
    const auto* bytes = reinterpret_cast<const uint8_t*>(whole.data());
    ReadResult a = Segment("9", 0, "first|", false, 2), b = Segment("9", 1, "second", true);
    b.macro.fileName = "NOTE.TXT";
    b.macro.fileSize = static_cast<int64_t>(whole.size());
    for (const uint16_t initial : {uint16_t{0xFFFF}, uint16_t{0}}) {
        b.macro.checksum = bzreader::MacroChecksum(bytes, whole.size(), initial);
        const std::vector<MergedFile> files = MergeSequence({a, b});
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].status, MergeStatus::Ok) << initial;
        EXPECT_EQ(Text(files[0].payload), whole);
        EXPECT_EQ(files[0].fields.fileName, "NOTE.TXT");
        EXPECT_EQ(files[0].fields.fileSize, 12);
    }
    b.macro.checksum = (bzreader::MacroChecksum(bytes, whole.size()) + 1) & 0xFFFF;
    EXPECT_EQ(MergeSequence({a, b})[0].status, MergeStatus::ChecksumMismatch);
    b.macro.checksum = -1;
    b.macro.fileSize = 13;
    EXPECT_EQ(MergeSequence({a, b})[0].status, MergeStatus::SizeMismatch);
}

TEST(MergeSequence, KeepsFilesApartByTheirIds) {
    const std::vector<MergedFile> files = MergeSequence({
        Segment("2", 0, "B0"), Segment("1", 0, "A0"), Segment("2", 1, "B1", true), Segment("1", 1, "A1", true)});
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].fileId, "2");
    EXPECT_EQ(Text(files[0].payload), "B0B1");
    EXPECT_EQ(files[1].fileId, "1");
    EXPECT_EQ(Text(files[1].payload), "A0A1");
}

// Each segment's designators move by the bytes of the segments before it;
// every segment read is named with the place of its first symbol.
TEST(MergeSequence, GivesTheDesignatorsInTheJoinedBytesAndWhereEachSegmentWasRead) {
    ReadResult first = Segment("5", 0, "abc"), second = Segment("5", 1, "defg"), third = Segment("5", 2, "h", true);
    first.eci = {bzreader::Eci{927, 9, 0}};
    second.eci = {bzreader::Eci{927, 26, 2}};
    third.eci = {bzreader::Eci{927, 3, 0}, bzreader::Eci{926, 811800, 1}};
    const std::vector<MergedFile> files = MergeSequence({Segment("6", 0, "x"), third, first, second, first});
    ASSERT_EQ(files.size(), 2u);
    const MergedFile& file = files[1];
    ASSERT_EQ(file.status, MergeStatus::Ok);
    EXPECT_EQ(Text(file.payload), "abcdefgh");
    ASSERT_EQ(file.eci.size(), 4u);
    const size_t offsets[] = {0, 5, 7, 8};
    const uint32_t values[] = {9, 26, 3, 811800};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(file.eci[k].payloadOffset, offsets[k]) << k;
        EXPECT_EQ(file.eci[k].value, values[k]) << k;
    }
    ASSERT_EQ(file.segments.size(), 3u);
    const size_t places[] = {2, 3, 1};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(file.segments[k].segmentIndex, static_cast<int32_t>(k));
        EXPECT_EQ(file.segments[k].symbol, places[k]) << k;
    }
    // An incomplete file names the segments it has and carries no designators.
    const std::vector<MergedFile> part = MergeSequence({third, first});
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(part[0].status, MergeStatus::MissingSegments);
    EXPECT_TRUE(part[0].eci.empty());
    ASSERT_EQ(part[0].segments.size(), 2u);
    EXPECT_EQ(part[0].segments[0].segmentIndex, 0);
    EXPECT_EQ(part[0].segments[0].symbol, 1u);
    EXPECT_EQ(part[0].segments[1].segmentIndex, 2);
    EXPECT_EQ(part[0].segments[1].symbol, 0u);
}

// libzint writes the segments of one file (its own control blocks, with
// the segment count); the engine reads each picture and the segments join
// to the file again, in whatever order the pictures come.
TEST(MergeSequence, ReadsAndJoinsAFileThatLibzintWroteInThreeSegments) {
    const std::string parts[3] = {"The first part of a file, ", "then a second part ",
                                  "and the end: 0123456789."};
    std::vector<ReadResult> read;
    for (const int i : {2, 0, 1}) {
        bztest::SymbolRequest request;
        request.payload = parts[i];
        request.dataColumns = 4;
        request.appendIndex = i + 1;
        request.appendCount = 3;
        request.appendId = "417";
        bztest::ZintSymbol symbol;
        std::string error;
        ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, bztest::RenderOptions());
        const ReadResult r =
            bzreader::Read(bzreader::GreyView{picture.pixels.data(), picture.width, picture.height, 0});
        ASSERT_EQ(r.status, bzreader::Status::Ok) << "segment " << i;
        EXPECT_EQ(Text(r.payload), parts[i]);
        EXPECT_TRUE(r.macro.present);
        EXPECT_EQ(r.macro.segmentIndex, i);
        EXPECT_EQ(r.macro.lastSegment, i == 2);
        read.push_back(r);
    }
    const std::vector<MergedFile> files = MergeSequence(read);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].status, MergeStatus::Ok);
    EXPECT_EQ(files[0].segmentCount, 3);
    EXPECT_EQ(Text(files[0].payload), parts[0] + parts[1] + parts[2]);
}

}  // namespace
