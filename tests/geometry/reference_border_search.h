// Test build only: the border finders' line profiles in their plain form,
// pixel by pixel along each line as the finders are defined, to check the
// library's row-order scans against.
#ifndef BZDECODE_TESTS_GEOMETRY_REFERENCE_BORDER_SEARCH_H
#define BZDECODE_TESTS_GEOMETRY_REFERENCE_BORDER_SEARCH_H

#include <cstdint>
#include <vector>

#include "core/grey_view.h"

namespace bztest {

// One entry per column: the first y, top down, where a downward run starts
// (the top-edge profile), or -1.
std::vector<int32_t> ReferenceFirstRunsDown(bz::GreyView picture);
// One entry per column: the first y, bottom up, where an upward run starts.
std::vector<int32_t> ReferenceFirstRunsUp(bz::GreyView picture);
// One entry per row: the first x, left to right, where a rightward run starts.
std::vector<int32_t> ReferenceFirstRunsRight(bz::GreyView picture);
// One entry per row: the last dark x from the right, column 0 not looked at.
std::vector<int32_t> ReferenceLastDarkPixels(bz::GreyView picture);

// The four line profiles above together, and the same four as the
// library's scans give them, for comparing in one go.
struct LineProfiles {
    std::vector<int32_t> down, up, right, lastDark;
};
bool operator==(const LineProfiles& a, const LineProfiles& b);
LineProfiles ReferenceLineProfiles(bz::GreyView picture);
LineProfiles LibraryLineProfiles(bz::GreyView picture);

// The coordinate most entries name (entries of -1 skipped), the smallest
// among equals, 0 when none; coordinates lie in [0, coordinateCount).
int32_t ReferenceMostFrequent(const std::vector<int32_t>& profile, int32_t coordinateCount);

struct ReferenceBorders {
    int32_t left, top, right, bottom;
};
// The four borders from the four profiles above; all 0 for an empty picture.
ReferenceBorders ReferenceFindBorders(bz::GreyView picture);

}  // namespace bztest

#endif
