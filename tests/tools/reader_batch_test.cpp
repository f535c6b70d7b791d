// Batches of the reader: decoding on several threads at once gives the
// same outcomes, in the same order, as one thread; RunInOrder hands every
// result on in input order whatever order the work ends in.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bzdecode.h"
#include "decode_input.h"
#include "picture_writers.h"
#include "reader_symbols.h"
#include "reader_test_files.h"
#include "run_in_order.h"
#include "support/zint_render.h"  // also keeps the file out of the Windows build (no libzint)
#include "support/grey_picture.h"

namespace {

// Runs inputs through DecodeInput on jobs threads; the outcomes as --hex
// would print them, in emit order.
std::vector<std::string> DecodeBatch(const std::vector<bzcli::Input>& inputs, int jobs, bool decoderOnly) {
    std::mutex decoderLock;
    std::vector<std::string> lines;
    bzcli::RunInOrder(
        inputs.size(), jobs, [&](size_t i) { return bzcli::DecodeInput(inputs[i], decoderOnly, -1.0, 1, &decoderLock); },
        [&](size_t i, const bzcli::FileOutcome& outcome) {
            EXPECT_EQ(outcome.file, inputs[i].path);
            lines.push_back(bzcli::HexLine(outcome));
        });
    return lines;
}

// The threaded run is named for CI's ThreadSanitizer filter.
TEST(ReaderBatch, DecodesOnSeveralThreadsLikeOnOne) {
    readertest::ScratchDirectory dir;
    std::vector<bzcli::Input> inputs;
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        const std::string payload = "batch picture " + std::to_string(i);
        const bztest::GreyPicture grey = readertest::SymbolPicture(payload, 3 + i % 3);
        const std::string path = dir.File("p" + std::to_string(i) + (i % 2 == 0 ? ".png" : ".bmp"));
        if (i % 2 == 0) {
            ASSERT_TRUE(readertest::WriteBytes(path, readertest::EncodePng(readertest::SamplesOf(grey, 1))));
        } else {
            ASSERT_TRUE(bztest::WriteBmp(grey, 8, path));
        }
        inputs.push_back(bzcli::Input{path, 0, ""});
        expected.push_back(path + ": 1 BzOk " +
                           bzcli::HexDigits(reinterpret_cast<const unsigned char*>(payload.data()), payload.size()));
    }
    inputs.push_back(bzcli::Input{dir.File("missing.png"), 0, ""});
    expected.push_back(inputs.back().path + ": 513 BzErrFileOpen");
    EXPECT_EQ(DecodeBatch(inputs, 1, false), expected);
    EXPECT_EQ(DecodeBatch(inputs, 4, false), expected);
    // The five-function decoder, whose calls the lock keeps apart, reads
    // fewer of these renders; on four threads it reads exactly what it
    // reads on one.
    const std::vector<std::string> decoderAlone = DecodeBatch(inputs, 1, true);
    int read = 0;
    for (size_t i = 0; i < decoderAlone.size(); ++i) read += decoderAlone[i] == expected[i];
    EXPECT_GE(read, 10);
    EXPECT_EQ(DecodeBatch(inputs, 4, true), decoderAlone);
}

// Work that takes longer the earlier it starts (so that it tends to end in
// reverse order) is still emitted in input order, on the calling thread,
// with never more work running at once than jobs.
TEST(ReaderBatch, RunInOrderEmitsInInputOrderFromSeveralThreads) {
    const size_t count = 40;
    std::atomic<int> running{0}, most{0};
    std::vector<size_t> emitted;
    const std::thread::id caller = std::this_thread::get_id();
    bzcli::RunInOrder(
        count, 4,
        [&](size_t i) {
            const int now = ++running;
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50 * (count - i)));
            --running;
            bzcli::FileOutcome outcome;
            outcome.file = std::to_string(i);
            return outcome;
        },
        [&](size_t i, const bzcli::FileOutcome& outcome) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(outcome.file, std::to_string(i));
            emitted.push_back(i);
        });
    ASSERT_EQ(emitted.size(), count);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(emitted[i], i);
    EXPECT_LE(most.load(), 4) << "never more work at once than jobs";
}

}  // namespace

#endif
