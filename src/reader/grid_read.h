// Samples a located symbol's codeword grid in its rectified frame.
#ifndef BZDECODE_READER_GRID_READ_H
#define BZDECODE_READER_GRID_READ_H

#include <cstdint>
#include <vector>

#include "core/codeword.h"
#include "core/grey_view.h"
#include "core/symbol_facts.h"
#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/geometry_types.h"
#include "reader/grid_scan.h"

namespace bz {
namespace engine {

// The symbol's codewords as read: rows x dataColumns values in reading
// order (row by row), the unreadable mark kUnreadableCodeword where no
// reading was certain.
struct CodewordGrid {
    int32_t rows = 0;
    int32_t dataColumns = 0;
    int32_t ecLevel = -1;
    std::vector<int32_t> codewords;
    // Scan lines whose left row indicator names a row clearly nearer where
    // the line runs (forward), or where it would run with the rows counted
    // from the other side (backward).
    // Mostly backward: the outline's top is the symbol's last row, as it
    // is for a symbol seen from behind (flipped left-right).
    int32_t forwardLines = 0;
    int32_t backwardLines = 0;
    // Where the rows read lie in the outline (v: 0 its top, 1 its bottom):
    // half a row above the middle of the lines naming row 0 to half a row
    // below those naming the last row. Of a symbol whose outline runs on
    // over another one stacked beside it, a part of [0, 1]; 0 and 1 where
    // either row was named by no line or the rows come out backwards.
    double topV = 0.0;
    double bottomV = 1.0;
    // With GridShape::averageRows: codewords as codewords, except that a
    // cell left unread holds the codeword that fits its row's averaged
    // samples best, sure or not (kUnreadableCodeword where none fits at
    // all, or where the lines' vote contradicts it). The check codewords
    // can tell whether every such guess was right, where an erasure
    // would have spent one of them on the cell. Empty otherwise.
    std::vector<int32_t> guessed;
};

// What a frame holds of its symbol's rows, from its left edge (the start
// pattern's outer edge, or where it would be) to its right, and so which
// row indicators tell the layout and each line's row.
enum class RowShape : uint8_t {
    Full,       // PDF417: start, left indicator, data, right indicator, stop
    Compact,    // compact PDF417: start, left indicator, data, a one-module stop bar
    LeftSide,   // PDF417 whose right part may be lost: the left indicator alone
    RightSide,  // PDF417 whose left part may be lost: read from the stop pattern
                // back, the right indicator alone
};

// Modules across a row of that shape with dataColumns data columns (0 for
// the width without them).
constexpr int32_t RowWidthModules(RowShape shape, int32_t dataColumns) {
    return shape == RowShape::Compact ? kCodewordModules * (dataColumns + 2) + 1
                                      : SymbolWidthModules(dataColumns);
}

// The rows the frame holds, and the data columns where they are known
// already (a row indicator read before the frame was made); 0 takes them
// from the frame's width.
struct GridShape {
    RowShape rows = RowShape::Full;
    int32_t dataColumns = 0;
    // Codewords whose rounded widths are none are also read with their
    // edges put on the frame's module grid (see ReadCodewordNear), for
    // 1-bit pictures of fine modules.
    bool onModuleGrid = false;
    // Every row also read from its lines averaged (the middle of the row),
    // each codeword matched against all of its cluster on the module grid
    // (MatchCodeword): a sure match decides its cell, a doubtful one
    // against the lines' vote erases it; CodewordGrid::guessed holds the
    // likeliest codewords besides. What a noisy or 1-bit picture of rows
    // only a few pixels high needs, whose every line reads some codeword
    // wrong.
    bool averageRows = false;
};

// Reads rows, data columns and the error-correction level from the left
// and right row indicators (those shape trusts), then every data codeword, each checked against
// its row's cluster. False when the indicators give no consistent grid.
// Scan lines run lineSpacing pixels apart across the outline; wider
// spacing is quicker and gives each codeword fewer votes. False as well
// once budget (when given) is spent, or past 4 million edges over all its
// lines: an outline across a whole large picture has thousands of lines of
// tens of thousands of samples. With a shape other than Full, a codeword
// whose ends do not both lie in the picture gives no vote (an erasure
// where no line reads it whole).
// The scan lines one grid read sampled, kept for a read of the same
// outline with the same spacing and picture but other settings (the edges
// put on the module grid as well), which then samples nothing: lines of
// the same map, sampling and v give the same edges. A read of the same
// outline at another spacing takes over the lines that lie at the same v
// bit for bit (every other line of a read 1 pixel apart, after one 2
// pixels apart, where the counts allow) and samples the rest. Holds only
// a complete set of lines, and none of over a million edges (8 MB).
struct SampledLines {
    bool complete = false;
    GreyView picture{nullptr, 0, 0};
    const BinaryImage* binary = nullptr;
    Homography map{};
    ScanLineSampling sampling;
    double vMargin = 0.0;
    int32_t lines = 0;
    std::vector<double> lineV;
    std::vector<std::vector<double>> lineEdges;
};

// lines (when given) is taken instead of sampling where it holds this
// read's lines, and otherwise left holding them for the next read.
bool ReadCodewordGrid(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame,
                      CodewordGrid* grid, double lineSpacing = 1.0, const Budget* budget = nullptr,
                      const GridShape& shape = GridShape(), SampledLines* lines = nullptr);

}  // namespace engine
}  // namespace bz

#endif
