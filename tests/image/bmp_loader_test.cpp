// BzLoadBmpfile: result codes, what each outcome leaves in the record, and
// the grey pictures made from 1, 4 and 8-bit files.
//
// The files are built here byte by byte (BmpFile below) from the layout of
// the format, written to a temporary file and loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "bzdecode.h"
#include "support/grey_picture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct ColourEntry {
    uint8_t blue, green, red, reserved;
};

ColourEntry Grey(uint8_t value) { return {value, value, value, 0}; }

// n grey entries from white at index 0 down to black at index n - 1, the
// reverse of the usual ramp, so that grey values and indices differ.
std::vector<ColourEntry> FallingRamp(int n) {
    std::vector<ColourEntry> table;
    for (int i = 0; i < n; ++i) table.push_back(Grey(static_cast<uint8_t>(255 - i * 255 / (n - 1))));
    return table;
}

void PutLe16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(Bytes& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

size_t PackedRowBytes(int bits, int32_t width) {
    return (static_cast<size_t>(width) * bits + 7) / 8;
}

// A BMP file described field by field; Serialise() lays it out.
struct BmpFile {
    char signature[2] = {'B', 'M'};
    uint32_t headerSize = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 8;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;          // the field as written
    std::vector<ColourEntry> table;    // the entries written as the colour table
    std::vector<uint8_t> indices;      // width x height, top row first; empty: no rows
    uint32_t gap = 0;                  // junk bytes between colour table and rows
    std::optional<uint32_t> pixelOffset;  // default: where the rows really start
    uint8_t padByte = 0xFF;            // fills row padding and unused low bits
    bool dropLastPadding = false;      // file ends right after the last row's pixels

    size_t RowDataBytes() const { return PackedRowBytes(bits, width); }
    size_t RowPadding() const { return (4 - RowDataBytes() % 4) % 4; }
    size_t TableEnd() const { return 14 + std::max<uint32_t>(headerSize, 40) + 4 * table.size(); }
    size_t RowsStart() const { return TableEnd() + gap; }

    Bytes Serialise() const {
        Bytes out;
        out.push_back(static_cast<uint8_t>(signature[0]));
        out.push_back(static_cast<uint8_t>(signature[1]));
        PutLe32(out, 0);  // file size, not used by the loader
        PutLe32(out, 0);  // reserved
        PutLe32(out, pixelOffset ? *pixelOffset : static_cast<uint32_t>(RowsStart()));
        PutLe32(out, headerSize);
        PutLe32(out, static_cast<uint32_t>(width));
        PutLe32(out, static_cast<uint32_t>(height));
        PutLe16(out, 1);
        PutLe16(out, bits);
        PutLe32(out, compression);
        PutLe32(out, 0);
        PutLe32(out, 2835);
        PutLe32(out, 2835);
        PutLe32(out, coloursUsed);
        PutLe32(out, 0);
        // The tail of a longer header: bytes that would make a very
        // different picture if they were taken as colour table or pixels.
        for (uint32_t i = 40; i < headerSize; ++i) out.push_back(0xC3);
        for (const ColourEntry& e : table) {
            out.insert(out.end(), {e.blue, e.green, e.red, e.reserved});
        }
        out.insert(out.end(), gap, 0x9D);
        // Files refused for their depth or sizes get no rows.
        const bool packable = (bits == 1 || bits == 4 || bits == 8) && width > 0;
        if (indices.empty() || !packable) return out;
        for (int32_t y = height - 1; y >= 0; --y) {
            Bytes row = PackRow(&indices[static_cast<size_t>(y) * width]);
            out.insert(out.end(), row.begin(), row.end());
            if (!(dropLastPadding && y == 0)) out.insert(out.end(), RowPadding(), padByte);
        }
        return out;
    }

    // Pixel i: 8 bits: byte i; 4 bits: byte i / 2, high nibble for even i;
    // 1 bit: byte i / 8, bit 7 - i % 8.
    Bytes PackRow(const uint8_t* rowIndices) const {
        Bytes row(RowDataBytes(), 0);
        for (int32_t i = 0; i < width; ++i) {
            const uint8_t v = rowIndices[i];
            if (bits == 8) row[i] = v;
            else if (bits == 4) row[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? v << 4 : v);
            else row[i / 8] |= static_cast<uint8_t>(v << (7 - i % 8));
        }
        // Unused low bits of the last byte carry junk; they must be ignored.
        const int usedBits = static_cast<int>((static_cast<int64_t>(width) * bits) % 8);
        if (usedBits != 0) row.back() |= static_cast<uint8_t>(padByte >> usedBits);
        return row;
    }

    // The grey picture the file stands for: the average of blue, green and
    // red of each pixel's entry, 0 for an index without one.
    Bytes ExpectedGrey() const {
        Bytes grey;
        for (uint8_t index : indices) {
            if (index >= table.size()) {
                grey.push_back(0);
            } else {
                const ColourEntry& e = table[index];
                grey.push_back(static_cast<uint8_t>((e.blue + e.green + e.red) / 3));
            }
        }
        return grey;
    }
};

// A valid file of the given depth: a falling grey ramp of 2^bits entries and
// indices that vary along rows and columns.
BmpFile MakeFile(int bits, int32_t width, int32_t height) {
    BmpFile file;
    file.bits = static_cast<uint16_t>(bits);
    file.width = width;
    file.height = height;
    const int colours = 1 << bits;
    file.table = FallingRamp(colours);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            file.indices.push_back(static_cast<uint8_t>((x * 7 + y * 3 + 1) % colours));
        }
    }
    return file;
}

constexpr int32_t kOldWidth = 7;
constexpr int32_t kOldHeight = 2;
constexpr uint8_t kDataSentinel = 0x5A;
constexpr int32_t kLengthSentinel = 1234;

class BmpLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        baseline_ = bz::testing::OutstandingBlocks();
        BzPDF417Init(&record_);
        std::memset(record_.data, kDataSentinel, sizeof record_.data);
        record_.dataLength = kLengthSentinel;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = ::testing::TempDir() + bztest::ProcessUniqueName("bzbmp") + "_" +
                info->test_suite_name() + "_" + info->name() + ".bmp";
    }

    void TearDown() override {
        bz::testing::FailAllocationsAfter(-1);
        BzPDF417MemoryFree(&record_);
        std::remove(path_.c_str());
        EXPECT_EQ(bz::testing::OutstandingBlocks(), baseline_) << "a block was leaked";
    }

    // Gives the record a picture of the library's own, as an earlier load
    // would have, with sizes that no test file uses.
    void GiveOldPicture() {
        DropPicture();
        record_.image = static_cast<unsigned char*>(bz::AllocateBytes(kOldWidth * kOldHeight));
        ASSERT_NE(record_.image, nullptr);
        std::memset(record_.image, 0x33, kOldWidth * kOldHeight);
        record_.width = kOldWidth;
        record_.height = kOldHeight;
    }

    void DropPicture() {
        bz::ReleaseBytes(record_.image);
        record_.image = nullptr;
    }

    void WriteFile(const Bytes& bytes) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path_;
        // An empty vector may hand out a null data(); write nothing then.
        const bool written =
            bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        const bool closed = std::fclose(f) == 0;
        ASSERT_TRUE(written && closed) << path_;
    }

    // Writes bytes to the test's file and loads it into record_. Whatever
    // the outcome, data and dataLength must be as SetUp left them.
    int Load(const Bytes& bytes) {
        WriteFile(bytes);
        if (::testing::Test::HasFatalFailure()) return -1;
        const int code = BzLoadBmpfile(path_.c_str(), &record_);
        EXPECT_EQ(record_.dataLength, kLengthSentinel);
        for (unsigned char b : record_.data) {
            if (b != kDataSentinel) {
                ADD_FAILURE() << "data was written";
                break;
            }
        }
        return code;
    }

    Bytes Picture() const {
        if (record_.image == nullptr) return {};
        return Bytes(record_.image, record_.image + static_cast<size_t>(record_.width) * record_.height);
    }

    // A failure after the headers were read: no picture, the file's sizes.
    void ExpectNoPictureNewSizes(int32_t width, int32_t height) {
        EXPECT_EQ(record_.image, nullptr);
        EXPECT_EQ(record_.width, width);
        EXPECT_EQ(record_.height, height);
    }

    // A failure in the headers: old picture released, old sizes kept.
    void ExpectNoPictureOldSizes() {
        EXPECT_EQ(record_.image, nullptr);
        EXPECT_EQ(record_.width, kOldWidth);
        EXPECT_EQ(record_.height, kOldHeight);
        EXPECT_EQ(bz::testing::OutstandingBlocks(), baseline_) << "old picture not released";
    }

    void ExpectLoaded(const BmpFile& file) {
        EXPECT_NE(record_.image, nullptr);
        EXPECT_EQ(record_.width, file.width);
        EXPECT_EQ(record_.height, file.height);
        EXPECT_EQ(Picture(), file.ExpectedGrey());
    }

    BzBarImage record_;
    std::string path_;
    long baseline_ = 0;
};

using BmpLoaderState = BmpLoaderTest;
using BmpLoaderHeader = BmpLoaderTest;
using BmpLoaderPixels = BmpLoaderTest;
using BmpLoaderMemory = BmpLoaderTest;

// --- Truncation -----------------------------------------------------------

// Every prefix of a small file: the code and the record follow from where
// the file stops (file header, information header, colour table, the pixel
// bytes of some row). Missing padding after the last row does not matter.
TEST_F(BmpLoaderState, EveryTruncationGivesCodeAndStateOfItsStep) {
    BmpFile files[] = {MakeFile(1, 9, 3), MakeFile(4, 5, 3), MakeFile(8, 5, 3)};
    files[2].table.resize(6);  // a short 8-bit table, named by colours-used
    files[2].coloursUsed = 6;
    for (const BmpFile& file : files) {
        const Bytes full = file.Serialise();
        const size_t stride = file.RowDataBytes() + file.RowPadding();
        const size_t lastRowEnd = file.RowsStart() + (file.height - 1) * stride + file.RowDataBytes();
        ASSERT_EQ(full.size(), file.RowsStart() + file.height * stride);
        for (size_t length = 0; length <= full.size(); ++length) {
            SCOPED_TRACE("bits " + std::to_string(file.bits) + ", length " + std::to_string(length));
            GiveOldPicture();
            const int code = Load(Bytes(full.begin(), full.begin() + length));
            if (length < 54) {
                EXPECT_EQ(code, BzErrFileRead);
                ExpectNoPictureOldSizes();
            } else if (length < lastRowEnd) {
                EXPECT_EQ(code, BzErrFileRead);
                ExpectNoPictureNewSizes(file.width, file.height);
            } else {
                EXPECT_EQ(code, BzOk);
                ExpectLoaded(file);
            }
            DropPicture();
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// --- Header checks ----------------------------------------------------------

struct HeaderCase {
    const char* name;
    void (*change)(BmpFile&);
    int code;
};

// Each refusal comes before the picture is allocated: the old picture is
// released and the old sizes stay. Files with several faults get the code
// of the first check in reading order.
TEST_F(BmpLoaderHeader, RefusedFilesReleaseOldPictureAndKeepSizes) {
    const HeaderCase cases[] = {
        {"signature BA", [](BmpFile& f) { f.signature[1] = 'A'; }, BzErrBadHeader},
        {"signature bm", [](BmpFile& f) { f.signature[0] = 'b'; f.signature[1] = 'm'; }, BzErrBadHeader},
        {"2 bits", [](BmpFile& f) { f.bits = 2; }, BzErrBitCount},
        {"16 bits", [](BmpFile& f) { f.bits = 16; }, BzErrBitCount},
        {"24 bits", [](BmpFile& f) { f.bits = 24; }, BzErrBitCount},
        {"32 bits", [](BmpFile& f) { f.bits = 32; }, BzErrBitCount},
        {"0 bits", [](BmpFile& f) { f.bits = 0; }, BzErrBitCount},
        {"8-bit run-length", [](BmpFile& f) { f.compression = 1; }, BzErrCompressed},
        {"compression 3", [](BmpFile& f) { f.compression = 3; }, BzErrCompressed},
        {"top-down height -1", [](BmpFile& f) { f.height = -1; }, BzErrBadHeader},
        {"top-down height -3", [](BmpFile& f) { f.height = -3; }, BzErrBadHeader},
        {"width 0", [](BmpFile& f) { f.width = 0; }, BzErrBadHeader},
        {"width -5", [](BmpFile& f) { f.width = -5; }, BzErrBadHeader},
        {"colours used 257", [](BmpFile& f) { f.coloursUsed = 257; }, BzErrBadHeader},
        {"colours used 2^32-1", [](BmpFile& f) { f.coloursUsed = 0xFFFFFFFFu; }, BzErrBadHeader},
        {"core header size 12", [](BmpFile& f) { f.headerSize = 12; }, BzErrBadHeader},
        {"header size 39", [](BmpFile& f) { f.headerSize = 39; }, BzErrBadHeader},
        {"header size 0", [](BmpFile& f) { f.headerSize = 0; }, BzErrBadHeader},
        {"signature before bits", [](BmpFile& f) { f.signature[0] = 'X'; f.bits = 24; }, BzErrBadHeader},
        {"bits before compression", [](BmpFile& f) { f.bits = 24; f.compression = 1; }, BzErrBitCount},
        {"bits before height", [](BmpFile& f) { f.bits = 32; f.height = -1; }, BzErrBitCount},
        {"compression before width", [](BmpFile& f) { f.compression = 2; f.width = 0; }, BzErrCompressed},
        {"compression before colours", [](BmpFile& f) { f.compression = 1; f.coloursUsed = 300; }, BzErrCompressed},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFile file = MakeFile(8, 5, 3);
        c.change(file);
        GiveOldPicture();
        EXPECT_EQ(Load(file.Serialise()), c.code);
        ExpectNoPictureOldSizes();
    }
}

// The signature is judged before the information header is read.
TEST_F(BmpLoaderHeader, BadSignatureWinsOverShortFile) {
    BmpFile file = MakeFile(8, 5, 3);
    file.signature[0] = 'P';
    Bytes bytes = file.Serialise();
    bytes.resize(20);
    GiveOldPicture();
    EXPECT_EQ(Load(bytes), BzErrBadHeader);
    ExpectNoPictureOldSizes();
}

// The limits themselves are accepted.
TEST_F(BmpLoaderHeader, FullTableAndZeroHeightLoad) {
    struct Case {
        int bits;
        int32_t width, height;
        uint32_t coloursUsed;
    } cases[] = {{8, 3, 2, 256}, {8, 5, 0, 0}, {4, 5, 0, 0}, {1, 9, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " height " + std::to_string(c.height));
        BmpFile file = MakeFile(c.bits, c.width, c.height);
        file.coloursUsed = c.coloursUsed;
        GiveOldPicture();
        ASSERT_EQ(Load(file.Serialise()), BzOk);
        ExpectLoaded(file);  // height 0: a non-null picture of no bytes
        DropPicture();
    }
}

// --- Record handling --------------------------------------------------------

TEST_F(BmpLoaderState, MissingFileIsReportedEvenWithoutRecord) {
    const std::string missing = path_ + ".missing";
    EXPECT_EQ(BzLoadBmpfile(missing.c_str(), nullptr), BzErrFileOpen);
    EXPECT_EQ(BzLoadBmpfile(nullptr, nullptr), BzErrFileOpen);
    EXPECT_EQ(BzLoadBmpfile(nullptr, &record_), BzErrFileOpen);
}

TEST_F(BmpLoaderState, MissingFileLeavesPreviousPicture) {
    GiveOldPicture();
    unsigned char* old = record_.image;
    const std::string missing = path_ + ".missing";
    EXPECT_EQ(BzLoadBmpfile(missing.c_str(), &record_), BzErrFileOpen);
    EXPECT_EQ(record_.image, old);
    EXPECT_EQ(record_.width, kOldWidth);
    EXPECT_EQ(record_.height, kOldHeight);
    EXPECT_EQ(Picture(), Bytes(kOldWidth * kOldHeight, 0x33));
    EXPECT_EQ(record_.dataLength, kLengthSentinel);
    EXPECT_EQ(record_.data[0], kDataSentinel);
}

TEST_F(BmpLoaderState, ExistingFileWithoutRecordIsMemoryError) {
    WriteFile(MakeFile(8, 5, 3).Serialise());
    bz::testing::ResetAllocationCount();
    EXPECT_EQ(BzLoadBmpfile(path_.c_str(), nullptr), BzErrMemory);
    EXPECT_EQ(bz::testing::AllocationCount(), 0);
}

TEST_F(BmpLoaderState, SuccessfulLoadReplacesPreviousPicture) {
    const BmpFile file = MakeFile(4, 5, 3);
    GiveOldPicture();
    ASSERT_EQ(Load(file.Serialise()), BzOk);
    ExpectLoaded(file);
    EXPECT_EQ(bz::testing::OutstandingBlocks(), baseline_ + 1) << "old picture kept";
}

// --- Settled limits ---------------------------------------------------------

// Sizes whose product passes 2^31 - 1 are refused like a failed allocation,
// without asking for memory (a 32-bit product would wrap to a small block).
TEST_F(BmpLoaderMemory, OversizedPictureIsRefusedWithoutAllocating) {
    struct Case {
        int32_t width, height;
    } cases[] = {{65536, 32768}, {INT32_MAX, INT32_MAX}, {INT32_MAX, 2}, {1 << 16, 1 << 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        BmpFile file = MakeFile(8, 1, 1);
        file.width = c.width;
        file.height = c.height;
        file.indices.clear();
        GiveOldPicture();
        bz::testing::ResetAllocationCount();
        EXPECT_EQ(Load(file.Serialise()), BzErrMemory);
        EXPECT_EQ(bz::testing::AllocationCount(), 0);
        ExpectNoPictureNewSizes(c.width, c.height);
    }
}

// 2^31 - 1 bytes still fit, so the allocation is attempted (and made to fail).
TEST_F(BmpLoaderMemory, LargestPictureIsAttempted) {
    BmpFile file = MakeFile(8, 1, 1);
    file.width = INT32_MAX;
    file.indices.clear();
    WriteFile(file.Serialise());
    bz::testing::ResetAllocationCount();
    bz::testing::FailAllocationsAfter(0);
    EXPECT_EQ(BzLoadBmpfile(path_.c_str(), &record_), BzErrMemory);
    EXPECT_EQ(bz::testing::AllocationCount(), 1);
    ExpectNoPictureNewSizes(INT32_MAX, 1);
}

TEST_F(BmpLoaderPixels, IndexWithoutTableEntryIsBlack) {
    struct Case {
        int bits;
        uint32_t coloursUsed;
        std::vector<uint8_t> indices;  // one row
    } cases[] = {
        {8, 3, {0, 1, 2, 3, 255, 7, 2}},
        {4, 2, {0, 1, 2, 15, 1}},
        {1, 1, {0, 1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits));
        BmpFile file;
        file.bits = static_cast<uint16_t>(c.bits);
        file.width = static_cast<int32_t>(c.indices.size());
        file.height = 1;
        file.coloursUsed = c.coloursUsed;
        file.table = std::vector<ColourEntry>{Grey(200), Grey(250), Grey(100)};
        file.table.resize(c.coloursUsed);
        file.indices = c.indices;
        ASSERT_EQ(Load(file.Serialise()), BzOk);
        ExpectLoaded(file);
        // Independent of the helper: spell out the 8-bit row.
        if (c.bits == 8) {
            EXPECT_EQ(Picture(), (Bytes{200, 250, 100, 0, 0, 0, 100}));
        }
        DropPicture();
    }
}

// --- Layout of the rows ------------------------------------------------------

// Rows are padded to four bytes; the padding is junk that must be skipped.
TEST_F(BmpLoaderPixels, RowPaddingIsSkipped) {
    struct Case {
        int bits;
        int32_t width;
        size_t dataBytes, padding;
    } cases[] = {{8, 5, 5, 3}, {8, 4, 4, 0}, {4, 5, 3, 1}, {1, 9, 2, 2}, {1, 32, 4, 0}, {4, 1, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " width " + std::to_string(c.width));
        const BmpFile file = MakeFile(c.bits, c.width, 4);
        const Bytes bytes = file.Serialise();
        ASSERT_EQ(bytes.size(), 54 + 4 * (size_t{1} << c.bits) + 4 * (c.dataBytes + c.padding));
        ASSERT_EQ(Load(bytes), BzOk);
        ExpectLoaded(file);
        DropPicture();
    }
}

TEST_F(BmpLoaderPixels, FileWithoutLastRowPaddingLoads) {
    for (BmpFile file : {MakeFile(8, 5, 3), MakeFile(4, 5, 3), MakeFile(1, 9, 3)}) {
        SCOPED_TRACE("bits " + std::to_string(file.bits));
        file.dropLastPadding = true;
        ASSERT_EQ(Load(file.Serialise()), BzOk);
        ExpectLoaded(file);
        DropPicture();
    }
}

// Hand-packed rows, bottom row first, checked against the pixel layout
// written out by hand.
TEST_F(BmpLoaderPixels, PackedBitOrder) {
    // 1 bit, white then black: 0 bits are white, 1 bits black; the most
    // significant bit is the leftmost pixel. Width 10, two rows.
    Bytes oneBit = MakeFile(1, 10, 2).Serialise();
    oneBit.resize(54);
    oneBit.insert(oneBit.end(), {255, 255, 255, 0, 0, 0, 0, 0});
    oneBit.insert(oneBit.end(), {0xB0, 0x40, 0, 0});  // bottom row: 1011 0000 01
    oneBit.insert(oneBit.end(), {0x01, 0xBF, 0, 0});  // top row:    0000 0001 10
    ASSERT_EQ(Load(oneBit), BzOk);
    EXPECT_EQ(Picture(), (Bytes{255, 255, 255, 255, 255, 255, 255, 0, 0, 255,
                                0, 255, 0, 0, 255, 255, 255, 255, 255, 0}));
    DropPicture();

    // 4 bits: high nibble first. Width 3, one row: indices 1, 14, 7.
    BmpFile file = MakeFile(4, 3, 1);
    Bytes fourBit = file.Serialise();
    fourBit.resize(fourBit.size() - 4);
    fourBit.insert(fourBit.end(), {0x1E, 0x7A, 0xAA, 0xAA});
    ASSERT_EQ(Load(fourBit), BzOk);
    EXPECT_EQ(Picture(), (Bytes{238, 17, 136}));  // falling ramp: 255 - 17 i
}

// Grey is (blue + green + red) / 3, rounded down; the reserved byte and
// the order of the colour bytes in the entry do not matter to the sum.
TEST_F(BmpLoaderPixels, GreyIsAverageOfColourBytes) {
    BmpFile file;
    file.width = 8;
    file.height = 1;
    file.coloursUsed = 8;
    // Assigned as a whole vector: GCC 12 at -O3 misreads an initializer-list
    // assignment into an empty vector as a copy to a null pointer.
    file.table = std::vector<ColourEntry>{{0, 0, 255, 0},   {1, 1, 0, 0},       {255, 255, 255, 0},
                                          {0, 0, 0, 255},   {10, 20, 31, 9},    {255, 255, 254, 0},
                                          {255, 0, 0, 0},   {0, 2, 0, 0}};
    file.indices = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(Load(file.Serialise()), BzOk);
    EXPECT_EQ(Picture(), (Bytes{85, 0, 255, 0, 20, 254, 85, 0}));

    // The same rule at 1 and 4 bits: grey values, not indices.
    for (int bits : {1, 4}) {
        BmpFile packed = file;
        packed.bits = static_cast<uint16_t>(bits);
        packed.coloursUsed = bits == 1 ? 2 : 8;
        packed.table.resize(packed.coloursUsed);
        for (uint8_t& index : packed.indices) index = static_cast<uint8_t>(index % packed.coloursUsed);
        DropPicture();
        ASSERT_EQ(Load(packed.Serialise()), BzOk);
        EXPECT_EQ(Picture(), bits == 1 ? (Bytes{85, 0, 85, 0, 85, 0, 85, 0})
                                       : (Bytes{85, 0, 255, 0, 20, 254, 85, 0}));
    }
}

// --- Longer headers and gaps ------------------------------------------------

// The colour table follows the whole information header, whatever its size,
// and the rows start at the pixel-data offset when it lies beyond the table.
TEST_F(BmpLoaderPixels, LongerHeadersAndGapsAreSkipped) {
    struct Case {
        const char* name;
        uint32_t headerSize, gap;
        std::optional<uint32_t> pixelOffset;
    } cases[] = {
        {"108-byte header", 108, 0, std::nullopt},
        {"124-byte header", 124, 0, std::nullopt},
        {"gap of 6 bytes", 40, 6, std::nullopt},
        {"gap of 1 byte", 40, 1, std::nullopt},
        {"124-byte header and gap", 124, 3, std::nullopt},
        {"offset 0", 40, 0, 0u},
        {"offset short of the table end", 124, 0, 146u},
    };
    for (int bits : {1, 4, 8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", bits " + std::to_string(bits));
            BmpFile file = MakeFile(bits, 5, 3);
            file.headerSize = c.headerSize;
            file.gap = c.gap;
            file.pixelOffset = c.pixelOffset;
            ASSERT_EQ(Load(file.Serialise()), BzOk);
            ExpectLoaded(file);
            DropPicture();
        }
    }
}

// Ending inside the tail of a long header, inside the colour table or
// inside a gap is a short file. With no rows to read, only the colour-table
// read itself can notice the table's end.
TEST_F(BmpLoaderState, FileEndingInHeaderTailTableOrGapIsShort) {
    struct Case {
        const char* name;
        uint32_t headerSize, gap;
        int32_t height;
        size_t keep;
    } cases[] = {
        {"inside 124-byte header", 124, 0, 3, 14 + 60},
        {"right after 108-byte header", 108, 0, 3, 14 + 108},
        {"inside the gap", 40, 10, 3, 54 + 64 + 5},
        {"inside the table, no rows", 40, 0, 0, 54 + 63},
        {"inside the table after 124-byte header, no rows", 124, 0, 0, 14 + 124 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFile file = MakeFile(4, 5, c.height);
        file.headerSize = c.headerSize;
        file.gap = c.gap;
        Bytes bytes = file.Serialise();
        ASSERT_LT(c.keep, bytes.size());
        bytes.resize(c.keep);
        GiveOldPicture();
        EXPECT_EQ(Load(bytes), BzErrFileRead);
        ExpectNoPictureNewSizes(5, c.height);
    }
}

// --- Memory -----------------------------------------------------------------

TEST_F(BmpLoaderMemory, FailedAllocationsReleaseEverything) {
    struct Case {
        int bits;
        int successes;  // allocations that succeed before the failing one
        int code;
    } cases[] = {
        {8, 0, BzErrMemory}, {4, 0, BzErrMemory}, {1, 0, BzErrMemory},  // the picture
        {4, 1, BzErrMemory}, {1, 1, BzErrMemory},                       // the row buffer
        {8, 1, BzOk},                                                   // 8 bits needs none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " after " + std::to_string(c.successes));
        const BmpFile file = MakeFile(c.bits, 9, 3);
        GiveOldPicture();
        bz::testing::FailAllocationsAfter(c.successes);
        const int code = Load(file.Serialise());
        bz::testing::FailAllocationsAfter(-1);
        EXPECT_EQ(code, c.code);
        if (c.code == BzOk) {
            ExpectLoaded(file);
            DropPicture();
        } else {
            ExpectNoPictureNewSizes(9, 3);
        }
        EXPECT_EQ(bz::testing::OutstandingBlocks(), baseline_);
    }
}

// One block for the picture, one more for the row buffer at 1 and 4 bits,
// and only the picture outlives the call.
TEST_F(BmpLoaderMemory, AllocatesPictureAndOneRowBuffer) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE("bits " + std::to_string(bits));
        bz::testing::ResetAllocationCount();
        ASSERT_EQ(Load(MakeFile(bits, 9, 6).Serialise()), BzOk);
        EXPECT_EQ(bz::testing::AllocationCount(), bits == 8 ? 1 : 2);
        EXPECT_EQ(bz::testing::OutstandingBlocks(), baseline_ + 1);
        DropPicture();
    }
}

// --- Known pictures ---------------------------------------------------------

// A grey picture whose values survive the depth exactly: black and white at
// 1 bit, multiples of 17 at 4 bits, anything at 8 bits.
bztest::GreyPicture KnownPicture(int bits) {
    bztest::GreyPicture picture;
    picture.width = 13;
    picture.height = 6;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            uint8_t v;
            if (bits == 1) v = (x + 2 * y) % 3 == 0 ? 0 : 255;
            else if (bits == 4) v = static_cast<uint8_t>(((x * 5 + y * 3) % 16) * 17);
            else v = static_cast<uint8_t>((x * 37 + y * 91 + 11) % 256);
            picture.pixels.push_back(v);
        }
    }
    return picture;
}

// The same picture from the test support's encoder (rising grey ramp) and
// from our own bytes (falling ramp, so every index differs) loads back as
// that picture.
TEST_F(BmpLoaderPixels, KnownPicturesLoadBack) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE("bits " + std::to_string(bits));
        const bztest::GreyPicture picture = KnownPicture(bits);

        ASSERT_EQ(Load(bztest::EncodeBmp(picture, bits)), BzOk);
        EXPECT_EQ(record_.width, picture.width);
        EXPECT_EQ(record_.height, picture.height);
        EXPECT_EQ(Picture(), picture.pixels) << "from the support encoder";
        DropPicture();

        const int top = (1 << bits) - 1;
        BmpFile file;
        file.bits = static_cast<uint16_t>(bits);
        file.width = picture.width;
        file.height = picture.height;
        file.table = FallingRamp(top + 1);
        for (uint8_t v : picture.pixels) file.indices.push_back(static_cast<uint8_t>(top - v * top / 255));
        ASSERT_EQ(Load(file.Serialise()), BzOk);
        EXPECT_EQ(Picture(), picture.pixels) << "from hand-built bytes";
        DropPicture();
    }
}

}  // namespace

namespace {

// Files larger than the loader's read buffer: many short rows (a buffer
// holds thousands of them, and rows fall across its ends), rows wider than
// the buffer, and packed rows of both kinds; each loads whole, and each
// cut just inside a row's pixel bytes, at the row's end, inside its
// padding, and (for the last row) with the padding missing gives the
// code and state its step gives.
TEST_F(BmpLoaderState, LargeFilesLoadAndTheirCutsGiveTheirCodes) {
    const struct {
        int bits;
        int32_t width, height;
    } shapes[] = {{8, 1, 20000}, {8, 5, 9000}, {8, 40001, 3}, {4, 3, 30000},
                  {4, 70001, 2}, {1, 9, 40000}, {1, 300001, 2}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(::testing::Message() << shape.bits << " bits, " << shape.width << " x "
                                          << shape.height);
        const BmpFile file = MakeFile(shape.bits, shape.width, shape.height);
        const Bytes full = file.Serialise();
        ASSERT_EQ(Load(full), BzOk);
        ExpectLoaded(file);
        DropPicture();

        const size_t stride = file.RowDataBytes() + file.RowPadding();
        const size_t lastRowEnd =
            file.RowsStart() + (file.height - 1) * stride + file.RowDataBytes();
        std::vector<size_t> cuts;
        for (int32_t row : {0, 1, file.height / 2, file.height - 1}) {
            const size_t begin = file.RowsStart() + static_cast<size_t>(row) * stride;
            cuts.insert(cuts.end(), {begin + 1, begin + file.RowDataBytes() - 1,
                                     begin + file.RowDataBytes(), begin + stride - 1});
        }
        for (const size_t length : cuts) {
            if (length > full.size()) continue;
            SCOPED_TRACE("length " + std::to_string(length));
            GiveOldPicture();
            const int code = Load(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
            if (length < lastRowEnd) {
                EXPECT_EQ(code, BzErrFileRead);
                ExpectNoPictureNewSizes(file.width, file.height);
            } else {
                EXPECT_EQ(code, BzOk);
                ExpectLoaded(file);
            }
            DropPicture();
        }
    }
}

}  // namespace
