// Scan lines of the rectified frame: grey samples at equal steps of u, a
// threshold that follows the local contrast, edges placed between samples
// by linear interpolation (so modules of 1.5 to 2 pixels still give their
// widths to a fraction of a module), and codewords read from the edges.
#include "reader/grid_scan.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_GRID_SCAN_SSE2 1
#endif

#include "core/symbol_facts.h"
#include "core/truncate_pairs.h"
#include "sampling/codeword_table.h"

namespace bz {
namespace engine {
namespace {

// An edge further than this (in modules) from the module grid that the
// codeword's edges lay out is not put on it.
constexpr double kMaxGridOffset = 0.45;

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
    // The pixel floor(x), floor(y). For a whole width w, floor(x) < w
    // exactly where x < w and floor(x) >= 0 where x >= 0 (NaN fails
    // both), and on [0, w) the cast's truncation is the floor: no call to
    // floor per sample.
    if (!(x >= 0.0 && y >= 0.0 && x < binary.width && y < binary.height)) return 255.0f;
    return binary.IsBar(static_cast<int32_t>(x), static_cast<int32_t>(y)) ? 0.0f : 255.0f;
}

// Where a line of constant v goes: along it the map's numerators and
// denominator are linear in u, so they are stepped by a constant per
// sample (in this order, one addition each, as the edges were recorded)
// instead of mapping every sample afresh.
struct LineWalk {
    double px, py, pw;
    double dx, dy, dw;
};

// Bilinear grey between the four pixel centres whose top-left is r0, at
// fractions ax, ay of a pixel right and down.
inline float BetweenCentres(const uint8_t* r0, std::size_t rowStep, double ax, double ay) {
    const uint8_t* const r1 = r0 + rowStep;
    const double top = r0[0] + ax * (r0[1] - r0[0]);
    const double bottom = r1[0] + ax * (r1[1] - r1[0]);
    return static_cast<float>(top + ay * (bottom - top));
}

// The line's n grey samples into g, inverted where the bars are light.
// Between the outermost pixel centres bilinear interpolation needs no
// border checks; rows are reached through the row step, hoisted.
template <bool kLightBars>
void SampleGrey(GreyView picture, LineWalk walk, int32_t n, float* g) {
    const uint8_t* const data = picture.data;
    const std::size_t rowStep = picture.RowStep();
#if BZDECODE_GRID_SCAN_SSE2
    // x and y side by side in one register: every operation on the pair is
    // the scalar one on each (IEEE double, no contraction), so the samples
    // are the same floats.
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d upper = _mm_set_pd(picture.height - 0.5, picture.width - 0.5);
    const __m128d step = _mm_set_pd(walk.dy, walk.dx);
    __m128d p = _mm_set_pd(walk.py, walk.px);
    double pw = walk.pw;
    for (int32_t i = 0; i < n; ++i, p = _mm_add_pd(p, step), pw += walk.dw) {
        const double inverse = 1.0 / pw;
        const __m128d xy = _mm_mul_pd(p, _mm_set1_pd(inverse));
        float grey;
        // Both in [0.5, size - 0.5): false for NaN, as the scalar tests.
        if (_mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(xy, half), _mm_cmplt_pd(xy, upper))) == 3) {
            const __m128d f = _mm_sub_pd(xy, half);
            const __m128i whole = TruncatePair(f);  // truncated, as a cast: f is positive
            const __m128d a = _mm_sub_pd(f, _mm_cvtepi32_pd(whole));
            const int32_t ix = _mm_cvtsi128_si32(whole);
            const int32_t iy = _mm_cvtsi128_si32(_mm_srli_si128(whole, 4));
            grey = BetweenCentres(data + static_cast<std::size_t>(iy) * rowStep + static_cast<std::size_t>(ix),
                                  rowStep, _mm_cvtsd_f64(a), _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)));
        } else {
            double x, y;
            _mm_storel_pd(&x, xy);
            _mm_storeh_pd(&y, xy);
            grey = GreyAt(picture, x, y);
        }
        g[i] = kLightBars ? 255.0f - grey : grey;
    }
#else
    const double xMax = picture.width - 0.5, yMax = picture.height - 0.5;
    double px = walk.px, py = walk.py, pw = walk.pw;
    for (int32_t i = 0; i < n; ++i, px += walk.dx, py += walk.dy, pw += walk.dw) {
        const double inverse = 1.0 / pw;
        const double x = px * inverse, y = py * inverse;
        float grey;
        // Not short-circuit: one branch, which the line's middle takes.
        if ((x >= 0.5) & (y >= 0.5) & (x < xMax) & (y < yMax)) {
            const double fx = x - 0.5, fy = y - 0.5;
            const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
            grey = BetweenCentres(data + static_cast<std::size_t>(iy) * rowStep + static_cast<std::size_t>(ix),
                                  rowStep, fx - ix, fy - iy);
        } else {
            grey = GreyAt(picture, x, y);
        }
        g[i] = kLightBars ? 255.0f - grey : grey;
    }
#endif
}

// The same from the binary view (0 bar, 255 space).
void SampleBinary(const BinaryImage& binary, LineWalk walk, int32_t n, float* g) {
    double px = walk.px, py = walk.py, pw = walk.pw;
    for (int32_t i = 0; i < n; ++i, px += walk.dx, py += walk.dy, pw += walk.dw) {
        const double inverse = 1.0 / pw;
        g[i] = BinaryAt(binary, px * inverse, py * inverse);
    }
}

// Each block's darkest and lightest sample (255 and 0 to start from). No
// sample is NaN, so the order the comparisons take does not matter.
void BlockRanges(const float* g, int32_t n, int32_t block, int32_t blocks, float* lo, float* hi) {
    for (int32_t b = 0; b < blocks; ++b) {
        int32_t i = b * block;
        const int32_t end = std::min(n, i + block);
        float l = 255.0f, h = 0.0f;
#if BZDECODE_GRID_SCAN_SSE2
        __m128 l4 = _mm_set1_ps(255.0f), h4 = _mm_setzero_ps();
        for (; i + 4 <= end; i += 4) {
            const __m128 s = _mm_loadu_ps(g + i);
            l4 = _mm_min_ps(l4, s);
            h4 = _mm_max_ps(h4, s);
        }
        float lanesLo[4], lanesHi[4];
        _mm_storeu_ps(lanesLo, l4);
        _mm_storeu_ps(lanesHi, h4);
        for (int k = 0; k < 4; ++k) {
            l = std::min(l, lanesLo[k]);
            h = std::max(h, lanesHi[k]);
        }
#endif
        for (; i < end; ++i) {
            l = std::min(l, g[i]);
            h = std::max(h, g[i]);
        }
        lo[b] = l;
        hi[b] = h;
    }
}

}  // namespace

namespace {

// The n samples of the line from v at u = uFrom to vEnd at uTo into g
// (as SampleScanLine takes them): along it too the map's numerators and
// denominator are linear in u.
void SampleLine(GreyView picture, const BinaryImage& binary, const Homography& map, double v, double vEnd,
                const ScanLineSampling& sampling, bool useGrey, float* g) {
    const int32_t n = sampling.sampleCount;
    const double du = (sampling.uTo - sampling.uFrom) / (n - 1);
    const double dv = (vEnd - v) / (n - 1);
    const double* m = map.m;
    const double u0 = sampling.uFrom;
    const LineWalk walk = v == vEnd
        ? LineWalk{m[0] * u0 + m[1] * v + m[2], m[3] * u0 + m[4] * v + m[5], m[6] * u0 + m[7] * v + m[8],
                   m[0] * du,                   m[3] * du,                   m[6] * du}
        : LineWalk{m[0] * u0 + m[1] * v + m[2], m[3] * u0 + m[4] * v + m[5], m[6] * u0 + m[7] * v + m[8],
                   m[0] * du + m[1] * dv,       m[3] * du + m[4] * dv,       m[6] * du + m[7] * dv};
    if (!useGrey)
        SampleBinary(binary, walk, n, g);
    else if (sampling.darkBars)
        SampleGrey<false>(picture, walk, n, g);
    else
        SampleGrey<true>(picture, walk, n, g);
}

// The edges of the line whose samples g (n of them, sampling's) holds;
// lo, hi and threshold have room for a value per block.
void EdgesOfSamples(const float* g, const ScanLineSampling& sampling, float* lo, float* hi, float* threshold,
                    std::vector<double>* edges) {
    const int32_t n = sampling.sampleCount;
    const int32_t block = std::max<int32_t>(8, sampling.blockSamples);
    const int32_t blocks = (n + block - 1) / block;
    const double du = (sampling.uTo - sampling.uFrom) / (n - 1);
    BlockRanges(g, n, block, blocks, lo, hi);
    // The line's range is its blocks'.
    float lineMin = 255.0f, lineMax = 0.0f;
    for (int32_t b = 0; b < blocks; ++b) {
        lineMin = std::min(lineMin, lo[b]);
        lineMax = std::max(lineMax, hi[b]);
    }
    if (lineMax - lineMin < kMinContrast) return;
    const float lineMid = 0.5f * (lineMin + lineMax);

    // Threshold per block: the middle of the grey range over the block and
    // its two neighbours. A block holds about eight modules, so the window
    // of three always spans a bar and a space inside the symbol.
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

    // Edges where a sample falls on the other side of its block's
    // threshold than the one before it; bar is the side of the sample
    // before, which for a block's first sample was set by the block before.
    bool started = false;
    bool bar = g[0] < threshold[0];
    const auto crossing = [&](int32_t i, float t) {
        bar = !bar;
        if (!bar && !started) return;  // the end of a bar whose start is off the line
        started = true;
        const float a = g[i - 1], b = g[i];
        double frac = (b != a) ? (t - a) / static_cast<double>(b - a) : 0.5;
        frac = std::min(std::max(frac, 0.0), 1.0);
        edges->push_back(sampling.uFrom + (i - 1 + frac) * du);
    };
    for (int32_t b = 0; b < blocks; ++b) {
        const float t = threshold[b];
        int32_t i = std::max(1, b * block);
        const int32_t end = std::min(n, b * block + block);
        // A block all on one side of its threshold (a margin, a wide
        // space) can change sides only at its first sample.
        const bool allBar = hi[b] < t;
        if (allBar || !(lo[b] < t)) {
            if (allBar != bar) crossing(i, t);
            continue;
        }
#if BZDECODE_GRID_SCAN_SSE2
        // Four samples at a time: bit k of below is whether sample i + k
        // is bar; where it differs from the sample before's, an edge.
        const __m128 t4 = _mm_set1_ps(t);
        for (; i + 4 <= end; i += 4) {
            const int below = _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(g + i), t4));
            const int changes = below ^ (((below << 1) | (bar ? 1 : 0)) & 15);
            if (changes == 0) continue;
            for (int k = 0; k < 4; ++k)
                if ((changes >> k) & 1) crossing(i + k, t);
        }
#endif
        for (; i < end; ++i)
            if ((g[i] < t) != bar) crossing(i, t);
    }
}

}  // namespace

void SampleScanLine(GreyView picture, const BinaryImage& binary, const Homography& map, double v,
                    const ScanLineSampling& sampling, std::vector<double>* edges,
                    std::vector<float>* scratch) {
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
    SampleLine(picture, binary, map, v, v, sampling, useGrey, g);
    EdgesOfSamples(g, sampling, g + n, g + n + blocks, g + n + 2 * blocks, edges);
}

void AverageBand(GreyView picture, const BinaryImage& binary, const Homography& map, const RowBand& band,
                 const ScanLineSampling& sampling, std::vector<float>* samples, std::vector<float>* scratch) {
    samples->clear();
    const int32_t n = sampling.sampleCount, lines = band.lines;
    if (n < 2 || lines < 1) return;
    const bool useGrey = picture.data != nullptr && picture.size() > 0;
    if (!useGrey && binary.bar.empty()) return;
    const std::size_t size = static_cast<std::size_t>(n);
    samples->assign(size, 0.0f);
    scratch->resize(size);
    float* const sum = samples->data();
    float* const line = scratch->data();
    for (int32_t l = 0; l < lines; ++l) {
        const double t = lines == 1 ? 0.0 : (2.0 * l / (lines - 1) - 1.0);
        SampleLine(picture, binary, map, band.vStart + t * band.halfHeight, band.vEnd + t * band.halfHeight,
                   sampling, useGrey, line);
        for (std::size_t i = 0; i < size; ++i) sum[i] += line[i];
    }
    const float share = 1.0f / static_cast<float>(lines);
    for (std::size_t i = 0; i < size; ++i) sum[i] *= share;
}

void EdgesOfBand(const std::vector<float>& averaged, const ScanLineSampling& sampling, std::vector<double>* edges,
                 std::vector<float>* scratch) {
    const int32_t n = sampling.sampleCount;
    if (n < 2 || averaged.size() != static_cast<std::size_t>(n)) return;
    const int32_t block = std::max<int32_t>(8, sampling.blockSamples);
    const int32_t blocks = (n + block - 1) / block;
    scratch->resize(3 * static_cast<std::size_t>(blocks));
    float* const lo = scratch->data();
    EdgesOfSamples(averaged.data(), sampling, lo, lo + blocks, lo + 2 * blocks, edges);
}

void SampleBandLine(GreyView picture, const BinaryImage& binary, const Homography& map, const RowBand& band,
                    const ScanLineSampling& sampling, std::vector<double>* edges, std::vector<float>* scratch) {
    std::vector<float> averaged;
    AverageBand(picture, binary, map, band, sampling, &averaged, scratch);
    EdgesOfBand(averaged, sampling, edges, scratch);
}

namespace {

// x rounded to the nearest whole number, halves away from zero, as lround
// gives it, for x from 0.5 up (below 2^52): x + 0.5 then rounds, if at all,
// only where it crosses a power of two, and never across a whole number.
// NaN takes lround's own answer. No call into the maths library per width.
inline int32_t RoundFromHalf(double x) {
    return x == x ? static_cast<int32_t>(x + 0.5) : static_cast<int32_t>(std::lround(x));
}

// PatternFromWidths for elements up to kWidest modules (6 in a codeword,
// 8 in the start pattern).
template <int32_t kWidest>
int32_t PatternOfElements(const double widths[8]) {
    double total = 0.0;
    for (int i = 0; i < 8; ++i) total += widths[i];
    if (!(total > 0.0)) return 0;
    double modules[8];
    int32_t rounded[8];
    int32_t sum = 0;
    for (int i = 0; i < 8; ++i) {
        modules[i] = widths[i] * 17.0 / total;
        if (modules[i] < 0.5 || modules[i] > kWidest + 1.0) return 0;
        rounded[i] = std::min(kWidest, std::max(1, RoundFromHalf(modules[i])));
        sum += rounded[i];
    }
    // Keep the total at 17: take a module from the element rounded up the
    // most, or give one to the element rounded down the most.
    while (sum != 17) {
        int best = -1;
        double bestError = -1e9;
        for (int i = 0; i < 8; ++i) {
            const double error = sum > 17 ? rounded[i] - modules[i] : modules[i] - rounded[i];
            const bool movable = sum > 17 ? rounded[i] > 1 : rounded[i] < kWidest;
            if (movable && error > bestError) {
                bestError = error;
                best = i;
            }
        }
        if (best < 0) return 0;
        rounded[best] += sum > 17 ? -1 : 1;
        sum += sum > 17 ? -1 : 1;
    }
    int32_t number = 0;
    for (int i = 0; i < 8; ++i) number = number * 10 + rounded[i];
    return number;
}

}  // namespace

int32_t PatternFromWidths(const double widths[8]) { return PatternOfElements<6>(widths); }

namespace {

// Whether pattern is a codeword of table wantTable (-1: of any table).
bool InAnyTable(int32_t pattern, int32_t wantTable) {
    for (int32_t t = wantTable < 0 ? 0 : wantTable; t <= (wantTable < 0 ? 2 : wantTable); ++t)
        if (FindCodeword(t, pattern) != kUnreadableCodeword) return true;
    return false;
}

}  // namespace

namespace {

// Bar starts (even indices) within tolerance of predicted, nearest first
// (of two as near, the earlier): of the even indices from 8 before the
// first edge not below predicted to 8 after it, the first eight within
// tolerance. Edges ascend, so distances fall up to that edge and rise from
// it: those within tolerance are one run of indices, holding one of the
// two even indices either side of it. The run is found from there
// outwards instead of trying the whole window, and each start is put in
// its place as it is taken, its distance worked out once.
int32_t BarStartsNear(const std::vector<double>& edges, double predicted, double tolerance,
                      int32_t (&candidates)[8]) {
    const int32_t count = static_cast<int32_t>(edges.size());
    const int32_t near =
        static_cast<int32_t>(std::lower_bound(edges.begin(), edges.end(), predicted) - edges.begin());
    const int32_t first = std::max(0, (near - 8) & ~1);
    const int32_t last = std::min(near + 8, count - 1);
    const auto within = [&](int32_t j) {
        return std::fabs(edges[static_cast<std::size_t>(j)] - predicted) <= tolerance;
    };
    const int32_t above = (near + 1) & ~1;  // the even index at or after near
    const int32_t below = above - 2;         // the one before it
    int32_t from = -1;
    if (below >= first && below <= last && within(below)) {
        from = below;
        while (from - 2 >= first && within(from - 2)) from -= 2;
    } else if (above <= last && within(above)) {
        from = above;
    }
    if (from < 0) return 0;
    double distance[8];
    int32_t candidateCount = 0;
    for (int32_t j = from; j <= last && candidateCount < 8; j += 2) {
        const double d = std::fabs(edges[static_cast<std::size_t>(j)] - predicted);
        if (!(d <= tolerance)) break;
        int32_t at = candidateCount++;
        for (; at > 0 && d < distance[at - 1]; --at) {
            distance[at] = distance[at - 1];
            candidates[at] = candidates[at - 1];
        }
        distance[at] = d;
        candidates[at] = j;
    }
    return candidateCount;
}

}  // namespace

bool FindStartPattern(const std::vector<double>& edges, double predicted, double tolerance,
                      double* indicatorStart, double* scale) {
    const int32_t count = static_cast<int32_t>(edges.size());
    int32_t candidates[8];
    const int32_t candidateCount = BarStartsNear(edges, predicted, tolerance, candidates);
    for (int32_t c = 0; c < candidateCount; ++c) {
        const int32_t j = candidates[c];
        if (j + 8 >= count) continue;
        const double* e = &edges[static_cast<std::size_t>(j)];
        double widths[8];
        for (int m = 0; m < 8; ++m) widths[m] = e[m + 1] - e[m];
        const double span = e[8] - e[0];
        if (span < 17.0 * 0.75 || span > 17.0 * 1.33) continue;
        if (PatternOfElements<kStartElements>(widths) != kStartPattern) continue;
        *indicatorStart = e[8];
        *scale = span / 17.0;
        return true;
    }
    return false;
}

namespace {

// The pattern of a codeword whose nine edges e[0..8] lie in modules of
// the frame: each edge put on the nearest whole module of a grid laid
// through all nine, so that the errors of two edges do not add up in the
// width between them as they do where each width is rounded. A 1-bit
// picture moves every edge by up to half a pixel, a third of a module of
// 1.3 pixels; on the grid that stays a third, in a width it can be two
// thirds. The grid's offset is the middle of the shortest stretch of a
// module that holds every edge's fraction (the edges' largest error as
// small as it can be). 0 where an edge still lies near the middle between
// two modules or a width is outside 1 ... 6.
int32_t PatternOnModuleGrid(const double (&e)[9]) {
    double fraction[9];
    for (int i = 0; i < 9; ++i) fraction[i] = (e[i] - e[0]) - std::floor(e[i] - e[0]);
    std::sort(fraction, fraction + 9);
    // The largest gap between neighbouring fractions, round the module;
    // the stretch that holds them all has its middle opposite the gap's.
    double gap = fraction[0] + 1.0 - fraction[8], gapMiddle = 0.5 * (fraction[8] + fraction[0] + 1.0);
    for (int i = 0; i + 1 < 9; ++i) {
        if (fraction[i + 1] - fraction[i] > gap) {
            gap = fraction[i + 1] - fraction[i];
            gapMiddle = 0.5 * (fraction[i + 1] + fraction[i]);
        }
    }
    const double offset = gapMiddle + 0.5;
    int32_t module[9];
    for (int i = 0; i < 9; ++i) {
        const double at = e[i] - e[0] - offset;
        // Only a whole number within kMaxGridOffset (under half) of at
        // counts, and that one is the nearest whichever way halves go: at
        // may be negative, so it is rounded down from at + 0.5.
        module[i] = static_cast<int32_t>(std::floor(at + 0.5));
        if (std::fabs(at - module[i]) > kMaxGridOffset) return 0;
    }
    if (module[8] - module[0] != 17) return 0;
    int32_t number = 0;
    for (int i = 0; i < 8; ++i) {
        const int32_t width = module[i + 1] - module[i];
        if (width < 1 || width > 6) return 0;
        number = number * 10 + width;
    }
    return number;
}

}  // namespace

bool FindStopPattern(const std::vector<double>& edges, double predicted, double tolerance,
                     double* stopStart, double* scale) {
    const int32_t count = static_cast<int32_t>(edges.size());
    int32_t candidates[8];
    const int32_t candidateCount = BarStartsNear(edges, predicted, tolerance, candidates);
    for (int32_t c = 0; c < candidateCount; ++c) {
        const int32_t j = candidates[c];
        // Five bars and four spaces: the termination bar's end is edge j + 9.
        if (j + kStopElements >= count) continue;
        const double* e = &edges[static_cast<std::size_t>(j)];
        const double span = e[kStopElements] - e[0];
        if (span < kStopModules * 0.75 || span > kStopModules * 1.33) continue;
        const double module = span / kStopModules;
        bool fits = true;
        for (int32_t m = 0; m < kStopElements && fits; ++m)
            fits = std::fabs((e[m + 1] - e[m]) / module - kStopWidths[m]) <= 0.6;
        if (!fits) continue;
        *stopStart = e[0];
        *scale = module;
        return true;
    }
    return false;
}

bool ReadCodewordNear(const std::vector<double>& edges, double predicted, double tolerance,
                      double scale, int32_t wantTable, CodewordRead* read, bool onModuleGrid) {
    const int32_t count = static_cast<int32_t>(edges.size());
    if (count < 8) return false;
    int32_t candidates[8];
    const int32_t candidateCount = BarStartsNear(edges, predicted, tolerance, candidates);
    for (int32_t c = 0; c < candidateCount; ++c) {
        const int32_t j = candidates[c];
        if (j + 7 >= count) continue;
        const double* e = &edges[static_cast<std::size_t>(j)];
        double widths[8];
        for (int m = 0; m < 7; ++m) widths[m] = e[m + 1] - e[m];
        // The last space ends where the next codeword's first bar starts;
        // when that bar is missing (damage, or the symbol's end) the space
        // is what the 17 modules leave.
        const double span = 17.0 * scale;
        const bool endOnEdge = j + 8 < count && std::fabs(e[8] - e[0] - span) <= 1.5 * scale;
        const double end = endOnEdge ? e[8] : e[0] + span;
        widths[7] = end - e[7];
        if (widths[7] < 0.5) continue;
        int32_t pattern = PatternFromWidths(widths);
        if (onModuleGrid && (pattern == 0 || !InAnyTable(pattern, wantTable))) {
            const double grid[9] = {e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], end};
            pattern = PatternOnModuleGrid(grid);
        }
        if (pattern == 0) continue;
        const int32_t first = wantTable < 0 ? 0 : wantTable;
        const int32_t last = wantTable < 0 ? 2 : wantTable;
        for (int32_t t = first; t <= last; ++t) {
            const int32_t value = FindCodeword(t, pattern);
            if (value == kUnreadableCodeword) continue;
            read->table = t;
            read->value = value;
            read->start = e[0];
            read->end = end;
            read->endOnEdge = endOnEdge;
            return true;
        }
    }
    return false;
}

}  // namespace engine
}  // namespace bz
