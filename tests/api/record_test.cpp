/*
 * Checks how a picture record is emptied, by a call that only resets it and by one that also
 * releases its picture. The non-null tests start from a record full of junk, set its image
 * pointer, make one call and look for nulls and zeros. A count of outstanding blocks shows whether
 * memory came back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"
#include "bzdecode.h"

namespace {

BzBarImage FilledRecord() {
    BzBarImage record;
    // The junk also makes image a wild pointer, so a test must replace it before
    // BzPDF417MemoryFree sees the record.
    std::memset(&record, 0xAB, sizeof record);
    return record;
}

TEST(RecordLifecycle, NullRecordIsIgnored) {
    BzPDF417Init(nullptr);
    BzPDF417MemoryFree(nullptr);
    SUCCEED() << "neither call may touch memory through a null record";
}

TEST(RecordLifecycle, InitEmptiesEveryFieldWithoutReleasing) {
    BzBarImage record = FilledRecord();
    uint8_t hostPixels[4] = {1, 2, 3, 4};
    record.image = hostPixels;
    BzPDF417Init(&record);
    EXPECT_EQ(record.image, nullptr);
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.height, 0);
    EXPECT_EQ(record.dataLength, 0);
    for (unsigned char byte : record.data) ASSERT_EQ(byte, 0);
    // The host's pixels were forgotten, not freed or changed.
    EXPECT_EQ(hostPixels[3], 4);
}

TEST(RecordLifecycle, MemoryFreeReleasesLibraryPictureAndEmpties) {
    BzBarImage record = FilledRecord();
    // Counted before the 16 bytes are allocated, so equality afterwards means their release.
    const long before = bz::testing::OutstandingBlocks();
    record.image = static_cast<unsigned char*>(bz::AllocateBytes(16));
    ASSERT_NE(record.image, nullptr);
    BzPDF417MemoryFree(&record);
    EXPECT_EQ(bz::testing::OutstandingBlocks(), before);
    EXPECT_EQ(record.image, nullptr);
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.height, 0);
    EXPECT_EQ(record.dataLength, 0);
    for (unsigned char byte : record.data) ASSERT_EQ(byte, 0);
}

TEST(RecordLifecycle, MemoryFreeWithoutPictureOnlyClears) {
    BzBarImage record = FilledRecord();
    record.image = nullptr;
    BzPDF417MemoryFree(&record);
    EXPECT_EQ(record.image, nullptr);
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.dataLength, 0);
    EXPECT_EQ(record.data[2999], 0);
}

}  // namespace
