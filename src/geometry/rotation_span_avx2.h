// The AVX2 sampler of a turned row's interpolated span, compiled for that
// instruction set alone and chosen at run time (CanRun).
#ifndef BZDECODE_GEOMETRY_ROTATION_SPAN_AVX2_H
#define BZDECODE_GEOMETRY_ROTATION_SPAN_AVX2_H

#include <cstdint>

#include "geometry/rotation_span.h"

// Where the compiler can build a function for AVX2 alone.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BZDECODE_TURN_AVX2 1
#endif

namespace bz {

#ifdef BZDECODE_TURN_AVX2
// Interpolates out[x ...] of the row whose terms in y are rowSin and rowCos,
// four pixels a step, while four remain before hi (every pixel of x ... hi - 1
// interpolating, as InterpolateSpan asks); returns the first column left.
// Every pixel gets the bytes Interpolate gives. Only on a processor with
// AVX2, and for a source of fewer than 2^31 pixels (32-bit offsets).
int32_t InterpolateByAvx2(const TurnFrame& frame, double rowSin, double rowCos, int32_t x,
                          int32_t hi, uint8_t* out);
#endif

}  // namespace bz

#endif
