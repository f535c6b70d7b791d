// One symbol read into a result: from a frame the locator fitted (the grid
// sampler, then the one way from codewords to bytes with the engine's
// erasure corrector), or by the five functions' own stages on a copy of the
// picture. Each reports bytes only where the correction vouches for them.
#ifndef BZDECODE_READER_SYMBOL_READ_H
#define BZDECODE_READER_SYMBOL_READ_H

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/geometry_types.h"
#include "reader/grid_read.h"

namespace bz {
namespace engine {

// The decoder's stages on a copy of the picture (inverted for
// lightOnDark). They are exact where they read; their correction keeps two
// syndromes back, as the decoder does. True with *result filled (path
// Decoder, corners in picture's coordinates) when a symbol was read.
bool ReadWithDecoder(GreyView picture, bool lightOnDark, bzreader::ReadResult* result);

// Reads the symbol in frame from binary (picture's binary view; picture
// itself may have no pixels, see ReadCodewordGrid): scan lines three
// quarters of a module apart first, then every pixel row, then every
// pixel row with the codewords' edges also put on the module grid (1-bit
// pictures of fine modules), each first on the mended outline where the
// frame has one. True with *result filled
// (path Engine, the frame's corners). False with *backward set (and
// nothing read) where the row indicators count the rows from the outline's
// bottom: a symbol seen from behind, whose frame needs top and bottom
// swapped (see Mirrored). The grid reads stop at the budget. shape says
// what the frame holds of the rows (a compact symbol's, or one side of a
// PDF417 symbol's); the result's format follows it.
bool ReadFrame(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame,
               const Budget& budget, bzreader::ReadResult* result, bool* backward,
               const GridShape& shape = GridShape());

// ReadFrame's last resort, for a frame it did not read and where nothing
// else was read: the reads with each row's lines averaged and every
// codeword matched against its cluster (GridShape::averageRows), on every
// pixel row and at the sparse spacing, the mended outline first. Rows a
// few pixels high of a noisy or 1-bit picture, whose every line reads some
// codeword wrong, read there. Otherwise as ReadFrame.
bool ReadFrameAveraged(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame, const Budget& budget,
                       bzreader::ReadResult* result, bool* backward, const GridShape& shape = GridShape());

// The frame of a symbol seen from behind, from the frame the locator
// fitted to it: top and bottom swapped.
SymbolFrame Mirrored(const SymbolFrame& frame);

}  // namespace engine
}  // namespace bz

#endif
