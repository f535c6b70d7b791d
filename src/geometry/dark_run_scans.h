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

// Positions along a line of `length` pixels where a run can start: those
// with at least 7 pixels of the line ahead, all but the last 6 (0 for a
// line of 6 pixels or fewer, which holds no run).
int32_t RunStartCount(int32_t length);

// First x of row y, left to right, where IsDarkRunRight holds; -1 when
// none does. y lies inside the picture.
int32_t FirstRunRightInRow(GreyView picture, int32_t y);

// For every column x (picture.width entries of profile): the first y, top
// down, where IsDarkRunDown holds, or -1. Any size, 0 x 0 included.
void FirstRunsDownPerColumn(GreyView picture, int32_t* profile);

// For every column x: the first y, bottom up, where IsDarkRunUp holds, or -1.
void FirstRunsUpPerColumn(GreyView picture, int32_t* profile);

// The entries of FirstRunsDownPerColumn (FirstRunsUpPerColumn) for the
// `columns` columns from x0 alone (all inside the picture), into
// profile[0 ... columns - 1], so that a caller can take a wide picture a
// few columns at a time.
void FirstRunsDownInColumns(GreyView picture, int32_t x0, int32_t columns, int32_t* profile);
void FirstRunsUpInColumns(GreyView picture, int32_t x0, int32_t columns, int32_t* profile);

// FirstRunsDownPerColumn of `unturned` with its last row and last column
// made white but for the bottom-right pixel (what a turn by exactly 0
// leaves), found from unturnedRuns, FirstRunsDownPerColumn of `unturned`
// itself (picture.width entries), and reading only the bottom rows and
// the last column of picture, that whitened form.
void FirstRunsDownOfWhitenedEdges(GreyView picture, const int32_t* unturnedRuns,
                                  int32_t* profile);
// Its entry for column x alone, given unturnedRun, the entry of
// FirstRunsDownPerColumn of `unturned` for that column.
int32_t FirstRunDownOfWhitenedEdges(GreyView picture, int32_t unturnedRun, int32_t x);

}  // namespace bz

#endif
