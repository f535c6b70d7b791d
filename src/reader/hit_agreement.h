// Whether a scan's guard pattern matches show the trace of an edge even
// where no edge was fitted through them: the lines that cross one edge
// match its pattern close together, at one module width; chance matches
// on clutter lie anywhere, each at its own width.
#ifndef BZDECODE_READER_HIT_AGREEMENT_H
#define BZDECODE_READER_HIT_AGREEMENT_H

#include "reader/guard_patterns.h"
#include "reader/locate.h"

namespace bz {
namespace engine {

// Whether two of the scan's matches of `role` agree: their points at most
// `reach` pixels apart and their module widths within a quarter of each
// other. Reads the stats' hit vectors only as far as all three hold
// entries; O(n log n) in the matches, each compared only with those
// within reach of it along x.
bool MatchesAgree(const LocateStats& seen, GuardRole role, double reach);

}  // namespace engine
}  // namespace bz

#endif  // BZDECODE_READER_HIT_AGREEMENT_H
