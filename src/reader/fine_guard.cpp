#include "reader/fine_guard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace bz {
namespace engine {
namespace {

// Every this many lines: a thin symbol of 3 rows 2 modules high at 1.3
// pixels is 8 pixels tall, crossed by four of them.
constexpr std::size_t kLineStep = 2;
// The wide bar's length: 8 modules of 1.1 to 1.8 pixels, up to 1.4 times
// that where the bar crosses the line at 45 degrees.
constexpr int32_t kShortestBar = 9;
constexpr int32_t kLongestBar = 20;
// Lines in a row that must show the sign: one alone is chance (print).
constexpr int32_t kLinesInARow = 3;
// How far the sign may move along the line from one line to the next.
constexpr int32_t kDrift = 5;

// The run lengths along one line of `length` samples at p, p + step, ...;
// the first run's colour in *firstBar.
void Runs(const uint8_t* p, int32_t length, std::size_t step, std::vector<int32_t>* runs, bool* firstBar) {
    runs->clear();
    if (length <= 0) return;
    *firstBar = p[0] != 0;
    int32_t start = 0;
    for (int32_t i = 1; i <= length; ++i) {
        if (i < length && (p[static_cast<std::size_t>(i) * step] != 0) ==
                              (p[static_cast<std::size_t>(i - 1) * step] != 0))
            continue;
        runs->push_back(i - start);
        start = i;
    }
}

// Whether the six runs from `first` on, `direction` (+1 or -1) at a time,
// are the start pattern's single modules beside a wide bar of `bar`.
bool SixSingles(const std::vector<int32_t>& runs, std::ptrdiff_t first, std::ptrdiff_t direction, int32_t bar) {
    const std::ptrdiff_t last = first + 5 * direction;
    if (first < 0 || last < 0 || first >= static_cast<std::ptrdiff_t>(runs.size()) ||
        last >= static_cast<std::ptrdiff_t>(runs.size()))
        return false;
    int32_t sum = 0;
    for (std::ptrdiff_t i = first, n = 0; n < 6; i += direction, ++n) {
        const int32_t run = runs[static_cast<std::size_t>(i)];
        if (4 * run > bar) return false;
        sum += run;
    }
    return 20 * sum >= 9 * bar && 10 * sum <= 11 * bar;
}

// The middles (along the line) of the wide bars that show the sign.
void Signs(const std::vector<int32_t>& runs, bool firstBar, std::vector<int32_t>* middles) {
    middles->clear();
    int32_t at = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const bool bar = (i % 2 == 0) == firstBar;
        const int32_t run = runs[i];
        if (bar && run >= kShortestBar && run <= kLongestBar) {
            const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i);
            if (SixSingles(runs, k + 1, 1, run) || SixSingles(runs, k - 1, -1, run))
                middles->push_back(at + run / 2);
        }
        at += run;
    }
}

// Whether lines `count` of them, `step` bytes apart between samples and
// `stride` bytes apart between lines, show the sign on kLinesInARow in a
// row.
bool SignOnLines(const uint8_t* data, int32_t length, std::size_t step, std::size_t stride, std::size_t count) {
    std::vector<int32_t> runs, middles, chain, previous;
    bool firstBar = false;
    // chain[j]: lines in a row ending here whose sign lies near previous[j].
    std::vector<int32_t> previousChain;
    for (std::size_t line = 0; line < count; line += kLineStep) {
        Runs(data + line * stride, length, step, &runs, &firstBar);
        Signs(runs, firstBar, &middles);
        chain.assign(middles.size(), 1);
        for (std::size_t j = 0; j < middles.size(); ++j) {
            for (std::size_t k = 0; k < previous.size(); ++k)
                if (std::abs(middles[j] - previous[k]) <= kDrift && previousChain[k] + 1 > chain[j])
                    chain[j] = previousChain[k] + 1;
            if (chain[j] >= kLinesInARow) return true;
        }
        previous.swap(middles);
        previousChain.swap(chain);
    }
    return false;
}

}  // namespace

bool ShowsFineStartPattern(const BinaryImage& binary) {
    const std::size_t width = static_cast<std::size_t>(binary.width > 0 ? binary.width : 0);
    const std::size_t height = static_cast<std::size_t>(binary.height > 0 ? binary.height : 0);
    if (width == 0 || height == 0 || binary.bar.size() < width * height) return false;
    return SignOnLines(binary.bar.data(), binary.width, 1, width, height) ||
           SignOnLines(binary.bar.data(), binary.height, width, 1, width);
}

}  // namespace engine
}  // namespace bz
