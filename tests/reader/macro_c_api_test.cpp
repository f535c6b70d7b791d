// The C API of Macro PDF417 files: BzrReadMacro's control block with every
// optional field, its ownership and refusals, and BzrMergeSequence over
// what it read and over structs a caller fills.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bzreader.h"
#include "support/macro_symbol.h"

namespace {

struct CRead {
    int32_t status = -1;
    BzrResult result;
    BzrMacro macro;
};

// Reads the picture through BzrReadMacro; the caller frees both.
CRead ReadMacro(const bztest::GreyPicture& picture) {
    CRead read;
    read.status = BzrReadMacro(picture.pixels.data(), picture.width, picture.height, 0, 1, 0.0, &read.result,
                               &read.macro);
    return read;
}

std::string Str(const char* text) { return text != nullptr ? text : "(null)"; }

void ExpectEmpty(const BzrMacro& macro) {
    EXPECT_EQ(macro.present, 0);
    EXPECT_EQ(macro.segmentIndex, -1);
    EXPECT_EQ(macro.lastSegment, 0);
    EXPECT_EQ(macro.segmentCount, -1);
    EXPECT_EQ(macro.checksum, -1);
    EXPECT_EQ(macro.timeStamp, -1);
    EXPECT_EQ(macro.fileSize, -1);
    EXPECT_EQ(macro.fileId, nullptr);
    EXPECT_EQ(macro.fileName, nullptr);
    EXPECT_EQ(macro.sender, nullptr);
    EXPECT_EQ(macro.addressee, nullptr);
}

bztest::MacroSegmentRequest Segment(const std::string& bytes, int32_t index, bool last) {
    bztest::MacroSegmentRequest r;
    r.bytes = bytes;
    r.segmentIndex = index;
    r.fileId = {17, 42};
    r.last = last;
    r.segmentCount = 3;
    return r;
}

TEST(BzrReadMacro, GivesEveryFieldOfTheControlBlock) {
    bztest::MacroSegmentRequest request = Segment("the last part", 2, true);
    request.fileName = "NOTE TXT";
    request.sender = "ME";
    request.addressee = "YOU";
    request.timeStamp = 1700000000;
    request.fileSize = 4000000000LL;  // beyond 32 bits
    request.checksum = 4660;
    CRead read = ReadMacro(bztest::MacroSegmentPicture(request));
    ASSERT_EQ(read.status, BzrOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read.result.payload), read.result.payloadLength), "the last part");
    EXPECT_EQ(read.result.macroSegmentIndex, 2) << "BzrResult keeps its own two fields";
    EXPECT_EQ(read.result.macroLastSegment, 1);
    EXPECT_EQ(read.macro.present, 1);
    EXPECT_EQ(read.macro.segmentIndex, 2);
    EXPECT_EQ(read.macro.lastSegment, 1);
    EXPECT_EQ(read.macro.segmentCount, 3);
    EXPECT_EQ(Str(read.macro.fileId), "017042");
    EXPECT_EQ(Str(read.macro.fileName), "NOTE TXT");
    EXPECT_EQ(Str(read.macro.sender), "ME");
    EXPECT_EQ(Str(read.macro.addressee), "YOU");
    EXPECT_EQ(read.macro.timeStamp, 1700000000);
    EXPECT_EQ(read.macro.fileSize, 4000000000LL);
    EXPECT_EQ(read.macro.checksum, 4660);
    BzrFreeMacro(&read.macro);
    ExpectEmpty(read.macro);
    BzrFreeMacro(&read.macro);  // twice: harmless
    BzrFreeMacro(nullptr);
    BzrFreeResult(&read.result);
}

TEST(BzrReadMacro, FieldsAbsentFromTheBlockAreNoneAndASymbolWithoutOneIsEmpty) {
    CRead read = ReadMacro(bztest::MacroSegmentPicture(Segment("middle", 1, false)));
    ASSERT_EQ(read.status, BzrOk);
    EXPECT_EQ(read.macro.present, 1);
    EXPECT_EQ(read.macro.lastSegment, 0);
    EXPECT_EQ(Str(read.macro.fileId), "017042");
    EXPECT_EQ(read.macro.fileName, nullptr);
    EXPECT_EQ(read.macro.sender, nullptr);
    EXPECT_EQ(read.macro.timeStamp, -1);
    EXPECT_EQ(read.macro.checksum, -1);
    BzrFreeMacro(&read.macro);
    BzrFreeResult(&read.result);

    read = ReadMacro(bztest::MacroSegmentPicture(Segment("no block", -1, false)));
    ASSERT_EQ(read.status, BzrOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read.result.payload)), "no block");
    ExpectEmpty(read.macro);
    BzrFreeResult(&read.result);
}

TEST(BzrReadMacro, RefusalsLeaveBothEmpty) {
    std::vector<uint8_t> blank(80 * 60, 255);
    BzrResult result;
    BzrMacro macro;
    std::memset(&macro, 0x5A, sizeof macro);
    EXPECT_EQ(BzrReadMacro(blank.data(), 80, 60, 0, 0, 0.0, &result, &macro), BzrNotFound);
    EXPECT_EQ(result.payload, nullptr);
    ExpectEmpty(macro);
    std::memset(&macro, 0x5A, sizeof macro);
    EXPECT_EQ(BzrReadMacro(nullptr, 80, 60, 0, 0, 0.0, &result, &macro), BzrInvalidArgument);
    ExpectEmpty(macro);
    EXPECT_EQ(BzrReadMacro(blank.data(), 80, 60, 0, 7, 0.0, &result, &macro), BzrInvalidOption);
    ExpectEmpty(macro);
    // A missing macro or result is refused, the other filled as refused.
    std::memset(&result, 0x5A, sizeof result);
    EXPECT_EQ(BzrReadMacro(blank.data(), 80, 60, 0, 0, 0.0, &result, nullptr), BzrInvalidArgument);
    EXPECT_EQ(result.status, BzrInvalidArgument);
    EXPECT_EQ(result.payload, nullptr);
    EXPECT_EQ(result.macroSegmentIndex, -1);
    std::memset(&macro, 0x5A, sizeof macro);
    EXPECT_EQ(BzrReadMacro(blank.data(), 80, 60, 0, 0, 0.0, nullptr, &macro), BzrInvalidArgument);
    ExpectEmpty(macro);
}

// Three segments read in another order join to the file; every optional
// field comes from the segment that holds it.
TEST(BzrMergeSequence, JoinsWhatBzrReadMacroRead) {
    const std::string parts[3] = {"Macro files in C: ", "the segments ", "joined again."};
    const std::string whole = parts[0] + parts[1] + parts[2];
    std::vector<BzrResult> results;
    std::vector<BzrMacro> macros;
    for (const int i : {1, 2, 0}) {
        bztest::MacroSegmentRequest request = Segment(parts[i], i, i == 2);
        if (i == 0) request.fileName = "JOINED";
        if (i == 2) {
            request.fileSize = static_cast<int64_t>(whole.size());
            request.checksum = bzreader::MacroChecksum(reinterpret_cast<const uint8_t*>(whole.data()), whole.size());
        }
        CRead read = ReadMacro(bztest::MacroSegmentPicture(request));
        ASSERT_EQ(read.status, BzrOk) << i;
        results.push_back(read.result);
        macros.push_back(read.macro);
    }
    BzrMergedFile* files = nullptr;
    size_t count = 0;
    ASSERT_EQ(BzrMergeSequence(results.data(), macros.data(), results.size(), &files, &count), BzrOk);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(files[0].status, BzrMergeOk);
    EXPECT_EQ(files[0].segmentCount, 3);
    ASSERT_NE(files[0].payload, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(files[0].payload), files[0].payloadLength), whole);
    EXPECT_EQ(files[0].payload[files[0].payloadLength], 0);
    EXPECT_EQ(files[0].missingSegments, nullptr);
    EXPECT_EQ(files[0].missingCount, 0u);
    EXPECT_EQ(Str(files[0].fields.fileId), "017042");
    EXPECT_EQ(Str(files[0].fields.fileName), "JOINED");
    EXPECT_EQ(files[0].fields.fileSize, static_cast<int64_t>(whole.size()));
    EXPECT_EQ(files[0].fields.segmentIndex, -1);
    BzrFreeMergedFiles(files, count);

    // Without the first segment: the file names it and holds no bytes.
    ASSERT_EQ(BzrMergeSequence(results.data(), macros.data(), 2, &files, &count), BzrOk);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(files[0].status, BzrMergeMissingSegments);
    EXPECT_EQ(files[0].payload, nullptr);
    ASSERT_EQ(files[0].missingCount, 1u);
    EXPECT_EQ(files[0].missingSegments[0], 0);
    BzrFreeMergedFiles(files, count);

    // A checksum that the bytes do not give.
    macros[1].checksum ^= 1;
    ASSERT_EQ(BzrMergeSequence(results.data(), macros.data(), 3, &files, &count), BzrOk);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(files[0].status, BzrMergeChecksumMismatch);
    EXPECT_EQ(files[0].payload, nullptr);
    BzrFreeMergedFiles(files, count);

    for (size_t k = 0; k < results.size(); ++k) {
        BzrFreeResult(&results[k]);
        BzrFreeMacro(&macros[k]);
    }
}

// Structs the caller fills, with its own strings: results not read and
// macros not present are passed over, files keep their ids apart.
TEST(BzrMergeSequence, TakesCallersStructsAndRefusesBadArguments) {
    unsigned char a0[] = "A0", a1[] = "A1", b0[] = "B0", stray[] = "stray";
    char idA[] = "001", idB[] = "002";
    auto result = [](unsigned char* bytes, int32_t status) {
        BzrResult r;
        std::memset(&r, 0, sizeof r);
        r.status = status;
        r.payload = bytes;
        r.payloadLength = std::strlen(reinterpret_cast<char*>(bytes));
        return r;
    };
    auto macro = [](char* id, int32_t index, int32_t last) {
        BzrMacro m;
        std::memset(&m, 0, sizeof m);
        m.present = id != nullptr ? 1 : 0;
        m.fileId = id;
        m.segmentIndex = index;
        m.lastSegment = last;
        m.segmentCount = -1;
        m.checksum = -1;
        m.timeStamp = -1;
        m.fileSize = -1;
        return m;
    };
    const BzrResult results[] = {result(b0, BzrOk), result(a1, BzrOk), result(stray, BzrOk),
                                 result(stray, BzrNotFound), result(a0, BzrOk)};
    const BzrMacro macros[] = {macro(idB, 0, 0), macro(idA, 1, 1), macro(nullptr, -1, 0), macro(idA, 0, 0),
                               macro(idA, 0, 0)};
    BzrMergedFile* files = nullptr;
    size_t count = 7;
    ASSERT_EQ(BzrMergeSequence(results, macros, 5, &files, &count), BzrOk);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(Str(files[0].fields.fileId), "002");
    EXPECT_EQ(files[0].status, BzrMergeMissingSegments);
    ASSERT_EQ(files[0].missingCount, 1u);
    EXPECT_EQ(files[0].missingSegments[0], -1) << "no segment says how many there are";
    EXPECT_EQ(Str(files[1].fields.fileId), "001");
    EXPECT_EQ(files[1].status, BzrMergeOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(files[1].payload)), "A0A1");
    BzrFreeMergedFiles(files, count);

    // No segment among them: no files, and nothing to free.
    files = reinterpret_cast<BzrMergedFile*>(&count);
    EXPECT_EQ(BzrMergeSequence(results + 2, macros + 2, 1, &files, &count), BzrOk);
    EXPECT_EQ(files, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(BzrMergeSequence(nullptr, nullptr, 0, &files, &count), BzrOk);
    BzrFreeMergedFiles(nullptr, 0);

    EXPECT_EQ(BzrMergeSequence(results, macros, 5, nullptr, &count), BzrInvalidArgument);
    EXPECT_EQ(BzrMergeSequence(results, macros, 5, &files, nullptr), BzrInvalidArgument);
    EXPECT_EQ(BzrMergeSequence(nullptr, macros, 5, &files, &count), BzrInvalidArgument);
    EXPECT_EQ(BzrMergeSequence(results, nullptr, 5, &files, &count), BzrInvalidArgument);
    BzrResult noBytes = result(a0, BzrOk);
    noBytes.payload = nullptr;
    EXPECT_EQ(BzrMergeSequence(&noBytes, &macros[4], 1, &files, &count), BzrInvalidArgument);
    BzrMacro noId = macro(idA, 0, 1);
    noId.fileId = nullptr;
    EXPECT_EQ(BzrMergeSequence(&results[4], &noId, 1, &files, &count), BzrInvalidArgument);
    EXPECT_EQ(files, nullptr);
    EXPECT_EQ(count, 0u);
}

}  // namespace
