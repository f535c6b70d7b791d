// One destination row of a bilinear turn: the row's span whose source
// positions fall inside the picture is interpolated pixel by pixel, the
// rest is white (or the source's bottom-right pixel, where the position
// lies in both the last column and the last row).
#ifndef BZDECODE_GEOMETRY_ROTATION_ROW_H
#define BZDECODE_GEOMETRY_ROTATION_ROW_H

#include <cstdint>

#include "core/grey_view.h"

namespace bz {

// What every row of one turn shares: the source (at least 1 x 1), the
// turn's sine and cosine and the centre it turns about.
struct TurnFrame {
    GreyView source;
    double sine;
    double cosine;
    double centreX;
    double centreY;
};

// True when the frame's values keep every source position finite and
// monotonic along a row (|sine|, |cosine| at most 1, the centre finite and
// within 2^31 of the origin), so that TurnRowBySpans may be used.
bool HasMonotonicRows(const TurnFrame& frame);

// Writes destination row y (source.width bytes at out) pixel by pixel,
// each one tested and sampled on its own. Any frame; y in 0 ... height - 1.
void TurnRowPixelByPixel(const TurnFrame& frame, int32_t y, uint8_t* out);

// The ways the span of TurnRowBySpans can be sampled: one pixel at a time,
// or four at a time with SSE2 (baseline on x86-64 and in the 32-bit x86
// build) or with AVX2 (where the processor has it). All give the same
// bytes: each lane performs the scalar form's double operations in its
// order, and -ffp-contract=off keeps them unfused.
enum class SpanKernel { Scalar, Sse2, Avx2 };

// True when this build and this processor can run kernel.
bool CanRun(SpanKernel kernel);

// The fastest kernel CanRun allows.
SpanKernel FastestSpanKernel();

// The same bytes as TurnRowPixelByPixel, for a frame with HasMonotonicRows:
// along a row the source position moves monotonically, so the pixels that
// interpolate form one span, found from its ends, and the span is sampled
// with kernel (one that CanRun) without per-pixel range tests. out must not
// overlap the source.
void TurnRowBySpans(const TurnFrame& frame, int32_t y, SpanKernel kernel, uint8_t* out);

}  // namespace bz

#endif
