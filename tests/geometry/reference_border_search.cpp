/*
 * Builds border profiles by testing pixels one at a time along a column or row, then settles a
 * border on the coordinate that most of those lines agree on. The four profile functions share
 * FirstHits and differ in direction and in the test they pass. ReferenceLineProfiles and
 * LibraryLineProfiles fill the same struct, so operator== can compare a plain search with the
 * library's scans. The run tests come from the library on both sides, so a mismatch points at how
 * lines are scanned.
 */
#include "geometry/reference_border_search.h"

#include <algorithm>
#include <cstddef>

#include "geometry/dark_run.h"
#include "geometry/dark_run_scans.h"

namespace bztest {

namespace {

// One entry per line: the first position along it, from `first` by `step`
// (+1 or -1) up to `last` included, where hit(line, position) holds; -1
// when none does.
template <typename Hit>
std::vector<int32_t> FirstHits(int32_t lines, int32_t first, int32_t step, int32_t last, Hit hit) {
    // A negative line count becomes an empty profile; without the clamp the cast to size_t would
    // ask for a huge vector.
    std::vector<int32_t> profile(static_cast<size_t>(std::max(lines, 0)), -1);
    for (int32_t line = 0; line < lines; ++line) {
        // The sign of step picks the comparison, so a range that is empty in its direction runs no
        // test and leaves -1.
        for (int32_t at = first; step > 0 ? at <= last : at >= last; at += step) {
            if (hit(line, at)) {
                profile[static_cast<size_t>(line)] = at;
                break;
            }
        }
    }
    return profile;
}

}  // namespace

std::vector<int32_t> ReferenceFirstRunsDown(bz::GreyView picture) {
    return FirstHits(picture.width, 0, 1, picture.height - 1,
                     [&](int32_t x, int32_t y) { return bz::IsDarkRunDown(picture, x, y); });
}

std::vector<int32_t> ReferenceFirstRunsUp(bz::GreyView picture) {
    return FirstHits(picture.width, picture.height - 1, -1, 0,
                     [&](int32_t x, int32_t y) { return bz::IsDarkRunUp(picture, x, y); });
}

std::vector<int32_t> ReferenceFirstRunsRight(bz::GreyView picture) {
    return FirstHits(picture.height, 0, 1, picture.width - 1,
                     [&](int32_t y, int32_t x) { return bz::IsDarkRunRight(picture, x, y); });
}

std::vector<int32_t> ReferenceLastDarkPixels(bz::GreyView picture) {
    // Stopping at 1 keeps column 0 out; with a width of 1 the walk would start at 0, already past
    // the end, and the row stays -1.
    return FirstHits(picture.height, picture.width - 1, -1, 1, [&](int32_t y, int32_t x) {
        return picture.at(x, y) < bz::kDarkLimit;
    });
}

bool operator==(const LineProfiles& a, const LineProfiles& b) {
    return a.down == b.down && a.up == b.up && a.right == b.right && a.lastDark == b.lastDark;
}

LineProfiles ReferenceLineProfiles(bz::GreyView picture) {
    return {ReferenceFirstRunsDown(picture), ReferenceFirstRunsUp(picture),
            ReferenceFirstRunsRight(picture), ReferenceLastDarkPixels(picture)};
}

LineProfiles LibraryLineProfiles(bz::GreyView picture) {
    LineProfiles s;
    // The filler is neither -1 nor a likely coordinate, so a slot the scan fails to write shows up
    // as a difference.
    s.down.assign(static_cast<size_t>(std::max(picture.width, 0)), 12345);
    s.up.assign(s.down.size(), 12345);
    bz::FirstRunsDownPerColumn(picture, s.down.data());
    bz::FirstRunsUpPerColumn(picture, s.up.data());
    for (int32_t y = 0; y < picture.height; ++y) {
        s.right.push_back(bz::FirstRunRightInRow(picture, y));
        const int32_t x = bz::LastDarkPixel(picture.row(y), 1, picture.width);
        // The plain profile has no entry of 0, so results below 1 are folded into -1 before
        // comparing.
        s.lastDark.push_back(x >= 1 ? x : -1);
    }
    return s;
}

int32_t ReferenceMostFrequent(const std::vector<int32_t>& profile, int32_t coordinateCount) {
    std::vector<int32_t> histogram(static_cast<size_t>(coordinateCount), 0);
    for (int32_t entry : profile) {
        if (entry >= 0) ++histogram[static_cast<size_t>(entry)];
    }
    int32_t best = histogram.empty() ? 0 : histogram[0];
    int32_t result = 0;
    for (int32_t c = 1; c < coordinateCount; ++c) {
        // Strictly greater keeps the smaller coordinate on a tie: entries {4, 2, 4, 2, -1} count
        // two each for 2 and 4, and 2 is returned.
        if (histogram[static_cast<size_t>(c)] > best) {
            best = histogram[static_cast<size_t>(c)];
            result = c;
        }
    }
    return result;
}

ReferenceBorders ReferenceFindBorders(bz::GreyView picture) {
    if (picture.width <= 0 || picture.height <= 0) return {0, 0, 0, 0};
    return {ReferenceMostFrequent(ReferenceFirstRunsRight(picture), picture.width),
            ReferenceMostFrequent(ReferenceFirstRunsDown(picture), picture.height),
            ReferenceMostFrequent(ReferenceLastDarkPixels(picture), picture.width),
            ReferenceMostFrequent(ReferenceFirstRunsUp(picture), picture.height)};
}

}  // namespace bztest
