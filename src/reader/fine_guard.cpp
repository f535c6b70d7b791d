#include "reader/fine_guard.h"
#include "core/portable_math.h"

#include <cmath>
#include <cstddef>

namespace bz {
namespace engine {
namespace {

// How near two crossings of one pattern lie: the coarse scans' lines are
// 4 pixels apart, and a line crossing the bar slantwise meets its middle
// a little further along.
constexpr double kNear = 6.0;

}  // namespace

bool FineStartsAgree(const std::vector<Point>& crossings) {
    for (std::size_t i = 0; i < crossings.size(); ++i)
        for (std::size_t j = i + 1; j < crossings.size(); ++j)
            if (PortableHypot(crossings[i].x - crossings[j].x, crossings[i].y - crossings[j].y) <= kNear) return true;
    return false;
}

}  // namespace engine
}  // namespace bz
