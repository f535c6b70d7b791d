#include "reader/micro_rap.h"

#include <algorithm>
#include <cmath>

namespace bz {
namespace engine {

int32_t RapFromWidths(const double widths[kRapElements], RapSet set) {
    double total = 0.0;
    for (int i = 0; i < kRapElements; ++i) total += widths[i];
    if (!(total > 0.0)) return 0;
    // No element of either set is wider than 5 modules (the centre set's
    // 115111) or 4 (the side set).
    const int32_t widest = set == RapSet::Side ? 4 : 5;
    double modules[kRapElements];
    int32_t rounded[kRapElements];
    int32_t sum = 0;
    for (int i = 0; i < kRapElements; ++i) {
        modules[i] = widths[i] * kRapModules / total;
        if (modules[i] < 0.5 || modules[i] > widest + 0.75) return 0;
        // modules[i] is 0.5 or more here: adding a half and cutting rounds
        // it as lround does, without the library call.
        rounded[i] = std::min(widest, std::max(1, static_cast<int32_t>(modules[i] + 0.5)));
        sum += rounded[i];
    }
    // Keep the total at 10: the element rounded the furthest gives or takes
    // the module.
    while (sum != kRapModules) {
        int best = -1;
        double bestError = -1e9;
        for (int i = 0; i < kRapElements; ++i) {
            const double error = sum > kRapModules ? rounded[i] - modules[i] : modules[i] - rounded[i];
            const bool movable = sum > kRapModules ? rounded[i] > 1 : rounded[i] < widest;
            if (movable && error > bestError) {
                bestError = error;
                best = i;
            }
        }
        if (best < 0) return 0;
        rounded[best] += sum > kRapModules ? -1 : 1;
        sum += sum > kRapModules ? -1 : 1;
    }
    int32_t number = 0;
    for (int i = 0; i < kRapElements; ++i) number = number * 10 + rounded[i];
    const int32_t* table = set == RapSet::Side ? kSideRaps : kCentreRaps;
    for (int32_t k = 0; k < kRapCount; ++k)
        if (table[k] == number) return k + 1;
    return 0;
}

int32_t RowOfRap(const MicroVersion& v, int32_t place, int32_t rap) {
    const int32_t first = place == 0 ? v.leftRap : place == 1 ? v.centreRap : v.rightRap;
    if (first < 1 || rap < 1 || rap > kRapCount) return -1;
    const int32_t row = (rap - first + kRapCount) % kRapCount;
    return row < v.rows ? row : -1;
}

}  // namespace engine
}  // namespace bz
