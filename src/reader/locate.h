// Finds symbol outlines at any orientation from the start and stop
// patterns (PDF417's unless the options hand it another set): their
// bar-space ratios are the same along every line that crosses them.
#ifndef BZDECODE_READER_LOCATE_H
#define BZDECODE_READER_LOCATE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/geometry_types.h"
#include "reader/guard_patterns.h"

namespace bz {
namespace engine {

struct LocateOptions {
    int32_t scanDirections = 36;  // directions over 180 degrees the scan lines run in
    int32_t lineSpacing = 2;      // pixels between parallel scan lines
    // When set, every step stops once it is spent (a picture of hundreds
    // of millions of pixels takes seconds per direction, one that repeats
    // a guard pattern thousands of times has millions of matches), and
    // then no frame is given.
    const Budget* budget = nullptr;
    // The patterns the scan lines match and the outlines are made of; the
    // set must outlive the call. A null or malformed set (see
    // IsValidGuardPatternSet) finds nothing.
    const GuardPatternSet* guards = &kPdf417Guards;
    // Whether LocateBothPolarities notes the lines' fine crossings
    // (LocateStats::fineCrossings); off, the scan pays nothing for them.
    bool noteFineCrossings = false;
};

// What the work of one locate is bounded by, whatever the picture holds:
// the matches kept (the scan ends at the last; about 80 bytes each, with
// what the grouping and the stats keep of them; a picture with a symbol
// has a few thousand, a picture of repeated guard patterns millions), the fitted edge pieces
// joined and the edges of each kind paired (those with the most matches;
// a picture with a few dozen symbols has a few hundred), and the stop
// edges each start edge is paired with (the nearest).
constexpr std::size_t kMaxHits = std::size_t{1} << 18;
constexpr std::size_t kMaxEdgePieces = 4096;
constexpr std::size_t kMaxEdgesPerKind = 2048;
constexpr std::size_t kPairsPerStart = 32;

// A guard pattern's fitted edge that no outline took (its partner cut off,
// covered, or of a pattern the set does not hold, as compact PDF417's stop
// bar): where the symbol's top and bottom cross its outer edge, "top" on
// the left of the reading direction (start to stop, unit), and the module
// width across the bars.
struct LoneEdge {
    GuardRole kind;
    Point top;
    Point bottom;
    double nx, ny;
    double module;
    int32_t hits;
};

// The lone edges a locate reports, those with the most hits.
constexpr std::size_t kMaxLoneEdges = 8;

// What a scan saw besides the outlines.
struct LocateStats {
    int32_t hits = 0;   // guard pattern matches on the scan lines
    int32_t edges = 0;  // start and stop edges fitted through them
    int32_t pairs = 0;  // start and stop edges paired as candidates
    bool stopped = false;  // the budget was spent before the locate was done
    bool capped = false;   // the scan ended at kMaxHits matches
    // Where each match's outer bar begins (on the pattern's outer edge),
    // in the binary view's pixels, and which of the set's patterns it is
    // (hitRoles[i] for hitPoints[i]).
    std::vector<Point> hitPoints;
    std::vector<GuardRole> hitRoles;
    // And its module width along the line, which tells matches of one
    // edge from chance ones (MatchesAgree).
    std::vector<double> hitModules;
    // The edges left unpaired, most hits first (at most kMaxLoneEdges).
    std::vector<LoneEdge> loneEdges;
    // Where the lines crossed what may be a start pattern of modules too
    // fine to match (FineStartBeside): the middle of its wide bar, in the
    // binary view's pixels; the first kMaxFineCrossings. PDF417's set, and
    // LocateBothPolarities's first polarity only, where the options ask.
    std::vector<Point> fineCrossings;
};

// The most fine crossings a locate keeps: a symbol's pattern shows a few,
// and FineStartsAgree compares every pair.
constexpr std::size_t kMaxFineCrossings = 64;

// Every plausible outline, best supported first. An outline needs both
// the start pattern's and the stop pattern's edge (the two guard patterns
// of a symbol); the corners follow the lines fitted through the hits.
std::vector<SymbolFrame> LocateSymbols(const BinaryImage& binary, const LocateOptions& options,
                                       LocateStats* stats = nullptr);

// Both polarities in one scan: frames[0] and stats[0] are what
// LocateSymbols gives for binary, frames[1] and stats[1] what it would give
// for the view with bars and spaces swapped. The runs along a line are the
// same for both, so reading them once and matching either colour as the
// wide bar costs little more than one polarity.
void LocateBothPolarities(const BinaryImage& binary, const LocateOptions& options,
                          std::vector<SymbolFrame> frames[2], LocateStats stats[2]);

}  // namespace engine
}  // namespace bz

#endif
