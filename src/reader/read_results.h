// What a read knows of the symbols it has read so far: the same symbol
// read twice, a frame or a guard-pattern match on a symbol already read.
#ifndef BZDECODE_READER_READ_RESULTS_H
#define BZDECODE_READER_READ_RESULTS_H

#include <vector>

#include "bzreader.h"
#include "reader/geometry_types.h"
#include "reader/locate.h"

namespace bz {
namespace engine {

// The mean of a result's four corners.
bzreader::Point Centre(const bzreader::ReadResult& r);

// The same symbol read twice (by both paths, or from two frames): the same
// bytes with centres closer than half the symbol's diagonal.
bool SameSymbol(const bzreader::ReadResult& a, const bzreader::ReadResult& b);

// Appends read to results unless it is a symbol read already.
void AddUnlessKnown(std::vector<bzreader::ReadResult>* results, bzreader::ReadResult read);

// Whether p lies inside the outline of a symbol already read: a frame
// centred there is that symbol again (symbols do not overlap).
bool InsideRead(const std::vector<bzreader::ReadResult>& results, Point p);

// Whether p lies inside the outline of a symbol already read or within
// two of its modules of it: the guard pattern matches of a symbol lie on
// its outline's left and right sides, give or take a module.
bool NearRead(const std::vector<bzreader::ReadResult>& results, Point p);

// Whether some guard pattern match of a scan lies away from every symbol
// read: a symbol the scan saw but did not read, or chance matches.
bool StrayHits(const std::vector<bzreader::ReadResult>& results, const LocateStats& stats);

// The mean of a frame's four corners.
Point CentreOf(const SymbolFrame& frame);

}  // namespace engine
}  // namespace bz

#endif
