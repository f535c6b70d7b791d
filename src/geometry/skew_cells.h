// The cells the skew vote puts points into at one line angle, by a scalar,
// an SSE2 and an AVX2 kernel that give the same cells (every lane does the
// scalar form's double operations in the same order).
#ifndef BZDECODE_GEOMETRY_SKEW_CELLS_H
#define BZDECODE_GEOMETRY_SKEW_CELLS_H

#include <cstdint>

#include "core/processor.h"
#include "geometry/trig_tables.h"

namespace bz {

// cells[i] (i < n) = the cell of point (xs[i], ys[i]) at line angle `line`:
// d = trunc(y sin + x cos + 0.5), or noVote when d is not in
// 0 ... noVote - 1, which holds exactly when -1 < sum < limit (limit is
// noVote as a double). A kernel that cannot run leaves its steps to the
// next simpler one.
void CellsOf(VectorKernel kernel, const int32_t* xs, const int32_t* ys, int32_t n,
             const SineCosine& line, double limit, int32_t noVote, int32_t* cells);

}  // namespace bz

#endif
