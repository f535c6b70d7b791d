// The guard patterns the locator looks for, as plain data: a symbology
// whose rows begin and end with other patterns (compact PDF417's one-module
// stop bar, say) hands the locator a set of its own instead of a branch in
// the scanner.
#ifndef BZDECODE_READER_GUARD_PATTERNS_H
#define BZDECODE_READER_GUARD_PATTERNS_H

#include <cstdint>

#include "core/symbol_facts.h"

namespace bz {
namespace engine {

// Which side of a symbol a guard pattern marks: the start pattern its
// left edge (the side reading begins on), the stop pattern its right.
enum GuardRole : uint8_t { kStartGuard = 0, kStopGuard = 1 };

// The most elements, and the widest element, a pattern may have: the
// scanner holds one pattern's run widths in a fixed array, and the ratio
// arithmetic stays far from overflow.
constexpr int32_t kMaxGuardElements = 9;
constexpr int32_t kMaxGuardElementModules = 32;
constexpr int32_t kMaxQuietModules = 255;

// One guard pattern as a scan line meets it read from the symbol's start
// side: bar, space, bar, ... The line scanner keys on the first element (a
// bar; PDF417's wide bar), and the symbol's top and bottom are found along
// it, so it must run the symbol's whole height. The read the other way
// round is the same widths reversed; it is derived, not declared.
struct GuardPattern {
    int32_t elements = 0;                    // 1 ... kMaxGuardElements
    int32_t modules = 0;                     // the sum of widths
    int32_t widths[kMaxGuardElements] = {};  // modules per element, 1 ... kMaxGuardElementModules
    // Space the line must show beyond the pattern's outer edge (before a
    // start pattern, after a stop pattern), in modules; 0 asks nothing. A
    // pattern of one narrow bar needs it: without a quiet zone wider than
    // any space inside a symbol, every narrow bar would match.
    int32_t quietModules = 0;
};

// A symbology's patterns: an outline is a start edge facing a stop edge.
// The start pattern's outer edge is where its first element begins, the
// stop pattern's where its last ends.
struct GuardPatternSet {
    GuardPattern start;
    GuardPattern stop;
    // The least distance, in modules, from a start edge to the stop edge
    // it may pair with: below the narrowest symbol's width, so that the
    // spread of module widths over a symbol seen in perspective keeps it.
    int32_t minSeparationModules = 0;
};

// The pattern of `widths` (read from the start side, a bar first), with
// the quiet zone asked for beyond its outer edge.
template <int32_t N>
constexpr GuardPattern MakeGuardPattern(const int32_t (&widths)[N], int32_t quietModules = 0) {
    static_assert(N >= 1 && N <= kMaxGuardElements, "a guard pattern has 1 ... kMaxGuardElements elements");
    GuardPattern pattern{};
    pattern.elements = N;
    for (int32_t i = 0; i < N; ++i) {
        pattern.widths[i] = widths[i];
        pattern.modules += widths[i];
    }
    pattern.quietModules = quietModules;
    return pattern;
}

// Whether the scanner can take the pattern: 1 ... kMaxGuardElements
// elements of 1 ... kMaxGuardElementModules modules each, `modules` their
// sum, a quiet zone of 0 ... kMaxQuietModules. A quiet zone lies beyond an
// outer bar, so a stop pattern that asks for one has an odd count (it ends
// with a bar, as it begins).
constexpr bool IsValidGuardPattern(const GuardPattern& pattern, GuardRole role) {
    if (pattern.elements < 1 || pattern.elements > kMaxGuardElements) return false;
    int32_t sum = 0;
    for (int32_t i = 0; i < pattern.elements; ++i) {
        if (pattern.widths[i] < 1 || pattern.widths[i] > kMaxGuardElementModules) return false;
        sum += pattern.widths[i];
    }
    if (sum != pattern.modules) return false;
    if (pattern.quietModules < 0 || pattern.quietModules > kMaxQuietModules) return false;
    return role == kStartGuard || pattern.quietModules == 0 || pattern.elements % 2 == 1;
}

// Both patterns valid and a separation of 0 ... kMaxSeparationModules.
constexpr int32_t kMaxSeparationModules = 100000;
constexpr bool IsValidGuardPatternSet(const GuardPatternSet& set) {
    return IsValidGuardPattern(set.start, kStartGuard) && IsValidGuardPattern(set.stop, kStopGuard) &&
           set.minSeparationModules >= 0 && set.minSeparationModules <= kMaxSeparationModules;
}

// Distance from the pattern's outer edge to the middle of its first bar,
// in modules: where the walk along that bar to the symbol's ends runs.
constexpr double EndBarInsetModules(const GuardPattern& pattern, GuardRole role) {
    return role == kStartGuard ? 0.5 * pattern.widths[0] : pattern.modules - 0.5 * pattern.widths[0];
}

// PDF417: the start pattern 81111113 and the stop pattern 711311121 (its
// wide bar first, its termination bar last), no quiet zone asked (a
// pattern this long does not occur by chance inside a symbol); the
// narrowest symbol (one data column) is 86 modules wide.
inline constexpr GuardPatternSet kPdf417Guards{MakeGuardPattern(kStartWidths), MakeGuardPattern(kStopWidths),
                                               40};
static_assert(IsValidGuardPatternSet(kPdf417Guards), "PDF417's patterns fit the scanner");
static_assert(kPdf417Guards.start.elements == kStartElements &&
                  kPdf417Guards.start.modules == kStartModules &&
                  kPdf417Guards.stop.elements == kStopElements && kPdf417Guards.stop.modules == kStopModules,
              "PDF417's guard patterns agree with the symbol facts");
static_assert(kPdf417Guards.minSeparationModules < SymbolWidthModules(1),
              "a one-column symbol pairs its edges");

}  // namespace engine
}  // namespace bz

#endif
