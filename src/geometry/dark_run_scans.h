#ifndef BZDECODE_GEOMETRY_DARK_RUN_SCANS_H
#define BZDECODE_GEOMETRY_DARK_RUN_SCANS_H

#include <cstdint>

#include "core/grey_view.h"

namespace bz {

// First x in [from, to) whose pixel line[x] is dark; `to` when none is (or
// the range is empty). Reads line[from ... to - 1] only.
int32_t FirstDarkPixel(const uint8_t* line, int32_t from, int32_t to);

// Last x in [from, to) whose pixel line[x] is dark; from - 1 when none is
// (or the range is empty). Reads line[from ... to - 1] only.
int32_t LastDarkPixel(const uint8_t* line, int32_t from, int32_t to);

// First x of row y, left to right, where IsDarkRunRight holds; -1 when
// none does. y lies inside the picture.
int32_t FirstRunRightInRow(GreyView picture, int32_t y);

// For every column x (picture.width entries of profile): the first y, top
// down, where IsDarkRunDown holds, or -1. Any size, 0 x 0 included.
void FirstRunsDownPerColumn(GreyView picture, int32_t* profile);

// For every column x: the first y, bottom up, where IsDarkRunUp holds, or -1.
void FirstRunsUpPerColumn(GreyView picture, int32_t* profile);

// FirstRunsDownPerColumn of `unturned` with its last row and last column
// made white but for the bottom-right pixel (what a turn by exactly 0
// leaves), found from unturnedRuns, FirstRunsDownPerColumn of `unturned`
// itself (picture.width entries), and reading only the bottom rows and
// the last column of picture, that whitened form.
void FirstRunsDownOfWhitenedEdges(GreyView picture, const int32_t* unturnedRuns,
                                  int32_t* profile);

}  // namespace bz

#endif
