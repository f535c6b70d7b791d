// The skew vote's points, and upper bounds on the largest count one line
// angle can give, which let the vote leave out the angles that can neither
// beat nor tie the best so far.
#ifndef BZDECODE_GEOMETRY_SKEW_BOUNDS_H
#define BZDECODE_GEOMETRY_SKEW_BOUNDS_H

#include <cstddef>
#include <cstdint>

#include "geometry/trig_tables.h"

namespace bz {

// The profile's points, the columns with an entry of 0 or more, in column
// order, and the box around them (coordinates 0 ... 2^31 - 1). They are
// held in x and y (count entries each), or, where those are null, read
// from `profile` (its entries xMin ... xMax, skipping the -1 ones) each
// time they are needed, which spares 8 bytes a point.
struct Points {
    int32_t* x;
    int32_t* y;
    int32_t count;
    int32_t xMin, xMax, yMin, yMax;
    const int32_t* profile;
};

// Points handed to a visitor at once: at most this many.
constexpr int32_t kPointChunk = 256;

// Calls visit(xs, ys, n) for the points in column order, n (1 ...
// kPointChunk) at a time.
template <typename Visit>
void ForEachPointChunk(const Points& points, Visit visit) {
    if (points.x != nullptr) {
        for (int32_t first = 0; first < points.count; first += kPointChunk) {
            const int32_t left = points.count - first;
            visit(points.x + first, points.y + first, left < kPointChunk ? left : kPointChunk);
        }
        return;
    }
    if (points.count == 0) return;
    int32_t xs[kPointChunk];
    int32_t ys[kPointChunk];
    int32_t n = 0;
    for (int64_t x = points.xMin; x <= points.xMax; ++x) {
        const int32_t y = points.profile[x];
        if (y < 0) continue;
        xs[n] = static_cast<int32_t>(x);
        ys[n] = y;
        if (++n == kPointChunk) {
            visit(static_cast<const int32_t*>(xs), static_cast<const int32_t*>(ys), n);
            n = 0;
        }
    }
    if (n > 0) visit(static_cast<const int32_t*>(xs), static_cast<const int32_t*>(ys), n);
}

// How many points share each row, sorted ascending, with running sums:
// prefix[g] = sizes[0] + ... + sizes[g - 1]; count 0 means no groups.
struct RowGroups {
    int32_t* sizes;
    int32_t* prefix;
    int32_t count;
};

// Groups the points by row into groups->sizes and ->prefix (at least
// min(points.count, rows) and one more entries, rows = yMax - yMin + 1),
// counting in scratch (scratchSize counters, left non-zero);
// groups->count is 0 when the rows do not fit scratch.
void GroupByRow(const Points& points, int32_t* scratch, std::size_t scratchSize,
                RowGroups* groups);

// An upper bound on any cell's count at a line angle of this cosine, from
// the row groups of pointCount points; reachesCellZero when the angle's
// distances reach cell 0, which is twice as wide as the others.
int32_t PeakBound(const RowGroups& groups, int32_t pointCount, double cosine,
                  bool reachesCellZero);

// W such that the points of any one cell at line angle `other` lie in at
// most W consecutive cells at line angle `voted` (or cast no vote there),
// for points within the box of `points`; otherReachesCellZero when cell 0,
// twice as wide as the others, is among the cells at `other`. 3 to 10^9.
int32_t NeighbourWindow(const Points& points, const SineCosine& voted, const SineCosine& other,
                        bool otherReachesCellZero);

// The largest sum of `width` (at least 1) consecutive counts among
// counts[first] ... counts[last], first <= last; all of them when there
// are fewer.
int32_t WindowPeak(const int32_t* counts, std::size_t first, std::size_t last, int32_t width);

}  // namespace bz

#endif
