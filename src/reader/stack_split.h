// Symbols stacked one above another with no gap between them and their
// guard patterns in line: when they are as wide as each other, the
// locator fits one outline around all of them. The left row indicators
// tell them apart: down the outline the rows they name climb through one
// symbol and start again from row 0 at the next.
#ifndef BZDECODE_READER_STACK_SPLIT_H
#define BZDECODE_READER_STACK_SPLIT_H

#include <vector>

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/geometry_types.h"
#include "reader/locate.h"

namespace bz {
namespace engine {

// The frame cut into one frame per symbol where its left row indicators,
// read on scan lines a pixel apart down the outline (from binary alone,
// near the start pattern only), name row 0 again after row 2 or more, two
// lines agreeing on each; empty where they never do (one symbol, or
// nothing readable).
// Each cut lies midway between the last line of one symbol and the first
// of the next. At most kMaxStackedSymbols frames.
constexpr std::size_t kMaxStackedSymbols = 64;
std::vector<SymbolFrame> SplitStackedFrame(const BinaryImage& binary, const SymbolFrame& frame,
                                           const Budget& budget);

// The symbols of a frame that SplitStackedFrame cuts, each read as
// ReadFrame reads one (picture and binary as for ReadFrame); empty where
// the frame is not cut or no part of it reads.
//
// Worth trying where a frame did not read, or read as a symbol whose rows
// are more than kStackedRowModules modules high (RowsLookStacked): the
// symbols of a stack that share their layout read as one symbol with
// rows as high as the whole stack's share.
//
// A part that does not read in its own outline (its far side is another
// symbol's: symbols of unlike widths, whose outline's far side runs
// askew or too near) is read from its left side and the row indicator
// there, which place its far side (ReadFromLoneEdge; lightOnDark is
// binary's polarity, formats the bzreader::FormatFlag values asked for).
// An outline that is not cut is cut along its left side as a lone start
// edge is (ReadStackedAlongEdge): its far side may be a narrow symbol's in
// the middle of the stack, which sets the outline's top and bottom askew.
constexpr double kStackedRowModules = 5.0;
bool RowsLookStacked(const SymbolFrame& frame, const bzreader::ReadResult& read);
std::vector<bzreader::ReadResult> ReadStackedSymbols(GreyView picture, const BinaryImage& binary,
                                                     bool lightOnDark, uint32_t formats,
                                                     const SymbolFrame& frame, const Budget& budget);

// The symbols along one lone start edge that runs through a stack of them
// (their start patterns in line, no outline fitted round them all): the
// edge is cut where its left row indicators start again from row 0 (as
// SplitStackedFrame cuts an outline), and each part whose middle lies in
// no symbol of `known` is read from that part of the edge as
// ReadFromLoneEdge reads one. Empty where the edge is not a stack's.
std::vector<bzreader::ReadResult> ReadStackedAlongEdge(GreyView picture, const BinaryImage& binary,
                                                       bool lightOnDark, uint32_t formats, const LoneEdge& edge,
                                                       const std::vector<bzreader::ReadResult>& known,
                                                       const Budget& budget);

}  // namespace engine
}  // namespace bz

#endif
