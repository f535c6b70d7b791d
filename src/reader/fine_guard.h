// Whether a binary view shows a start pattern of modules too fine for the
// scans' guard-pattern matcher (about 1.1 to 2 pixels): its wide bar
// beside six short runs, on a few neighbouring lines. A picture without
// that sign is not looked at twice the size for want of a match.
#ifndef BZDECODE_READER_FINE_GUARD_H
#define BZDECODE_READER_FINE_GUARD_H

#include "reader/binarize.h"

namespace bz {
namespace engine {

// True where, along every second row or every second column, a bar of 9
// to 20 pixels (the start pattern's eight modules, seen straight or
// across at up to 45 degrees) has on one side six runs none longer than a
// quarter of it and together 0.45 to 1.1 times as long (its six single
// modules), and that sign lies on at least three lines in a row, each
// within 3 pixels of the last along the line. False for an empty view or
// one whose buffer is shorter than its size.
bool ShowsFineStartPattern(const BinaryImage& binary);

}  // namespace engine
}  // namespace bz

#endif
