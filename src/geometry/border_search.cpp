// The four border finders: one candidate coordinate per scan line, then the
// coordinate most lines agree on.
#include "geometry/border_search.h"

#include <cstddef>
#include <cstring>

#include "core/memory.h"
#include "geometry/dark_run_scans.h"
#include "geometry/skew_estimate.h"

namespace bz {

namespace {

// The most frequent coordinate among the entries that are 0 or more, the
// smallest among equals; 0 when no entry is.
int32_t MostFrequentCoordinate(const int32_t* profile, int32_t lineCount, int32_t* histogram,
                               int32_t coordinateCount) {
    std::memset(histogram, 0, static_cast<std::size_t>(coordinateCount) * sizeof(int32_t));
    for (int32_t i = 0; i < lineCount; ++i) {
        if (profile[i] >= 0) ++histogram[profile[i]];
    }
    int32_t best = histogram[0];
    int32_t result = 0;
    for (int32_t c = 1; c < coordinateCount; ++c) {
        if (histogram[c] > best) {
            best = histogram[c];
            result = c;
        }
    }
    return result;
}

// Lets fillProfile write one entry per line (-1 for no hit) and reduces the
// profile. The finders cannot report failure, so a picture without pixels
// or scratch that cannot be had gives 0, as an empty search does.
template <typename FillProfile>
int32_t VoteBorder(int32_t width, int32_t height, int32_t lineCount, int32_t coordinateCount,
                   FillProfile fillProfile) {
    if (width <= 0 || height <= 0) return 0;
    ScratchArray<int32_t> profile(static_cast<std::size_t>(lineCount));
    if (!profile) return 0;
    ScratchArray<int32_t> histogram(static_cast<std::size_t>(coordinateCount));
    if (!histogram) return 0;
    fillProfile(profile.get());
    return MostFrequentCoordinate(profile.get(), lineCount, histogram.get(), coordinateCount);
}

// The right border's entry for row y: the first dark pixel from the right,
// no run needed; column 0 is never looked at (and 0 is LastDarkPixel's
// answer for none from column 1).
int32_t RightHit(GreyView picture, int32_t y) {
    const int32_t x = LastDarkPixel(picture.row(y), 1, picture.width);
    return x >= 1 ? x : -1;
}

}  // namespace

int32_t FindLeftBorder(GreyView picture) {
    return VoteBorder(picture.width, picture.height, picture.height, picture.width,
                      [&](int32_t* profile) {
                          for (int32_t y = 0; y < picture.height; ++y)
                              profile[y] = FirstRunRightInRow(picture, y);
                      });
}

int32_t FindTopBorder(GreyView picture) {
    return VoteBorder(picture.width, picture.height, picture.width, picture.height,
                      [&](int32_t* profile) { TopEdgeProfile(picture, profile); });
}

int32_t FindTopBorderOfWhitenedEdges(GreyView picture, const int32_t* unturnedProfile) {
    return VoteBorder(picture.width, picture.height, picture.width, picture.height,
                      [&](int32_t* profile) {
                          FirstRunsDownOfWhitenedEdges(picture, unturnedProfile, profile);
                      });
}

int32_t FindRightBorder(GreyView picture) {
    return VoteBorder(picture.width, picture.height, picture.height, picture.width,
                      [&](int32_t* profile) {
                          for (int32_t y = 0; y < picture.height; ++y)
                              profile[y] = RightHit(picture, y);
                      });
}

void FindLeftAndRightBorders(GreyView picture, int32_t* left, int32_t* right) {
    if (picture.width <= 0 || picture.height <= 0) {
        *left = *right = 0;
        return;
    }
    const std::size_t rows = static_cast<std::size_t>(picture.height);
    // Without scratch, as the finders one after the other, each giving 0
    // without its own.
    ScratchArray<int32_t> profiles(2 * rows);
    if (!profiles) {
        *left = FindLeftBorder(picture);
        *right = FindRightBorder(picture);
        return;
    }
    ScratchArray<int32_t> histogram(static_cast<std::size_t>(picture.width));
    if (!histogram) {
        *left = 0;
        *right = FindRightBorder(picture);
        return;
    }
    // Both finders' entry for a row while the row is in the cache.
    int32_t* const leftProfile = profiles.get();
    int32_t* const rightProfile = profiles.get() + rows;
    for (int32_t y = 0; y < picture.height; ++y) {
        leftProfile[y] = FirstRunRightInRow(picture, y);
        rightProfile[y] = RightHit(picture, y);
    }
    *left = MostFrequentCoordinate(leftProfile, picture.height, histogram.get(), picture.width);
    *right = MostFrequentCoordinate(rightProfile, picture.height, histogram.get(), picture.width);
}

int32_t FindBottomBorder(GreyView picture) {
    return VoteBorder(picture.width, picture.height, picture.width, picture.height,
                      [&](int32_t* profile) { FirstRunsUpPerColumn(picture, profile); });
}

}  // namespace bz
