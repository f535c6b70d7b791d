// Whether a binary view shows the fine texture that modules under about
// two pixels leave at their own size: a symbol too fine for the scans'
// lines still shows as many runs of one or two pixels, while the pictures
// a small one without any guard pattern match usually is (other symbols'
// larger modules, paper, print) show few.
#ifndef BZDECODE_READER_FINE_TEXTURE_H
#define BZDECODE_READER_FINE_TEXTURE_H

#include <cstdint>

#include "reader/binarize.h"

namespace bz {
namespace engine {

// Of the runs along every fourth row, and along every fourth column, the
// share (0 to 1) no longer than two pixels; the larger of the two (a fine
// symbol's bars run across one of them). 0 for an empty view.
double ShortRunShare(const BinaryImage& binary);

}  // namespace engine
}  // namespace bz

#endif
