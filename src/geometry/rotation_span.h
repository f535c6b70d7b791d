// The sampling rule of a turn, and the sampling of a row's span whose
// source positions all fall inside the picture.
#ifndef BZDECODE_GEOMETRY_ROTATION_SPAN_H
#define BZDECODE_GEOMETRY_ROTATION_SPAN_H

#include <cstdint>

#include "core/grey_view.h"
#include "core/processor.h"

namespace bz {

// What every row of one turn shares: the source (at least 1 x 1), the
// turn's sine and cosine and the centre it turns about. Optionally the
// terms in x, the same for every row: columnCos[x] = (x - centreX) cosine
// and columnSin[x] = (x - centreX) sine for x in 0 ... width - 1 (both or
// neither; FillColumnTerms writes them). Kernels that find them read them
// instead of forming them.
struct TurnFrame {
    GreyView source;
    double sine;
    double cosine;
    double centreX;
    double centreY;
    const double* columnCos = nullptr;
    const double* columnSin = nullptr;
};

// Writes frame's terms in x, as SourceX and SourceY form them, into
// columnCos and columnSin (source.width doubles each).
void FillColumnTerms(const TurnFrame& frame, double* columnCos, double* columnSin);

// Source position of destination column x in a row whose terms in y are
// rowSin = (y - cy) s and rowCos = (y - cy) c.
inline double SourceX(const TurnFrame& frame, int32_t x, double rowSin) {
    return (x - frame.centreX) * frame.cosine - rowSin + frame.centreX;
}
inline double SourceY(const TurnFrame& frame, int32_t x, double rowCos) {
    return (x - frame.centreX) * frame.sine + rowCos + frame.centreY;
}

// Bilinear value at (sx, sy), 0 <= sx < width - 1 and 0 <= sy < height - 1,
// truncated toward zero; the weighting stays within (-1, 256), so the
// integer is 0 ... 255.
inline uint8_t Interpolate(const GreyView& source, double sx, double sy) {
    const int32_t ix = static_cast<int32_t>(sx);
    const int32_t iy = static_cast<int32_t>(sy);
    const double fx = sx - ix;
    const double fy = sy - iy;
    const int32_t width = source.width;
    const uint8_t* p = source.row(iy) + ix;
    const int32_t p00 = p[0];
    const int32_t p10 = p[1];
    const int32_t p01 = p[width];
    const int32_t p11 = p[width + 1];
    const double v =
        p00 + fx * (p10 - p00) + fy * (p01 - p00) + fx * fy * (p00 - p10 - p01 + p11);
    return static_cast<uint8_t>(static_cast<int32_t>(v));
}

// A span is sampled one pixel at a time, or four at a time with SSE2 or
// AVX2. All give the same bytes: each lane performs the scalar form's
// double operations in its order, and -ffp-contract=off keeps them unfused.

// Writes out[lo ... hi - 1] of the row whose terms in y are rowSin and
// rowCos, every pixel of which must interpolate (its source position
// within 0 <= sx < width - 1, 0 <= sy < height - 1), with kernel (one that
// CanRun).
void InterpolateSpan(const TurnFrame& frame, double rowSin, double rowCos, int32_t lo,
                     int32_t hi, VectorKernel kernel, uint8_t* out);

}  // namespace bz

#endif
