#include "reader/fine_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace bz {
namespace engine {
namespace {

// A view whose pixel (x, y) is bar where bar(x, y) says.
template <typename F>
BinaryImage ViewOf(int32_t width, int32_t height, F bar) {
    BinaryImage view;
    view.width = width;
    view.height = height;
    view.bar.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            view.bar[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                bar(x, y) ? 1 : 0;
    return view;
}

TEST(ShortRunShare, CountsRunsOfOneOrTwoPixelsAlongRowsOrColumns) {
    struct Case {
        const char* name;
        BinaryImage view;
        double share;
    };
    const Case cases[] = {
        // Bars 1 px wide across the rows: every run along a row is short,
        // every column one run of 16.
        {"vertical 1 px bars", ViewOf(16, 16, [](int32_t x, int32_t) { return x % 2 == 0; }), 1.0},
        // The same turned: the columns see them.
        {"horizontal 2 px bars", ViewOf(16, 16, [](int32_t, int32_t y) { return (y / 2) % 2 == 0; }), 1.0},
        // 3 px runs are not short.
        {"3 px bars", ViewOf(18, 8, [](int32_t x, int32_t) { return (x / 3) % 2 == 0; }), 0.0},
        // Rows of 12: runs 2, 2, 8, two of three short; the columns are
        // one run of 3 each.
        {"two short of three", ViewOf(12, 3, [](int32_t x, int32_t) { return x >= 2 && x < 4; }), 2.0 / 3.0},
        {"blank", ViewOf(20, 20, [](int32_t, int32_t) { return false; }), 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ShortRunShare(c.view), c.share) << c.name;
}

TEST(ShortRunShare, ReadsOnlyEveryFourthLine) {
    // Fine bars on rows 1 to 3 of every four only: the rows it reads
    // (0, 4, ...) are blank, and the columns it reads (0, 4, ...) see runs
    // of 1 and 3 in turn.
    const BinaryImage view = ViewOf(16, 16, [](int32_t x, int32_t y) { return y % 4 != 0 && x % 2 == 0; });
    EXPECT_DOUBLE_EQ(ShortRunShare(view), 0.5);
}

// The share as the plain per-sample count gives it, any byte not 0 a bar.
double PlainShare(const BinaryImage& view) {
    const auto share = [&](bool rows) {
        int64_t runs = 0, shortRuns = 0;
        const int32_t lines = rows ? view.height : view.width, length = rows ? view.width : view.height;
        for (int32_t l = 0; l < lines; l += 4) {
            int32_t start = 0;
            for (int32_t i = 1; i <= length; ++i) {
                const auto at = [&](int32_t k) {
                    const std::size_t x = static_cast<std::size_t>(rows ? k : l), y = static_cast<std::size_t>(rows ? l : k);
                    return view.bar[y * static_cast<std::size_t>(view.width) + x] != 0;
                };
                if (i < length && at(i) == at(i - 1)) continue;
                ++runs;
                shortRuns += i - start <= 2;
                start = i;
            }
        }
        return runs > 0 ? static_cast<double>(shortRuns) / static_cast<double>(runs) : 0.0;
    };
    return std::max(share(true), share(false));
}

// Sizes around the sixteen samples compared at a time, runs of 1 to 6
// pixels, bars of bytes other than 1 (a view made by hand).
TEST(ShortRunShare, MatchesThePlainCountOnRandomViews) {
    std::mt19937 random(3);
    const int32_t sides[] = {1, 2, 15, 16, 17, 31, 33, 100};
    int views = 0;
    for (const int32_t w : sides)
        for (const int32_t h : sides) {
            BinaryImage view = ViewOf(w, h, [](int32_t, int32_t) { return false; });
            uint8_t value = 0;
            int run = 0;
            for (uint8_t& b : view.bar) {
                if (run-- <= 0) {
                    run = static_cast<int>(random() % 6);
                    value = value != 0 ? 0 : static_cast<uint8_t>(1 + random() % 3);
                }
                b = value;
            }
            EXPECT_DOUBLE_EQ(ShortRunShare(view), PlainShare(view)) << w << " x " << h;
            ++views;
        }
    EXPECT_EQ(views, 64);
}

TEST(ShortRunShare, EmptyOrShortBufferIsZero) {
    EXPECT_EQ(ShortRunShare(BinaryImage{}), 0.0);
    BinaryImage wrong;
    wrong.width = 10;
    wrong.height = 10;
    wrong.bar.assign(50, 1);  // half the pixels its size claims
    EXPECT_EQ(ShortRunShare(wrong), 0.0);
}

}  // namespace
}  // namespace engine
}  // namespace bz
