// Finds MicroPDF417 symbols in a binary view: scan lines in many
// directions look for a row's left end (a row address pattern from its
// left set, then a codeword) and its right end (a codeword, a pattern from
// the same set, the one-module stop bar); the ends one line sees at one of
// the four row widths apart, and the ends seen beside them, give an outline
// and the version whose pattern sequences they fit.
#ifndef BZDECODE_READER_MICRO_LOCATE_H
#define BZDECODE_READER_MICRO_LOCATE_H

#include <cstdint>
#include <vector>

#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/geometry_types.h"
#include "reader/micro_lines.h"

namespace bz {
namespace engine {

// A located MicroPDF417 symbol: its outline in reading order (top-left is
// the left pattern's outer edge on row 0, top-right the stop bar's outer
// edge on row 0), the module width along its rows in pixels, its data
// columns, and the version (an index of kMicroVersions) its row ends fit
// best. The outline's top and bottom are estimates to about a row.
struct MicroFrame {
    Quad corners;
    double moduleWidth = 0.0;
    int32_t columns = 0;
    int32_t version = -1;
    int32_t rowEnds = 0;  // the row ends that fit it: frames with more come first
};

struct MicroLocateOptions {
    // The reading directions of the lines (radians, any of 360 degrees),
    // each line read that way only; empty: `directions` over 180 degrees,
    // each read both ways. 24 keeps every symbol within 3.75 degrees of
    // some line, where a row's end (27 modules) still fits inside one row
    // two modules high.
    std::vector<double> angles;
    int32_t directions = 24;
    double lineSpacing = 3.0;        // pixels between parallel lines
    const LineWindow* window = nullptr;  // the lines' part inside it only; null: the whole picture
    uint8_t barValue = 1;            // a bar is a byte of this value (0: the view's other polarity)
    const Budget* budget = nullptr;  // looked at every few lines; may be null
    std::size_t maxFrames = 8;
    // Whether a row's outer bar may run on into a ground of its colour (a
    // symbol with no quiet zone on a ground as dark as its bars): for dark
    // bars; light bars would find such a ground in every light margin.
    bool groundEnds = true;
};

struct MicroLocateStats {
    int32_t hits = 0;      // row ends matched
    bool stopped = false;  // the budget stopped the scan (no frame given then)
};

// The frames of the symbols binary seems to hold, the likeliest first.
std::vector<MicroFrame> LocateMicroSymbols(const BinaryImage& binary, const MicroLocateOptions& options,
                                           MicroLocateStats* stats);

}  // namespace engine
}  // namespace bz

#endif
