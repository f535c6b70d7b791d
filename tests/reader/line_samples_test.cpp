#include "reader/line_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace bz {
namespace engine {
namespace {

// The plain loops the fast ones must match sample for sample.
std::vector<uint8_t> PlainSamples(const std::vector<uint8_t>& bar, int64_t width, int64_t fx, int64_t fy,
                                  int64_t fdx, int64_t fdy, int32_t length) {
    std::vector<uint8_t> out;
    for (int32_t j = 0; j < length; ++j, fx += fdx, fy += fdy)
        out.push_back(bar[static_cast<std::size_t>((fy >> 16) * width + (fx >> 16))]);
    return out;
}

std::vector<int32_t> PlainChanges(const std::vector<uint8_t>& sample, int32_t first) {
    std::vector<int32_t> out;
    for (std::size_t j = 1; j < sample.size(); ++j)
        if (sample[j] != sample[j - 1]) out.push_back(first + static_cast<int32_t>(j));
    return out;
}

std::vector<int32_t> FastChanges(const std::vector<uint8_t>& sample, int32_t first) {
    std::vector<int32_t> out(sample.size() + 1, -1);
    const int32_t n = FindSampleChanges(sample.data(), static_cast<int32_t>(sample.size()), first, out.data());
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Random lines of every direction across views of noise, bars and paper,
// one of them wider than the paired offsets allow (the plain path), each
// line clipped to the view as the scans clip theirs.
TEST(LineSamples, GatherAndChangesMatchThePlainLoops) {
    struct View {
        int64_t width, height;
        int texture;  // 0 noise, 1 bars 1-9 pixels, 2 paper with a few marks
    };
    const View views[] = {{1, 1, 0}, {7, 3, 0}, {301, 203, 0}, {640, 480, 1}, {257, 1025, 2},
                          {32767, 4, 1}, {32768, 3, 0}, {40000, 2, 1}};
    std::mt19937 random(7);
    int lines = 0, changes = 0;
    for (const View& v : views) {
        std::vector<uint8_t> bar(static_cast<std::size_t>(v.width * v.height));
        int run = 0;
        uint8_t colour = 0;
        for (uint8_t& b : bar) {
            if (v.texture == 0) b = static_cast<uint8_t>(random() & 1);
            if (v.texture == 1) {
                if (run-- <= 0) {
                    run = static_cast<int>(random() % 9);
                    colour ^= 1;
                }
                b = colour;
            }
            if (v.texture == 2) b = random() % 200 == 0;
        }
        for (int k = 0; k < 300; ++k) {
            const double a = std::uniform_real_distribution<double>(0.0, 6.2831853)(random);
            // Every tenth line straight down a column, as the scans' upright lines run.
            const int64_t fdx = k % 10 == 0 ? 0 : std::llround(std::cos(a) * 65536.0);
            const int64_t fdy = k % 10 == 0 ? 65536 : std::llround(std::sin(a) * 65536.0);
            // A start in the view and the longest run of samples from it that stays inside.
            // Every seventh from the last pixel, the view's last bytes: a
            // kernel reading more than a byte per sample must stop short of them.
            const bool corner = k % 7 == 3;
            const int64_t fx = (corner ? v.width - 1 : static_cast<int64_t>(random() % static_cast<uint32_t>(v.width))) * 65536 +
                               random() % 65536;
            const int64_t fy = (corner ? v.height - 1 : static_cast<int64_t>(random() % static_cast<uint32_t>(v.height))) * 65536 +
                               random() % 65536;
            int32_t length = 0;
            for (int64_t x = fx, y = fy; x >= 0 && y >= 0 && (x >> 16) < v.width && (y >> 16) < v.height && length < 5000;
                 x += fdx, y += fdy)
                ++length;
            const std::vector<uint8_t> plain = PlainSamples(bar, v.width, fx, fy, fdx, fdy, length);
            for (const VectorKernel kernel : {VectorKernel::Scalar, VectorKernel::Sse2, VectorKernel::Avx2}) {
                if (!CanRun(kernel)) continue;
                std::vector<uint8_t> fast(static_cast<std::size_t>(length) + 1, 9);
                GatherLineSamplesWith(kernel, bar.data(), v.width, v.height, fx, fy, fdx, fdy, length, fast.data());
                ASSERT_EQ(fast[static_cast<std::size_t>(length)], 9) << "wrote past the line";
                fast.pop_back();
                ASSERT_EQ(fast, plain) << v.width << " x " << v.height << ", line " << k << ", kernel "
                                       << static_cast<int>(kernel);
            }
            const std::vector<int32_t> expected = PlainChanges(plain, 100 + k);
            ASSERT_EQ(FastChanges(plain, 100 + k), expected) << v.width << " x " << v.height << ", line " << k;
            ++lines;
            changes += static_cast<int>(expected.size());
        }
    }
    EXPECT_EQ(lines, 2400);
    EXPECT_GT(changes, 40000);
}

// Lengths around the 16- and 8-sample blocks, changes at every place in
// them, values other than 0 and 1 (a view made by hand).
TEST(LineSamples, ChangesAtEveryPlaceOfEveryLength) {
    for (int32_t length = 0; length <= 40; ++length)
        for (int32_t at = 0; at < length; ++at) {
            std::vector<uint8_t> one(static_cast<std::size_t>(length), 0);
            one[static_cast<std::size_t>(at)] = 200;
            EXPECT_EQ(FastChanges(one, 5), PlainChanges(one, 5)) << length << " " << at;
            std::vector<uint8_t> step(static_cast<std::size_t>(length), 3);
            for (int32_t j = at; j < length; ++j) step[static_cast<std::size_t>(j)] = 1;
            EXPECT_EQ(FastChanges(step, 0), PlainChanges(step, 0)) << length << " " << at;
        }
    std::vector<uint8_t> alternate(37);
    for (std::size_t j = 0; j < alternate.size(); ++j) alternate[j] = static_cast<uint8_t>(j & 1);
    EXPECT_EQ(FastChanges(alternate, 0).size(), 36u);
}

// Random run widths (mostly narrow, now and then wide) for every count of
// runs around the four-run blocks, every start and several key widths,
// against the plain search run by run.
TEST(LineSamples, NextWideRunMatchesThePlainSearch) {
    std::mt19937 random(11);
    int found = 0;
    for (int32_t runs = 0; runs <= 23; ++runs)
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<int32_t> change(static_cast<std::size_t>(runs) + 1, 3);
            for (std::size_t k = 1; k < change.size(); ++k)
                change[k] = change[k - 1] + 1 + static_cast<int32_t>(random() % 8 == 0 ? random() % 30 : random() % 4);
            for (const int32_t shortest : {1, 2, 5, 11, 40})
                for (int32_t from = 0; from <= runs; ++from) {
                    int32_t plain = from;
                    while (plain < runs && change[plain + 1] - change[plain] < shortest) ++plain;
                    ASSERT_EQ(NextWideRun(change.data(), from, runs, shortest), plain)
                        << runs << " runs from " << from << ", shortest " << shortest;
                    found += plain < runs;
                }
        }
    EXPECT_GT(found, 10000);
}

}  // namespace
}  // namespace engine
}  // namespace bz
