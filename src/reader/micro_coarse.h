// The first, cheap look for MicroPDF417: scan lines in few directions and
// far apart, over one binary view for both polarities, match the right end
// of a row (a row address pattern, the one-module stop bar, a quiet zone or
// the picture's edge) by that alone, and keep only places where such ends
// agree as a symbol's do: in line with one edge, their patterns as many
// rows apart as the ends are, the next row's among them. Each place gives
// a window and a direction for the fine look (LocateMicroSymbols), so that
// a picture without a symbol costs the few lines only.
#ifndef BZDECODE_READER_MICRO_COARSE_H
#define BZDECODE_READER_MICRO_COARSE_H

#include <cstdint>
#include <vector>

#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/micro_lines.h"

namespace bz {
namespace engine {

// Where the fine look goes: the window (its first axis the reading
// direction of the lines that saw the ends, its second down the symbol)
// that holds the symbol whose ends were seen, the angle of those lines
// (the reading direction, radians) and the range of the rows' direction
// around it, the ends' module width in pixels, the polarity, and how many
// ends agree.
struct MicroCandidate {
    LineWindow window;
    Point seed{0.0, 0.0};  // the mean of the ends seen
    double angle = 0.0;
    // The rows' reading direction lies between angle - before and angle +
    // after (radians): 10 degrees either side of the lines that saw the
    // ends, more where lines of the next direction saw the same edge.
    double before = 0.0, after = 0.0;
    double module = 0.0;
    bool lightOnDark = false;
    int32_t ends = 0;
    int32_t leftEnds = 0;  // of them, those with a left end a row's width away on their line
    int32_t groundEnds = 0;  // of them, those whose stop bar ran on into a dark ground
    // Down the lines, the longest stretch (in modules) over which ends of
    // one pattern were seen, and how many patterns the ends show.
    double longestPattern = 0.0;
    int32_t patterns = 0;
};

struct MicroCoarseOptions {
    // Line directions over 180 degrees, each line read both ways. 12
    // directions put every symbol within 7.5 degrees of some line, where a
    // pattern's 10 modules still fit in one row two modules high on about
    // a third of the lines crossing it.
    int32_t directions = 12;
    // Pixels between parallel lines: the smallest symbols (4 rows, rows of
    // 2 modules of 2 pixels) are crossed by two or three lines of each
    // direction; lines 7 apart already miss some of them.
    double lineSpacing = 6.0;
    const Budget* budget = nullptr;  // looked at every few lines; may be null
    std::size_t maxCandidates = 16;
    // Candidates none of whose lines shows a left end a row's width from
    // the right one: at most this many, the strongest.
    std::size_t maxUnconfirmed = 4;
};

struct MicroCoarseStats {
    int32_t ends = 0;      // row ends matched on single lines
    bool stopped = false;  // the budget stopped the scan (no candidate given then)
};

// The candidates of both polarities in the dark-bars view `dark` (light
// bars are its spaces), those with the most agreeing ends first.
std::vector<MicroCandidate> FindMicroCandidates(const BinaryImage& dark, const MicroCoarseOptions& options,
                                                MicroCoarseStats* stats);

}  // namespace engine
}  // namespace bz

#endif
