// One destination row of a bilinear turn: the row's span whose source
// positions fall inside the picture is interpolated pixel by pixel, the
// rest is white (or the source's bottom-right pixel, where the position
// lies in both the last column and the last row).
#ifndef BZDECODE_GEOMETRY_ROTATION_ROW_H
#define BZDECODE_GEOMETRY_ROTATION_ROW_H

#include <cstddef>
#include <cstdint>

#include "core/grey_view.h"
#include "geometry/rotation_span.h"

namespace bz {

// True when the frame's values keep every source position finite and
// monotonic along a row (|sine|, |cosine| at most 1, the centre finite and
// within 2^31 of the origin), so that TurnRowBySpans may be used.
bool HasMonotonicRows(const TurnFrame& frame);

// Writes destination row y (source.width bytes at out) pixel by pixel,
// each one tested and sampled on its own. Any frame; y in 0 ... height - 1.
void TurnRowPixelByPixel(const TurnFrame& frame, int32_t y, uint8_t* out);

// The same bytes as TurnRowPixelByPixel, for a frame with HasMonotonicRows:
// along a row the source position moves monotonically, so the pixels that
// interpolate form one span, found from its ends, and the span is sampled
// with kernel (one that CanRun) without per-pixel range tests. out must not
// overlap the source.
void TurnRowBySpans(const TurnFrame& frame, int32_t y, VectorKernel kernel, uint8_t* out);

// The same bytes for destination column x, for a frame with
// HasMonotonicRows (down a column the position moves monotonically too),
// into a destination of the source's size whose every pixel is already
// white; only the column's pixels that are not white are written. For
// narrow pictures, which have many more rows than columns: a row's few
// pixels would cost the finding of its spans each.
void TurnColumnBySpans(const TurnFrame& frame, int32_t x, uint8_t* destination);

}  // namespace bz

#endif
