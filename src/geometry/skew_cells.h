// The cells the skew vote puts points into at one line angle, by a scalar,
// an SSE2 and an AVX2 kernel that give the same cells (every lane does the
// scalar form's double operations in the same order).
#ifndef BZDECODE_GEOMETRY_SKEW_CELLS_H
#define BZDECODE_GEOMETRY_SKEW_CELLS_H

#include <cstdint>

#include "core/processor.h"
#include "geometry/trig_tables.h"

namespace bz {

// The cells of one line angle that a vote counts: d = trunc(y sin + x cos
// + 0.5) is a cell when -1 < sum < limit (limit: the number of distance
// cells, at most 2^31 - 1), and of those the vote keeps first ... last
// (0 <= first <= last < limit), numbered from first.
struct CellRange {
    double limit;
    int32_t first;
    int32_t last;
    int32_t none;  // what a point with no kept cell gets: last - first + 1 or more
};

// cells[i] (i < n) = d - first for point (xs[i], ys[i]) at line angle
// `line` when its d is a cell in first ... last, else range.none. A kernel
// that cannot run leaves its steps to the next simpler one.
void CellsOf(VectorKernel kernel, const int32_t* xs, const int32_t* ys, int32_t n,
             const SineCosine& line, const CellRange& range, int32_t* cells);

}  // namespace bz

#endif
