#include "reader/fine_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bz {
namespace engine {
namespace {

// The change positions of runs of the given lengths, from sample 0.
std::vector<int32_t> ChangesOf(const std::vector<int32_t>& runs) {
    std::vector<int32_t> change{0};
    for (int32_t run : runs) change.push_back(change.back() + run);
    return change;
}

TEST(FineStartBeside, TellsAFineStartPatternFromOtherRuns) {
    struct Case {
        const char* name;
        std::vector<int32_t> runs;
        int32_t k;  // the run looked at as the wide bar
        bool start;
    };
    const Case cases[] = {
        // Quiet zone, 8-1-1-1-1-1-1-3 at 1.5 px quantised to whole pixels,
        // then a codeword's bar.
        {"1.5 px start", {6, 12, 2, 1, 2, 1, 2, 1, 5, 3}, 1, true},
        {"read backwards", {3, 5, 1, 2, 1, 2, 1, 2, 12, 6}, 8, true},
        // The picture's edge where the quiet zone would be.
        {"at the line's start", {12, 2, 1, 2, 1, 2, 1, 5, 3}, 0, true},
        // A bar of 2.5 px modules: 20 is the longest looked at, 22 not.
        {"bar too long", {6, 22, 3, 3, 3, 3, 3, 3, 8, 3}, 1, false},
        {"bar too short", {6, 8, 1, 1, 1, 1, 1, 1, 3, 3}, 1, false},
        // One single as wide as a third of the bar.
        {"a wide single", {6, 12, 2, 4, 2, 1, 2, 1, 5, 3}, 1, false},
        // The singles add up to less than 0.45 of the bar.
        {"singles too narrow", {6, 16, 1, 1, 1, 1, 1, 1, 6, 3}, 1, false},
        // No three-module space after them (a run of text's strokes).
        {"no wide space", {6, 12, 2, 1, 2, 1, 2, 1, 1, 3}, 1, false},
        {"no quiet zone", {1, 12, 2, 1, 2, 1, 2, 1, 5, 3}, 1, false},
        // Fewer than the six singles and the space before the line ends.
        {"cut short", {6, 12, 2, 1, 2, 1, 2}, 1, false},
        {"k out of range", {6, 12, 2, 1, 2, 1, 2, 1, 5, 3}, 10, false},
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> change = ChangesOf(c.runs);
        EXPECT_EQ(FineStartBeside(change.data(), static_cast<int32_t>(c.runs.size()), c.k), c.start) << c.name;
    }
    EXPECT_FALSE(FineStartBeside(nullptr, 3, 1));
    EXPECT_FALSE(FineStartBeside(ChangesOf({12}).data(), 1, -1));
}

TEST(FineStartsAgree, NeedsTwoCrossingsWithinSixPixels) {
    struct Case {
        const char* name;
        std::vector<Point> crossings;
        bool agree;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"one alone", {{10, 10}}, false},
        {"neighbouring lines", {{10, 10}, {11, 14}}, true},
        {"six apart", {{10, 10}, {10, 16}}, true},
        {"far apart", {{10, 10}, {10, 17}, {40, 10}}, false},
        {"the last two together", {{100, 5}, {10, 10}, {40, 10}, {43, 12}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(FineStartsAgree(c.crossings), c.agree) << c.name;
}

}  // namespace
}  // namespace engine
}  // namespace bz
