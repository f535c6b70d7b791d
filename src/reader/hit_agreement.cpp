#include "reader/hit_agreement.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/portable_math.h"

namespace bz {
namespace engine {
namespace {

// The widest ratio of two module widths still taken as one edge's: about
// the scan's own tolerance on a pattern's elements.
constexpr double kModuleRatio = 1.25;

}  // namespace

bool MatchesAgree(const LocateStats& seen, GuardRole role, double reach) {
    const std::size_t n =
        std::min(seen.hitPoints.size(), std::min(seen.hitRoles.size(), seen.hitModules.size()));
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
        if (seen.hitRoles[i] == role) order.push_back(i);
    // Along x: the matches within reach of one follow it.
    std::sort(order.begin(), order.end(),
              [&seen](std::size_t a, std::size_t b) { return seen.hitPoints[a].x < seen.hitPoints[b].x; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Point& p = seen.hitPoints[order[i]];
        const double m = seen.hitModules[order[i]];
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            const Point& q = seen.hitPoints[order[j]];
            if (q.x - p.x > reach) break;
            const double w = seen.hitModules[order[j]];
            if (!(m > 0 && w > 0) || std::max(m, w) > kModuleRatio * std::min(m, w)) continue;
            if (PortableHypot(q.x - p.x, q.y - p.y) <= reach) return true;
        }
    }
    return false;
}

}  // namespace engine
}  // namespace bz
