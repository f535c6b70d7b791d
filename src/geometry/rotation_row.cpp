// The sampling rule of a turn, one destination row at a time. Both forms
// evaluate each pixel with the same double operations in the same order
// (-ffp-contract=off keeps them unfused); the span form only decides
// which rule applies once per run of pixels instead of once per pixel.
#include "geometry/rotation_row.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace bz {

namespace {

constexpr uint8_t kWhite = 255;
// Largest centre coordinate for which a row's positions stay finite and
// exact enough to be monotonic: with columns below 2^31 every term stays
// below 2^33.
constexpr double kCentreLimit = 2147483648.0;

// A position in the source's last column and last row at once takes the
// bottom-right pixel; the rest of the outside stays white. Positions less
// than a pixel left of or above the picture are outside too, rather than
// extrapolated from its edge.
inline bool Interpolates(double sx, double sy, double lastColumn, double lastRow) {
    return sx >= 0.0 && sx < lastColumn && sy >= 0.0 && sy < lastRow;
}
inline bool TakesBottomRight(double sx, double sy, double lastColumn, double lastRow,
                             double width, double height) {
    return sx >= lastColumn && sx < width && sy >= lastRow && sy < height;
}

// One of a position's range tests along a row: coordinate(x) >= bound, or
// coordinate(x) < bound. Along a row of a monotonic frame the coordinate
// never turns back, so the test changes its answer at most once.
struct RangeTest {
    bool atLeast;
    double bound;
    bool Holds(double coordinate) const {
        return atLeast ? coordinate >= bound : coordinate < bound;
    }
};

// Narrows [*begin, *end) to the columns where test holds of coordinate(x).
// first and last are coordinate(0) and coordinate(width - 1).
template <typename Coordinate>
void KeepWhere(const Coordinate& coordinate, double first, double last, RangeTest test,
               int32_t width, int32_t* begin, int32_t* end) {
    const bool atFirst = test.Holds(first);
    const bool atLast = test.Holds(last);
    if (atFirst == atLast) {
        if (!atFirst) *end = *begin;
        return;
    }
    // The answer changes at some column k in 1 ... width - 1: the test
    // gives atFirst on 0 ... k - 1 and atLast on k ... width - 1. The
    // straight line through both ends guesses k; exact tests settle it.
    const double guess = (test.bound - first) / (last - first) * (width - 1);
    int32_t k = guess < 1.0 ? 1 : guess > width - 1 ? width - 1 : static_cast<int32_t>(guess);
    while (k > 1 && test.Holds(coordinate(k - 1)) == atLast) --k;
    while (test.Holds(coordinate(k)) == atFirst) ++k;
    if (atFirst) {
        if (k < *end) *end = k;
    } else {
        if (k > *begin) *begin = k;
    }
}

}  // namespace

bool HasMonotonicRows(const TurnFrame& frame) {
    return std::fabs(frame.sine) <= 1.0 && std::fabs(frame.cosine) <= 1.0 &&
           std::fabs(frame.centreX) <= kCentreLimit && std::fabs(frame.centreY) <= kCentreLimit;
}

void TurnRowPixelByPixel(const TurnFrame& frame, int32_t y, uint8_t* out) {
    const GreyView& source = frame.source;
    const double rowSin = (y - frame.centreY) * frame.sine;
    const double rowCos = (y - frame.centreY) * frame.cosine;
    const double lastColumn = source.width - 1;
    const double lastRow = source.height - 1;
    const uint8_t bottomRight = source.at(source.width - 1, source.height - 1);
    for (int32_t x = 0; x < source.width; ++x) {
        const double sx = SourceX(frame, x, rowSin);
        const double sy = SourceY(frame, x, rowCos);
        // The range tests come first, so no out-of-range (or NaN) position
        // is ever converted to an integer.
        if (Interpolates(sx, sy, lastColumn, lastRow))
            out[x] = Interpolate(source, sx, sy);
        else if (TakesBottomRight(sx, sy, lastColumn, lastRow, source.width, source.height))
            out[x] = bottomRight;
        else
            out[x] = kWhite;
    }
}

void TurnRowBySpans(const TurnFrame& frame, int32_t y, VectorKernel kernel, uint8_t* out) {
    const GreyView& source = frame.source;
    const int32_t width = source.width;
    const double rowSin = (y - frame.centreY) * frame.sine;
    const double rowCos = (y - frame.centreY) * frame.cosine;
    const double lastColumn = width - 1;
    const double lastRow = source.height - 1;
    const auto sourceX = [&](int32_t x) { return SourceX(frame, x, rowSin); };
    const auto sourceY = [&](int32_t x) { return SourceY(frame, x, rowCos); };
    const double firstX = sourceX(0);
    const double lastX = sourceX(width - 1);
    const double firstY = sourceY(0);
    const double lastY = sourceY(width - 1);

    // Each range test holds on a span of columns, so their conjunctions do.
    int32_t inside = 0;
    int32_t insideEnd = width;
    KeepWhere(sourceX, firstX, lastX, RangeTest{true, 0.0}, width, &inside, &insideEnd);
    KeepWhere(sourceX, firstX, lastX, RangeTest{false, lastColumn}, width, &inside, &insideEnd);
    KeepWhere(sourceY, firstY, lastY, RangeTest{true, 0.0}, width, &inside, &insideEnd);
    KeepWhere(sourceY, firstY, lastY, RangeTest{false, lastRow}, width, &inside, &insideEnd);
    if (inside >= insideEnd) inside = insideEnd = 0;

    int32_t corner = 0;
    int32_t cornerEnd = width;
    KeepWhere(sourceX, firstX, lastX, RangeTest{true, lastColumn}, width, &corner, &cornerEnd);
    KeepWhere(sourceX, firstX, lastX, RangeTest{false, static_cast<double>(width)}, width,
              &corner, &cornerEnd);
    KeepWhere(sourceY, firstY, lastY, RangeTest{true, lastRow}, width, &corner, &cornerEnd);
    KeepWhere(sourceY, firstY, lastY, RangeTest{false, static_cast<double>(source.height)},
              width, &corner, &cornerEnd);

    std::memset(out, kWhite, static_cast<std::size_t>(inside));
    std::memset(out + insideEnd, kWhite, static_cast<std::size_t>(width - insideEnd));
    // The bottom-right span lies outside the interpolated one (its x
    // test is the opposite), so it only overwrites white.
    const uint8_t bottomRight = source.at(width - 1, source.height - 1);
    for (int32_t x = corner; x < cornerEnd; ++x) out[x] = bottomRight;
    InterpolateSpan(frame, rowSin, rowCos, inside, insideEnd, kernel, out);
}

void TurnColumnBySpans(const TurnFrame& frame, int32_t x, uint8_t* destination) {
    const GreyView& source = frame.source;
    const int32_t height = source.height;
    const std::size_t stride = static_cast<std::size_t>(source.width);
    const double lastColumn = source.width - 1;
    const double lastRow = height - 1;
    // The position of (x, y), formed as the row form forms it.
    const auto sourceX = [&](int32_t y) {
        return SourceX(frame, x, (y - frame.centreY) * frame.sine);
    };
    const auto sourceY = [&](int32_t y) {
        return SourceY(frame, x, (y - frame.centreY) * frame.cosine);
    };
    const double firstX = sourceX(0);
    const double lastX = sourceX(height - 1);
    const double firstY = sourceY(0);
    const double lastY = sourceY(height - 1);

    // Down a column, as along a row, the position moves monotonically: each
    // range test holds on a span of rows.
    int32_t inside = 0;
    int32_t insideEnd = height;
    KeepWhere(sourceX, firstX, lastX, RangeTest{true, 0.0}, height, &inside, &insideEnd);
    KeepWhere(sourceX, firstX, lastX, RangeTest{false, lastColumn}, height, &inside, &insideEnd);
    KeepWhere(sourceY, firstY, lastY, RangeTest{true, 0.0}, height, &inside, &insideEnd);
    KeepWhere(sourceY, firstY, lastY, RangeTest{false, lastRow}, height, &inside, &insideEnd);

    int32_t corner = 0;
    int32_t cornerEnd = height;
    KeepWhere(sourceX, firstX, lastX, RangeTest{true, lastColumn}, height, &corner, &cornerEnd);
    KeepWhere(sourceX, firstX, lastX, RangeTest{false, static_cast<double>(source.width)}, height,
              &corner, &cornerEnd);
    KeepWhere(sourceY, firstY, lastY, RangeTest{true, lastRow}, height, &corner, &cornerEnd);
    KeepWhere(sourceY, firstY, lastY, RangeTest{false, static_cast<double>(height)}, height,
              &corner, &cornerEnd);

    // The two spans do not meet (their x tests are opposites).
    const uint8_t bottomRight = source.at(source.width - 1, height - 1);
    for (int32_t y = corner; y < cornerEnd; ++y) destination[y * stride + x] = bottomRight;
    for (int32_t y = inside; y < insideEnd; ++y)
        destination[y * stride + x] = Interpolate(source, sourceX(y), sourceY(y));
}

}  // namespace bz
