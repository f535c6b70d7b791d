#include "reader/micro_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bz {
namespace engine {

bool ClipLine(Point origin, Point dir, int32_t width, int32_t height, const LineWindow* window, double* t0,
              double* t1) {
    double lo = -1e18, hi = 1e18;
    // The t where along the line p . normal runs from low to high.
    auto slab = [&](double start, double step, double low, double high) {
        if (std::fabs(step) < 1e-12) {
            if (start < low || start > high) hi = lo - 1.0;
            return;
        }
        double a = (low - start) / step, b = (high - start) / step;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    slab(origin.x, dir.x, 0.0, width);
    slab(origin.y, dir.y, 0.0, height);
    if (window != nullptr) {
        for (int k = 0; k < 2; ++k) {
            const Point& a = window->axis[k];
            const double start = (origin.x - window->origin.x) * a.x + (origin.y - window->origin.y) * a.y;
            slab(start, dir.x * a.x + dir.y * a.y, window->lo[k], window->hi[k]);
        }
    }
    if (!(hi > lo)) return false;
    *t0 = lo;
    *t1 = hi;
    return true;
}

void WalkLine(const BinaryImage& view, uint8_t barValue, Point origin, Point dir, double t0, double t1,
              std::vector<uint8_t>* samples, LineRuns* runs) {
    runs->runCount = 0;
    runs->count = 0;
    runs->skipped = 0;
    runs->firstBar = 0;
    if (!IsWholeView(view)) return;
    const int32_t w = view.width, h = view.height;
    const double span = t1 - t0;
    if (!(span >= 1.0) || span > 1e7) return;
    int32_t count = static_cast<int32_t>(span);
    // Positions in 16.16 fixed point: a line is a few thousand samples, so
    // the steps' rounding moves a sample by far less than a pixel.
    constexpr double kOne = 65536.0;
    const double sx = origin.x + (t0 + 0.5) * dir.x, sy = origin.y + (t0 + 0.5) * dir.y;
    int64_t fx = static_cast<int64_t>(std::floor(sx * kOne)), fy = static_cast<int64_t>(std::floor(sy * kOne));
    const int64_t fdx = static_cast<int64_t>(std::llround(dir.x * kOne)),
                  fdy = static_cast<int64_t>(std::llround(dir.y * kOne));
    auto inside = [&](int64_t x, int64_t y) { return x >= 0 && y >= 0 && (x >> 16) < w && (y >> 16) < h; };
    // The samples are monotonic in i along each axis: trimming both ends
    // keeps every one between them inside.
    int32_t skipped = 0;
    while (count > 0 && !inside(fx, fy)) {
        fx += fdx;
        fy += fdy;
        --count;
        ++skipped;
    }
    while (count > 0 && !inside(fx + fdx * (count - 1), fy + fdy * (count - 1))) --count;
    if (count <= 0) return;
    if (samples->size() < static_cast<std::size_t>(count)) samples->resize(static_cast<std::size_t>(count));
    // The view's own bytes (0 or 1) are gathered; only the first sample's
    // colour depends on which of them is a bar. A line along a pixel row
    // needs no gathering.
    const uint8_t* bar = view.bar.data();
    const std::size_t stride = static_cast<std::size_t>(w);
    const uint8_t* s = bar + static_cast<std::size_t>(fy >> 16) * stride + static_cast<std::size_t>(fx >> 16);
    if (fdy != 0 || fdx != (int64_t{1} << 16)) {
        uint8_t* gathered = samples->data();
        if (fdx == 0 && fdy == (int64_t{1} << 16)) {
            for (int32_t i = 0; i < count; ++i) gathered[i] = s[static_cast<std::size_t>(i) * stride];
        } else {
            for (int32_t i = 0; i < count; ++i) {
                gathered[i] = bar[static_cast<std::size_t>(fy >> 16) * stride + static_cast<std::size_t>(fx >> 16)];
                fx += fdx;
                fy += fdy;
            }
        }
        s = gathered;
    }
    runs->count = count;
    runs->skipped = skipped;
    runs->firstBar = s[0] == barValue ? 1 : 0;
    std::vector<int32_t>& change = runs->change;
    if (change.size() < static_cast<std::size_t>(count) + 1) change.resize(static_cast<std::size_t>(count) + 1);
    int32_t* c = change.data();
    int32_t n = 0;
    c[n++] = 0;
    // Eight samples at a time where each equals the one before it (a wide
    // space or bar): two words, one a sample behind the other.
    int32_t i = 1;
    for (; i + 8 <= count; i += 8) {
        uint64_t here, before;
        std::memcpy(&here, s + i, sizeof here);
        std::memcpy(&before, s + i - 1, sizeof before);
        if (here == before) continue;
        for (int32_t k = i; k < i + 8; ++k) {
            c[n] = k;
            n += s[k] != s[k - 1];
        }
    }
    for (; i < count; ++i) {
        c[n] = i;
        n += s[i] != s[i - 1];
    }
    c[n] = count;
    runs->runCount = n;
}

}  // namespace engine
}  // namespace bz
