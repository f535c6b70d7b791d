// FindColumnPositions and FindRowPositions: place every codeword column and
// every row of the segmented grid at a pixel position, searching a few
// pixels around the position the layout predicts.
//
// A candidate outside the picture is no candidate: it never wins. A term of
// a candidate's sum that would read a pixel outside the picture is left out
// (so column 0 and line 0 always sum to 0). When no candidate lies inside,
// the position is the prediction clamped into the picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sampling/position_search.h"
#include "sampling/projections.h"
#include "sampling/truncation.h"

namespace bz {

namespace {

// min(3, round(size / 3)), and never below 0.
int64_t SearchRadius(float size) {
    const int64_t r = TruncClamped(static_cast<double>(size) / 3.0 + 0.5);
    return std::max<int64_t>(0, std::min<int64_t>(3, r));
}

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); }

int32_t PositionCount(int32_t count) { return std::max(0, std::min(count, kPositionCapacity)); }

// sum over lines [yFrom, yTo) of I(x - 1, y) - I(x, y): largest where
// column x - 1 is light and column x dark. x lies inside the picture.
int64_t DarkeningSum(const uint8_t* image, int32_t width, int64_t x, int64_t yFrom,
                     int64_t yTo) {
    if (x < 1) return 0;
    int64_t sum = 0;
    for (int64_t y = yFrom; y < yTo; ++y) {
        const uint8_t* line = image + static_cast<std::size_t>(y) * width;
        sum += line[x - 1] - line[x];
    }
    return sum;
}

// sum over columns [xFrom, xTo] of |I(x, y - 1) - I(x, y)|. y lies inside
// the picture.
int64_t LineChangeSum(const uint8_t* image, int32_t width, int64_t y, int64_t xFrom,
                      int64_t xTo) {
    if (y < 1) return 0;
    const uint8_t* above = image + static_cast<std::size_t>(y - 1) * width;
    const uint8_t* line = above + width;
    // In 32-bit pieces of vector-friendly sums; integers, so the same total.
    int64_t sum = 0;
    for (int64_t x = xFrom; x <= xTo; x += kSadTermLimit) {
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(kSadTermLimit, xTo - x + 1));
        sum += SumOfAbsoluteDifferences(line + x, above + x, count);
    }
    return sum;
}

// The candidate of largest sum among predicted - r ... predicted + r inside
// [0, size); the lowest among equals.
template <typename Sum>
int64_t BestCandidate(int64_t predicted, int64_t r, int32_t size, Sum sum) {
    bool found = false;
    int64_t best = 0;
    int64_t bestSum = 0;
    for (int64_t k = 0; k <= 2 * r; ++k) {
        const int64_t candidate = predicted - r + k;
        if (candidate < 0 || candidate >= size) continue;
        const int64_t s = sum(candidate);
        if (!found || s > bestSum) {
            found = true;
            best = candidate;
            bestSum = s;
        }
    }
    if (!found) best = Clamp(predicted, 0, std::max(size - 1, 0));
    return best;
}

}  // namespace

void FindColumnPositions(GreyView picture, Borders borders, const SymbolLayout* layout,
                         int32_t* columnPositions) {
    const uint8_t* image = picture.data;
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    const int32_t left = borders.left;
    const int32_t top = borders.top;
    const int64_t r = SearchRadius(layout->moduleWidth);
    const int64_t yEnd = TruncClamped(static_cast<double>(layout->rows) *
                                          static_cast<double>(layout->rowHeight) +
                                      static_cast<double>(top));
    const int64_t yFrom = std::max<int64_t>(top, 0);
    const int64_t yTo = std::min<int64_t>(yEnd, height);
    const double columnWidth = 17.0 * static_cast<double>(layout->moduleWidth);

    const int32_t count = PositionCount(layout->columns);
    for (int32_t j = 0; j < count; ++j) {
        // Each column is predicted from the one just found, one codeword
        // width further right.
        const int64_t predicted =
            j == 0 ? left
                   : TruncClamped(static_cast<double>(columnPositions[j - 1]) + columnWidth + 0.5);
        columnPositions[j] = static_cast<int32_t>(
            BestCandidate(predicted, r, width, [&](int64_t x) {
                return DarkeningSum(image, width, x, yFrom, yTo);
            }));
    }
}

void FindRowPositions(GreyView picture, Borders borders, const SymbolLayout* layout,
                      int32_t* rowPositions) {
    const uint8_t* image = picture.data;
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    const int32_t left = borders.left;
    const int32_t top = borders.top;
    const int64_t r = SearchRadius(layout->rowHeight);
    const int64_t xEnd = TruncClamped(static_cast<double>(layout->columns) *
                                          static_cast<double>(layout->moduleWidth) * 17.0 +
                                      static_cast<double>(left));
    const int64_t xFrom = std::max<int64_t>(left, 0);
    const int64_t xTo = std::min<int64_t>(xEnd, static_cast<int64_t>(width) - 1);

    const int32_t count = PositionCount(layout->rows);
    for (int32_t i = 0; i < count; ++i) {
        // Rows are predicted from the layout alone, not from the row before.
        const int64_t predicted = TruncClamped(static_cast<double>(i) *
                                                   static_cast<double>(layout->rowHeight) +
                                               static_cast<double>(top));
        rowPositions[i] = static_cast<int32_t>(
            BestCandidate(predicted, r, height, [&](int64_t y) {
                return LineChangeSum(image, width, y, xFrom, xTo);
            }));
    }
}

}  // namespace bz
