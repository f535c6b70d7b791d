#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/memory.h"
#include "pipeline/decode_pipeline.h"
#include "bzdecode.h"
#include "support/symbol_builder.h"
#include "support/zint_render.h"

namespace {

bool SameRecord(const BzBarImage& a, const BzBarImage& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct HostPicture {
    std::vector<uint8_t> pixels;
    BzBarImage record;
};

HostPicture RenderedRecord(const std::string& payload) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = 4;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 12;
    options.quietZone = 4;
    bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
    HostPicture host;
    host.pixels = picture.pixels;
    BzPDF417Init(&host.record);
    host.record.image = host.pixels.data();
    host.record.width = picture.width;
    host.record.height = picture.height;
    return host;
}

TEST(DecodeDriver, ArgumentChecksComeFirstAndAllocateNothing) {
    uint8_t pixel = 255;
    struct Case {
        const char* name;
        bool nullRecord;
        uint8_t* image;
        int32_t width, height;
        int expected;
    } cases[] = {
        {"null record", true, &pixel, 1, 1, BzErrNoImage},
        {"null image", false, nullptr, 5, 5, BzErrNoImage},
        {"null image beats bad sizes", false, nullptr, 0, -1, BzErrNoImage},
        {"width 0", false, &pixel, 0, 1, BzErrImageSize},
        {"negative width", false, &pixel, -3, 1, BzErrImageSize},
        {"height -1", false, &pixel, 4, -1, BzErrImageSize},
        {"height 0", false, &pixel, 4, 0, BzErrImageSize},
        {"pixel count above 2^31 - 1", false, &pixel, 65536, 32768, BzErrImageSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BzBarImage record;
        BzPDF417Init(&record);
        record.image = c.image;
        record.width = c.width;
        record.height = c.height;
        record.dataLength = 7;
        const BzBarImage before = record;
        bz::testing::ResetAllocationCount();
        EXPECT_EQ(BzPDF417Decode(c.nullRecord ? nullptr : &record), c.expected);
        EXPECT_EQ(bz::testing::AllocationCount(), 0);
        EXPECT_TRUE(SameRecord(record, before));
    }
}

TEST(DecodeDriver, DecodesHostPictureWithoutChangingIt) {
    HostPicture host = RenderedRecord("Host-owned pixels 0123456789");
    const std::vector<uint8_t> pixelsBefore = host.pixels;
    for (int pass = 0; pass < 2; ++pass) {
        const long blocks = bz::testing::OutstandingBlocks();
        ASSERT_EQ(BzPDF417Decode(&host.record), BzOk) << pass;
        EXPECT_EQ(bz::testing::OutstandingBlocks(), blocks);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(host.record.data), host.record.dataLength),
                  "Host-owned pixels 0123456789");
        EXPECT_EQ(host.record.data[host.record.dataLength], 0);
        EXPECT_EQ(host.pixels, pixelsBefore);
        EXPECT_EQ(host.record.image, host.pixels.data());
    }
}

TEST(DecodeDriver, FailedDecodeKeepsThePreviousResult) {
    HostPicture host = RenderedRecord("kept after a failure");
    ASSERT_EQ(BzPDF417Decode(&host.record), BzOk);
    std::vector<uint8_t> blank(static_cast<size_t>(host.record.width) * host.record.height, 255);
    host.record.image = blank.data();
    const BzBarImage before = host.record;
    EXPECT_EQ(BzPDF417Decode(&host.record), BzNotDecoded);
    EXPECT_TRUE(SameRecord(host.record, before));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(host.record.data), host.record.dataLength),
              "kept after a failure");
}

TEST(DecodeDriver, EveryFailedAllocationIsReleasedAndReported) {
    HostPicture host = RenderedRecord("allocation failures");
    bz::testing::ResetAllocationCount();
    ASSERT_EQ(BzPDF417Decode(&host.record), BzOk);
    const int allocations = bz::testing::AllocationCount();
    ASSERT_GE(allocations, 4);
    HostPicture fresh = RenderedRecord("allocation failures");
    for (int successes = 0; successes < allocations; ++successes) {
        SCOPED_TRACE(successes);
        const BzBarImage before = fresh.record;
        const long blocks = bz::testing::OutstandingBlocks();
        bz::testing::FailAllocationsAfter(successes);
        const int result = BzPDF417Decode(&fresh.record);
        bz::testing::FailAllocationsAfter(-1);
        EXPECT_EQ(bz::testing::OutstandingBlocks(), blocks);
        if (successes < 4) {
            // The image copy, then the three arrays of the working set.
            EXPECT_EQ(result, BzErrMemory);
        } else {
            // A stage without memory ends the decode (or, for the rotation,
            // goes on with the picture as it is).
            EXPECT_TRUE(result == BzNotDecoded || result == BzOk) << result;
        }
        if (result != BzOk) {
            EXPECT_TRUE(SameRecord(fresh.record, before));
        }
    }
}

TEST(DecodeDriver, DecodesOnDifferentRecordsMayRunAtOnce) {
    // Each decode keeps its work storage to itself; the shared tables are
    // constant once built, also when the threads make the first calls.
    const std::string payloads[3] = {"first thread 111", "second thread 2222",
                                     "third thread 3333333"};
    int mismatches[3] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            HostPicture host = RenderedRecord(payloads[t]);
            for (int pass = 0; pass < 5; ++pass) {
                const bool same = BzPDF417Decode(&host.record) == BzOk &&
                                  std::string(reinterpret_cast<char*>(host.record.data),
                                              host.record.dataLength) == payloads[t];
                if (!same) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(mismatches[t], 0) << payloads[t];
}

// The checks between the level vote and the bytes, on pattern matrices
// built from first principles.
struct SampledCase {
    std::vector<int32_t> matrix;
    bz::SymbolLayout layout{};
};

SampledCase Sampled(int rows, int dataColumns, int level, std::vector<uint32_t> data) {
    const int ecCount = 2 << level;
    const size_t capacity = static_cast<size_t>(rows) * dataColumns;
    std::vector<uint32_t> all = data;
    all.resize(capacity - ecCount, 900);  // pad latches
    std::vector<uint32_t> sequence = bztest::AppendErrorCorrection(all, ecCount);
    SampledCase c;
    c.matrix = bztest::BuildPatternMatrix(rows, dataColumns, level, sequence);
    c.matrix.resize(3000, 0);
    c.layout.rows = rows;
    c.layout.columns = dataColumns + 4;
    c.layout.ecCount = -1;
    return c;
}

bz::Status DecodeSampled(SampledCase& c, uint8_t* data, int32_t* length) {
    std::vector<uint32_t> codewords(3000), corrected(3000);
    return bz::DecodeSampledSymbol(&c.layout, c.matrix.data(), codewords.data(),
                                   corrected.data(), bz::SequenceOutput{data, length});
}

TEST(DecodeDriver, LengthDescriptorMustNameTheDataCodewords) {
    // 6 rows x 2 columns, level 1: 12 codewords, 4 of them error correction.
    struct Case {
        const char* name;
        std::vector<uint32_t> data;
        bz::Status expected;
        std::string payload;
    } cases[] = {
        // 1 = values 0, 1 and 63 = values 2, 3 in upper case.
        {"valid", {3, 1, 63}, bz::Status::Ok, "ABCD"},
        {"descriptor 1: empty result", {1}, bz::Status::Ok, ""},
        {"descriptor 0 (all-zero symbol)", {0, 0, 0, 0, 0, 0, 0, 0}, bz::Status::Failed, ""},
        {"descriptor counts error correction", {9, 1}, bz::Status::Failed, ""},
        {"descriptor beyond the sequence", {500, 1}, bz::Status::Failed, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampledCase s = Sampled(6, 2, 1, c.data);
        uint8_t data[3000];
        std::memset(data, 0x5A, sizeof data);
        int32_t length = -7;
        ASSERT_EQ(DecodeSampled(s, data, &length), c.expected);
        if (c.expected == bz::Status::Ok) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), c.payload);
            EXPECT_EQ(data[length], 0);
        } else {
            EXPECT_EQ(length, -7);
            EXPECT_EQ(data[0], 0x5A);
        }
    }
}

TEST(DecodeDriver, LayoutWithoutDataColumnsIsNotDecoded) {
    // Four columns: start, both indicators, stop. The indicators vote for a
    // level, but the empty sequence cannot hold a symbol.
    SampledCase s;
    s.matrix = bztest::BuildPatternMatrix(6, 0, 0, {});
    s.matrix.resize(3000, 0);
    s.layout.rows = 6;
    s.layout.columns = 4;
    uint8_t data[3000] = {};
    int32_t length = -7;
    EXPECT_EQ(DecodeSampled(s, data, &length), bz::Status::Failed);
    EXPECT_EQ(length, -7);
}

}  // namespace
