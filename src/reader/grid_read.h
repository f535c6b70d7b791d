// Samples a located symbol's codeword grid in its rectified frame.
#ifndef BZDECODE_READER_GRID_READ_H
#define BZDECODE_READER_GRID_READ_H

#include <cstdint>
#include <vector>

#include "core/codeword.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/geometry_types.h"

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
};

// Reads rows, data columns and the error-correction level from the left
// and right row indicators, then every data codeword, each checked against
// its row's cluster. False when the indicators give no consistent grid.
// Scan lines run lineSpacing pixels apart across the outline; wider
// spacing is quicker and gives each codeword fewer votes. False as well
// once budget (when given) is spent, or past 4 million edges over all its
// lines: an outline across a whole large picture has thousands of lines of
// tens of thousands of samples. onModuleGrid: codewords whose rounded
// widths are none are also read with their edges put on the frame's
// module grid (see ReadCodewordNear), for 1-bit pictures of fine modules.
bool ReadCodewordGrid(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame,
                      CodewordGrid* grid, double lineSpacing = 1.0, const Budget* budget = nullptr,
                      bool onModuleGrid = false);

}  // namespace engine
}  // namespace bz

#endif
