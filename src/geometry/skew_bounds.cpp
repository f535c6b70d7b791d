// Upper bounds on one angle's peak in the skew vote: from the points'
// rows, and from the histogram of a nearby angle already voted.
#include "geometry/skew_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bz {

void GroupByRow(const Points& points, int32_t* scratch, std::size_t scratchSize,
                RowGroups* groups) {
    const std::size_t rows = static_cast<std::size_t>(points.yMax - points.yMin) + 1;
    // Rows beyond the picture's height (a profile not made by
    // TopEdgeProfile) would not fit: no groups, and every bound is the
    // number of points.
    if (rows > scratchSize) {
        groups->count = 0;
        return;
    }
    std::memset(scratch, 0, rows * sizeof(int32_t));
    ForEachPointChunk(points, [&](const int32_t*, const int32_t* ys, int32_t n) {
        for (int32_t i = 0; i < n; ++i) ++scratch[static_cast<std::size_t>(ys[i] - points.yMin)];
    });
    int32_t g = 0;
    for (std::size_t r = 0; r < rows; ++r)
        if (scratch[r] != 0) groups->sizes[g++] = scratch[r];
    std::sort(groups->sizes, groups->sizes + g);
    groups->prefix[0] = 0;
    for (int32_t k = 0; k < g; ++k) groups->prefix[k + 1] = groups->prefix[k] + groups->sizes[k];
    groups->count = g;
}

// Points of one row share y sin; their sums y sin + x cos + 0.5 differ by
// (x - x') cos plus rounding far below 0.001 for 32-bit coordinates. A cell
// spans sums [d, d + 1), cell 0 the sums (-1, 1), so two points of a row in
// one cell have |x - x'| < extent / |cos|, and a row's distinct columns put
// at most k = trunc(extent / |cos|) + 1 of its points into that cell.
int32_t PeakBound(const RowGroups& groups, int32_t pointCount, double cosine,
                  bool reachesCellZero) {
    const double extent = reachesCellZero ? 2.001 : 1.001;
    const double c = std::fabs(cosine);
    if (groups.count == 0 || c * pointCount <= extent) return pointCount;
    const int32_t k = static_cast<int32_t>(extent / c) + 1;  // at most pointCount
    const int32_t below =
        static_cast<int32_t>(std::upper_bound(groups.sizes, groups.sizes + groups.count, k) -
                             groups.sizes);
    // Rows of at most k points give all of them, the others k each.
    return groups.prefix[below] + k * (groups.count - below);
}

// A point's sum at `voted` is its sum at `other` minus
// x (cos' - cos) + y (sin' - sin), whose range over the box is
// spread = |cos' - cos| (xMax - xMin) + |sin' - sin| (yMax - yMin). The
// points of one cell at `other` have sums within a half-open interval of
// length e = 1 (e = 2 for cell 0, sums (-1, 1)), and at `voted` within one
// of length L = e + spread, widened by far less than 0.001 for the
// rounding of both sums. Truncation is monotonic, so their cells at `voted`
// are consecutive, and an interval of length L meets at most ceil(L) + 1
// unit cells, at most floor(spread + 0.001) + e + 2 of them. Cell 0 at
// `voted` takes (-1, 1), which only merges two, and a sum outside the
// cells casts no vote.
int32_t NeighbourWindow(const Points& points, const SineCosine& voted, const SineCosine& other,
                        bool otherReachesCellZero) {
    const double spread =
        std::fabs(other.cosine - voted.cosine) * (static_cast<double>(points.xMax) - points.xMin) +
        std::fabs(other.sine - voted.sine) * (static_cast<double>(points.yMax) - points.yMin);
    // Beyond a billion cells (coordinates near 2^31) the window bounds
    // nothing anyway.
    if (!(spread < 1e9)) return 1000000000;
    return static_cast<int32_t>(spread + 0.001) + (otherReachesCellZero ? 4 : 3);
}

int32_t WindowPeak(const int32_t* counts, std::size_t first, std::size_t last, int32_t width) {
    const std::size_t w = static_cast<std::size_t>(width);
    int32_t sum = 0;
    std::size_t d = first;
    for (; d <= last && d - first < w; ++d) sum += counts[d];
    int32_t peak = sum;
    for (; d <= last; ++d) {
        sum += counts[d] - counts[d - w];
        peak = sum > peak ? sum : peak;
    }
    return peak;
}

}  // namespace bz
