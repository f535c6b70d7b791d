// One MicroPDF417 symbol read from the frame the micro locator fitted:
// scan lines across the rectified frame, each row told by the row address
// patterns the line crosses (so an outline a row off still reads), the
// codewords voted per row and column, then corrected and expanded through
// the one way from codewords to bytes with the version's check count.
#ifndef BZDECODE_READER_MICRO_READ_H
#define BZDECODE_READER_MICRO_READ_H

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/micro_locate.h"

namespace bz {
namespace engine {

// Reads the symbol in frame from picture (its grey pixels; binary, its
// binary view of the same polarity, where picture has none). lightOnDark:
// the bars are the light ink. True with *result filled (format
// MicroPdf417, path Engine, ecLevel -1: a version has a fixed check count,
// no level; the frame's corners in reading order, row 0 on the side the
// patterns read put it; mirrored where that order turns the other way
// round from the picture's) when the correction vouches for the
// codewords. Stops at the budget.
bool ReadMicroFrame(GreyView picture, const BinaryImage& binary, const MicroFrame& frame, bool lightOnDark,
                    const Budget& budget, bzreader::ReadResult* result);

}  // namespace engine
}  // namespace bz

#endif
