// The scan-line sampler as it was before it was made faster, kept word for
// word (but for its own scratch) so that the test can compare the two.
#include "reader/reference_scan_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bztest {

using bz::GreyView;
using bz::engine::BinaryImage;
using bz::engine::Homography;
using bz::engine::ScanLineSampling;

namespace {

// Below this grey range a stretch of line holds no edge: it is all space
// (or all bar) and only noise would cross a threshold set inside it.
constexpr float kMinContrast = 24.0f;

float GreyAt(GreyView picture, double x, double y) {
    // Pixel centres are at i + 0.5; positions off the picture take the
    // nearest border pixel (a point the map sends to infinity, white).
    if (!std::isfinite(x) || !std::isfinite(y)) return 255.0f;
    double fx = x - 0.5, fy = y - 0.5;
    const double maxX = picture.width - 1, maxY = picture.height - 1;
    fx = std::min(std::max(fx, 0.0), maxX);
    fy = std::min(std::max(fy, 0.0), maxY);
    const int32_t ix = std::min(static_cast<int32_t>(fx), std::max(0, picture.width - 2));
    const int32_t iy = std::min(static_cast<int32_t>(fy), std::max(0, picture.height - 2));
    const int32_t ix1 = std::min(ix + 1, picture.width - 1);
    const int32_t iy1 = std::min(iy + 1, picture.height - 1);
    const double ax = fx - ix, ay = fy - iy;
    const uint8_t* r0 = picture.row(iy);
    const uint8_t* r1 = picture.row(iy1);
    const double top = r0[ix] + ax * (r0[ix1] - r0[ix]);
    const double bottom = r1[ix] + ax * (r1[ix1] - r1[ix]);
    return static_cast<float>(top + ay * (bottom - top));
}

float BinaryAt(const BinaryImage& binary, double x, double y) {
    const double fx = std::floor(x), fy = std::floor(y);
    if (!(fx >= 0 && fy >= 0) || fx < 0 || fy < 0 || fx >= binary.width || fy >= binary.height) return 255.0f;
    return binary.IsBar(static_cast<int32_t>(fx), static_cast<int32_t>(fy)) ? 0.0f : 255.0f;
}

}  // namespace

void ReferenceSampleScanLine(GreyView picture, const BinaryImage& binary, const Homography& map, double v,
                             const ScanLineSampling& sampling, std::vector<double>* edges) {
    std::vector<float> scratchVector;
    std::vector<float>* const scratch = &scratchVector;
    const int32_t n = sampling.sampleCount;
    if (n < 2) return;
    const bool useGrey = picture.data != nullptr && picture.size() > 0;
    if (!useGrey && binary.bar.empty()) return;
    // The scratch holds the samples, then each block's darkest and
    // lightest sample and its threshold: no allocation per line once it
    // has grown to the longest line.
    const int32_t block = std::max<int32_t>(8, sampling.blockSamples);
    const int32_t blocks = (n + block - 1) / block;
    scratch->resize(static_cast<std::size_t>(n) + 3 * static_cast<std::size_t>(blocks));
    float* const g = scratch->data();
    float* const lo = g + n;
    float* const hi = lo + blocks;
    float* const threshold = hi + blocks;
    const double du = (sampling.uTo - sampling.uFrom) / (n - 1);
    // Along a line of constant v the map's numerators and denominator are
    // linear in u: step them instead of mapping every sample afresh.
    const double* m = map.m;
    const double u0 = sampling.uFrom;
    double px = m[0] * u0 + m[1] * v + m[2], py = m[3] * u0 + m[4] * v + m[5], pw = m[6] * u0 + m[7] * v + m[8];
    const double dx = m[0] * du, dy = m[3] * du, dw = m[6] * du;
    // Between the outermost pixel centres bilinear interpolation needs no
    // border checks.
    const double xMax = picture.width - 0.5, yMax = picture.height - 0.5;
    float lineMin = 255.0f, lineMax = 0.0f;
    for (int32_t i = 0; i < n; ++i, px += dx, py += dy, pw += dw) {
        const double inverse = 1.0 / pw;
        const double x = px * inverse, y = py * inverse;
        float grey;
        if (useGrey && x >= 0.5 && y >= 0.5 && x < xMax && y < yMax) {
            const double fx = x - 0.5, fy = y - 0.5;
            const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
            const double ax = fx - ix, ay = fy - iy;
            const uint8_t* r0 = picture.row(iy) + ix;
            const uint8_t* r1 = picture.row(iy + 1) + ix;
            const double top = r0[0] + ax * (r0[1] - r0[0]);
            const double bottom = r1[0] + ax * (r1[1] - r1[0]);
            grey = static_cast<float>(top + ay * (bottom - top));
        } else {
            grey = useGrey ? GreyAt(picture, x, y) : BinaryAt(binary, x, y);
        }
        if (useGrey && !sampling.darkBars) grey = 255.0f - grey;
        g[i] = grey;
        lineMin = std::min(lineMin, grey);
        lineMax = std::max(lineMax, grey);
    }
    if (lineMax - lineMin < kMinContrast) return;
    const float lineMid = 0.5f * (lineMin + lineMax);

    // Threshold per block: the middle of the grey range over the block and
    // its two neighbours. A block holds about eight modules, so the window
    // of three always spans a bar and a space inside the symbol.
    for (int32_t b = 0; b < blocks; ++b) {
        float l = 255.0f, h = 0.0f;
        for (int32_t i = b * block, end = std::min(n, i + block); i < end; ++i) {
            l = std::min(l, g[i]);
            h = std::max(h, g[i]);
        }
        lo[b] = l;
        hi[b] = h;
    }
    for (int32_t b = 0; b < blocks; ++b) {
        float l = lo[b], h = hi[b];
        if (b > 0) {
            l = std::min(l, lo[b - 1]);
            h = std::max(h, hi[b - 1]);
        }
        if (b + 1 < blocks) {
            l = std::min(l, lo[b + 1]);
            h = std::max(h, hi[b + 1]);
        }
        threshold[b] = h - l < kMinContrast ? lineMid : 0.5f * (l + h);
    }

    bool started = false;
    bool bar = g[0] < threshold[0];
    for (int32_t i = 1, blockEnd = block, blockIndex = 0; i < n; ++i) {
        if (i == blockEnd) {
            ++blockIndex;
            blockEnd += block;
        }
        const float t = threshold[blockIndex];
        const float a = g[i - 1], b = g[i];
        const bool nowBar = b < t;
        if (nowBar == bar) continue;
        bar = nowBar;
        if (!nowBar && !started) continue;  // the end of a bar whose start is off the line
        started = true;
        double frac = (b != a) ? (t - a) / static_cast<double>(b - a) : 0.5;
        frac = std::min(std::max(frac, 0.0), 1.0);
        edges->push_back(sampling.uFrom + (i - 1 + frac) * du);
    }
}

}  // namespace bztest
