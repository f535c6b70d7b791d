// The codeword reader as it was before it was made faster (lround per
// width, a sort of the bar starts), kept word for word but for its names, so
// that the test can compare the two.
#include "reader/reference_codeword_read.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/symbol_facts.h"
#include "core/codeword.h"
#include "sampling/codeword_table.h"

namespace bztest {

using bz::FindCodeword;
using bz::kStartElements;
using bz::kStartPattern;
using bz::kStopElements;
using bz::kStopModules;
using bz::kStopWidths;
using bz::kUnreadableCodeword;
using bz::engine::CodewordRead;

namespace {

constexpr double kMaxGridOffset = 0.45;

int32_t PatternOfElements(const double widths[8], int32_t widest) {
    double total = 0.0;
    for (int i = 0; i < 8; ++i) total += widths[i];
    if (!(total > 0.0)) return 0;
    double modules[8];
    int32_t rounded[8];
    int32_t sum = 0;
    for (int i = 0; i < 8; ++i) {
        modules[i] = widths[i] * 17.0 / total;
        if (modules[i] < 0.5 || modules[i] > widest + 1.0) return 0;
        rounded[i] = std::min(widest, std::max(1, static_cast<int32_t>(std::lround(modules[i]))));
        sum += rounded[i];
    }
    // Keep the total at 17: take a module from the element rounded up the
    // most, or give one to the element rounded down the most.
    while (sum != 17) {
        int best = -1;
        double bestError = -1e9;
        for (int i = 0; i < 8; ++i) {
            const double error = sum > 17 ? rounded[i] - modules[i] : modules[i] - rounded[i];
            const bool movable = sum > 17 ? rounded[i] > 1 : rounded[i] < widest;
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



// Whether pattern is a codeword of table wantTable (-1: of any table).
bool InAnyTable(int32_t pattern, int32_t wantTable) {
    for (int32_t t = wantTable < 0 ? 0 : wantTable; t <= (wantTable < 0 ? 2 : wantTable); ++t)
        if (FindCodeword(t, pattern) != kUnreadableCodeword) return true;
    return false;
}


// Bar starts (even indices) within tolerance of predicted, nearest first;
// each bar and space is at least a module wide, so there are only a few.
int32_t BarStartsNear(const std::vector<double>& edges, double predicted, double tolerance,
                      int32_t (&candidates)[8]) {
    const int32_t count = static_cast<int32_t>(edges.size());
    const int32_t near =
        static_cast<int32_t>(std::lower_bound(edges.begin(), edges.end(), predicted) - edges.begin());
    int32_t candidateCount = 0;
    for (int32_t j = std::max(0, (near - 8) & ~1); j <= near + 8 && j < count && candidateCount < 8; j += 2)
        if (std::fabs(edges[static_cast<std::size_t>(j)] - predicted) <= tolerance) candidates[candidateCount++] = j;
    std::sort(candidates, candidates + candidateCount, [&](int32_t a, int32_t b) {
        return std::fabs(edges[static_cast<std::size_t>(a)] - predicted) <
               std::fabs(edges[static_cast<std::size_t>(b)] - predicted);
    });
    return candidateCount;
}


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
        module[i] = static_cast<int32_t>(std::lround(at));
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

int32_t ReferencePatternFromWidths(const double widths[8]) { return PatternOfElements(widths, 6); }
bool ReferenceFindStartPattern(const std::vector<double>& edges, double predicted, double tolerance,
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
        if (PatternOfElements(widths, kStartElements) != kStartPattern) continue;
        *indicatorStart = e[8];
        *scale = span / 17.0;
        return true;
    }
    return false;
}

bool ReferenceFindStopPattern(const std::vector<double>& edges, double predicted, double tolerance,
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

bool ReferenceReadCodewordNear(const std::vector<double>& edges, double predicted, double tolerance,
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
        int32_t pattern = ReferencePatternFromWidths(widths);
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

}  // namespace bztest
