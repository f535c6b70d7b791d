#include "geometry/reference_border_search.h"

#include <algorithm>
#include <cstddef>

#include "geometry/dark_run.h"

namespace bztest {

std::vector<int32_t> ReferenceFirstRunsDown(bz::GreyView picture) {
    std::vector<int32_t> profile(static_cast<size_t>(std::max(picture.width, 0)), -1);
    for (int32_t x = 0; x < picture.width; ++x) {
        for (int32_t y = 0; y < picture.height; ++y) {
            if (bz::IsDarkRunDown(picture, x, y)) {
                profile[static_cast<size_t>(x)] = y;
                break;
            }
        }
    }
    return profile;
}

std::vector<int32_t> ReferenceFirstRunsUp(bz::GreyView picture) {
    std::vector<int32_t> profile(static_cast<size_t>(std::max(picture.width, 0)), -1);
    for (int32_t x = 0; x < picture.width; ++x) {
        for (int32_t y = picture.height - 1; y >= 0; --y) {
            if (bz::IsDarkRunUp(picture, x, y)) {
                profile[static_cast<size_t>(x)] = y;
                break;
            }
        }
    }
    return profile;
}

std::vector<int32_t> ReferenceFirstRunsRight(bz::GreyView picture) {
    std::vector<int32_t> profile(static_cast<size_t>(std::max(picture.height, 0)), -1);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            if (bz::IsDarkRunRight(picture, x, y)) {
                profile[static_cast<size_t>(y)] = x;
                break;
            }
        }
    }
    return profile;
}

std::vector<int32_t> ReferenceLastDarkPixels(bz::GreyView picture) {
    std::vector<int32_t> profile(static_cast<size_t>(std::max(picture.height, 0)), -1);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = picture.width - 1; x >= 1; --x) {
            if (picture.at(x, y) < bz::kDarkLimit) {
                profile[static_cast<size_t>(y)] = x;
                break;
            }
        }
    }
    return profile;
}

int32_t ReferenceMostFrequent(const std::vector<int32_t>& profile, int32_t coordinateCount) {
    std::vector<int32_t> histogram(static_cast<size_t>(coordinateCount), 0);
    for (int32_t entry : profile) {
        if (entry >= 0) ++histogram[static_cast<size_t>(entry)];
    }
    int32_t best = histogram.empty() ? 0 : histogram[0];
    int32_t result = 0;
    for (int32_t c = 1; c < coordinateCount; ++c) {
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
