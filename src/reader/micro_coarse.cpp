#include "reader/micro_coarse.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/micro_facts.h"
#include "reader/micro_rap.h"
#include "core/portable_math.h"

namespace bz {
namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One right row end matched on one line: where its outer edge (the stop
// bar's outer side) lies along the reading direction and across it (down
// the symbol), the module, the reading direction (an index over 360
// degrees, twice the options' directions), the pattern, the polarity.
struct CoarseEnd {
    float along, across;
    float module;
    uint16_t way;
    uint8_t rap;
    bool light;
    uint8_t parity;  // of the stop bar's run on its line
    bool ground;     // the stop bar ran on into a dark ground
    int32_t line;    // the line's index (ScanLine)
    int32_t edge;    // where on the line the outer edge is, in samples from its first
};

// A line that matched ends, kept so that the few whose ends form groups
// can be walked again for their left ends.
struct ScannedLine {
    Point origin, d;
    double t0, t1;
};

// The narrowest pattern looked for, in pixels: modules of 1.2 pixels. Finer
// ones blur on a scan line; noise and the edges of grey areas give runs of
// a pixel or two everywhere, which would match as finer patterns.
constexpr int32_t kMinTotal = 12;
// Lines between two looks at the budget.
constexpr int32_t kLinesPerLook = 32;
// The most ends kept; a picture busier than that has the rest dropped
// (its candidates come from what was kept).
constexpr std::size_t kMaxEnds = 60000;
constexpr std::size_t kMaxLinks = 200000;
// Rows of a symbol are 1.5 to 6 modules high as the lines see them (two
// modules as printed; more where the lines cross them aslant, taller
// rows, perspective).
constexpr double kMinRowModules = 1.5;
constexpr double kMaxRowModules = 6.0;
// Two ends on one edge are looked at together up to this far apart
// across the lines, in modules: a few rows, so that a chance end far off
// is not taken for one of the symbol's.
constexpr double kNearModules = 14.0;
// How far the symbol's edge may lean from the lines' normal: the lines are
// up to 7.5 degrees off the rows, and a symbol at the edge of that may be
// seen by the next direction too (tan 11 degrees).
constexpr double kLean = 0.2;

// How far the rows may run either side of the lines that saw their ends
// (radians): 7.5 degrees to the nearest direction, more where the next
// direction's lines saw them as well, crossing from row to row (the
// patterns of neighbouring rows differ by a module or two).
constexpr double kRowSlack = 10.0 * kPi / 180.0;
// Candidates of one polarity whose lines are at most this far apart in
// direction (radians) and whose ends' means lie within this many modules
// are one symbol's edge seen twice: one fine look covers both.
constexpr double kSameEdgeAngle = 16.0 * kPi / 180.0;
constexpr double kSameEdgeModules = 20.0;
// A group of ends showing fewer patterns than this is looked at again
// (LikeOneDCode): a symbol's edge seen over three rows or more shows that
// many patterns, a 1-D code's bars one or two chance ones.
constexpr int32_t kFewPatterns = 3;
// How far down the lines one pattern's ends may spread, in modules, in a
// symbol seen over two rows only: one row, two modules as printed, a
// little more aslant or with the module measured short.
constexpr double kOneRowModules = 3.0;
// Whether two module widths agree as two ends of one symbol's do.
bool Agree(double a, double b) { return std::fabs(a - b) <= 0.25 * std::max(a, b); }

// The side patterns by their element widths (1 ... 4 modules, two bits
// each, the first element lowest): the pattern's number, 0 for none.
struct SideRapTable {
    uint8_t id[1 << (2 * kRapElements)] = {};
};
constexpr SideRapTable MakeSideRapTable() {
    SideRapTable t;
    for (int32_t k = 0; k < kRapCount; ++k) {
        int32_t digits = kSideRaps[k], index = 0;
        for (int32_t i = kRapElements - 1; i >= 0; --i) {
            index |= (digits % 10 - 1) << (2 * i);
            digits /= 10;
        }
        t.id[index] = static_cast<uint8_t>(k + 1);
    }
    return t;
}
constexpr SideRapTable kSideRapTable = MakeSideRapTable();

// The side pattern of six runs (widths in samples, `total` in all; the
// first at w[0] read forwards, else at w[5] read backwards): each element
// rounded to whole modules, within 0.3 module of that (or 1.1 pixels,
// where modules are small and edges a pixel off), the six making 10; 0
// where they do not or make no side pattern.
template <bool kForward>
int32_t RapOfRuns(const int32_t* w, int32_t total) {
    const float inv = static_cast<float>(kRapModules) / static_cast<float>(total);
    const float slack = std::max(0.3f, 11.0f / static_cast<float>(total));
    // Every element worked out and the tests joined, one branch at the end:
    // on a busy picture half the windows get this far and fail anywhere.
    int32_t index = 0, sum = 0;
    bool fits = true;
    for (int32_t i = 0; i < kRapElements; ++i) {
        const float x = static_cast<float>(w[kForward ? i : kRapElements - 1 - i]) * inv;
        const int32_t r = static_cast<int32_t>(x + 0.5f);
        fits &= (r >= 1) & (r <= 4) & (std::fabs(x - static_cast<float>(r)) <= slack);
        sum += r;
        index |= ((r - 1) & 3) << (2 * i);
    }
    return fits && sum == kRapModules ? kSideRapTable.id[index] : 0;
}

// Whether a run of `stop` samples can be the one-module stop bar after a
// pattern of `total`, with `quiet` samples of quiet zone beyond it (-1:
// the line ends there, as where a symbol touches the picture's edge).
bool StopFits(int32_t stop, int32_t quiet, int32_t total) {
    return (total >= kMinTotal) & (20 * stop >= total) & (100 * stop <= 18 * total) &
           ((quiet < 0) | (100 * quiet >= 7 * total));
}

// What StopIntoGround needs of a run of `stop` samples (a bar where dark)
// and the run after it (`after` samples, -1 at the line's end), without
// branches: wider than a stop bar, and wide enough already, or the line
// ends, or a gap under half a module follows.
inline bool MayRunIntoGround(int32_t stop, int32_t after, int32_t total, bool dark) {
    return dark & (total >= kMinTotal) & (100 * stop > 18 * total) &
           ((after < 0) | (10 * stop >= 6 * total) | (20 * after < total));
}

// Whether run s (read forwards: the runs after it follow; else those
// before it) after a pattern of `total` samples is a stop bar running on
// into a dark ground: wider than a stop bar can be, and dark (gaps under
// half a module, a dark ground's speckle, bridged) for more than any
// element of a symbol is wide (6 modules), or up to the line's end. The
// wide bars of a 1-D code after chance patterns are neither.
bool StopIntoGround(const int32_t* w, int32_t n, int32_t s, bool forward, int32_t total) {
    if ((total < kMinTotal) | (100 * w[s] <= 18 * total)) return false;
    int32_t reach = w[s];
    const int32_t step = forward ? 2 : -2;
    int32_t k = s;
    while (10 * reach < 6 * total) {
        const int32_t gap = k + step / 2, next = k + step;
        if (gap < 0 || gap >= n) return true;  // dark to the line's end
        if (next < 0 || next >= n || 20 * w[gap] >= total) return false;
        reach += w[gap] + w[next];
        k = next;
    }
    return true;
}

// The side pattern whose first bar (runs k ... k + 5 read forwards, else
// k ... k - 5 backwards) runs on into a dark ground: that bar taken as what
// the other five leave of the pattern's 10 modules of m samples; 0 where
// that is no pattern's first bar, or the run is no wider than it (the
// pattern then has its own outer edge). *outer is where the bar's outer
// edge then lies, in samples from the line's start.
template <bool kForward>
int32_t RapIntoGround(const int32_t* w, const int32_t* p, int32_t n, int32_t k, double m, double* outer) {
    int32_t five[kRapElements];
    int32_t rest = 0;
    for (int32_t i = 1; i < kRapElements; ++i) {
        five[i] = w[kForward ? k + i : k - i];
        rest += five[i];
    }
    const int32_t bar = static_cast<int32_t>(std::lround(10.0 * m)) - rest;
    if (bar < 0.6 * m || w[k] < bar + 0.7 * m) return 0;
    // The run is wider than any element of a symbol (7 modules: 6 and
    // some), or the line's first (its last where read backwards): a 1-D
    // code's wide bar before chance patterns seldom is. Only a left end on
    // a grouped end's line is looked for so, so no speckle is bridged.
    if (w[k] <= 7.0 * m && k != (kForward ? 0 : n - 1)) return 0;
    five[0] = bar;
    *outer = kForward ? p[k + 1] - bar : p[k] + bar;
    return RapOfRuns<true>(five, rest + bar);
}

// The row widths (in modules, a bit of 1 << (columns - 1) each) at which
// a left row end lies on the same line before a right end read forwards
// (outer edge at `edge`, module m) or after one read backwards: a quiet
// zone or the line's start, a side pattern (runs k ... k + 5 forwards, the
// same colour as the right end's bars), the first bar of a codeword. The
// line may cross rows between the two ends (the pattern is then another
// row's), but the two ends stay a row's width apart. Where ground (dark bars),
// the pattern's first bar may run on into a dark ground (RapIntoGround).
uint8_t LeftEnds(const int32_t* w, const int32_t* p, int32_t n, int32_t parity, bool forward, double edge,
                 double m, bool ground) {
    uint8_t widths = 0;
    for (int32_t c = 1; c <= kMicroMaxColumns; ++c) {
        const double span = MicroRowModules(c) * m, slack = 0.12 * span + 2.0 * m;
        const double lo = forward ? edge - span - slack : edge + span - slack;
        const double hi = forward ? edge - span + slack : edge + span + slack;
        // The first run edge at lo or after (the runs' starts rise; p[n]
        // is the line's end).
        const int32_t first = static_cast<int32_t>(
            std::lower_bound(p, p + n + 1, static_cast<int32_t>(std::ceil(lo))) - p);
        for (int32_t e = first; e <= n && p[e] <= hi; ++e) {
            if (forward) {
                // Run k = e the pattern's first bar, its outer edge at p[k].
                const int32_t k = e;
                if ((k & 1) != parity || k + 6 >= n) continue;
                const int32_t total = p[k + 6] - p[k];
                if ((k > 0 && 100 * w[k - 1] < 7 * total) || 20 * w[k + 6] < total || 100 * w[k + 6] > 65 * total ||
                    !Agree(total / 10.0, m))
                    continue;
                if (RapOfRuns<true>(w + k, total) > 0) widths |= static_cast<uint8_t>(1 << (c - 1));
            } else {
                // Run k = e - 1 the pattern's first bar read backwards, its
                // outer edge at p[e]; runs k - 5 ... k the pattern, k - 6
                // the codeword's bar, k + 1 the quiet zone.
                const int32_t k = e - 1;
                if (k < 6 || (k & 1) != parity) continue;
                const int32_t total = p[k + 1] - p[k - 5];
                if ((k + 1 < n && 100 * w[k + 1] < 7 * total) || 20 * w[k - 6] < total || 100 * w[k - 6] > 65 * total ||
                    !Agree(total / 10.0, m))
                    continue;
                if (RapOfRuns<false>(w + k - 5, total) > 0) widths |= static_cast<uint8_t>(1 << (c - 1));
            }
        }
        // The pattern's first bar run on into a dark ground (where
        // `ground`: dark bars): the run that holds the place of the outer
        // edge.
        if (!ground) continue;
        const int32_t cover = std::max<int32_t>(0, first - 1);
        for (int32_t k = cover; k < n && p[k] <= hi; ++k) {
            if ((k & 1) != parity) continue;
            if (forward ? k + 6 >= n : k < 6) continue;
            const int32_t word = w[forward ? k + 6 : k - 6];
            if (word < 0.5 * m || word > 6.5 * m) continue;
            double outer = 0.0;
            const int32_t rap = forward ? RapIntoGround<true>(w, p, n, k, m, &outer)
                                        : RapIntoGround<false>(w, p, n, k, m, &outer);
            if (rap > 0 && outer >= lo && outer <= hi) widths |= static_cast<uint8_t>(1 << (c - 1));
        }
    }
    return widths;
}

// Matches the right row ends on one line, read both ways: widths w[0 ...
// n - 1] of its runs, starts p[k], the first run dark where firstDark.
// A right end is a pattern, the stop bar, a quiet zone; keyed on the stop
// bar, run s: read forwards the pattern is runs s - 6 ... s - 1, read
// backwards s + 6 ... s + 1. at(s) gives the picture point of position s;
// way is the line's direction index, directions their count, line its
// index among the lines kept.
template <typename At>
void MatchEnds(const int32_t* w, const int32_t* p, int32_t n, bool firstDark, int32_t way, int32_t directions,
               int32_t line, Point d, At at, std::vector<CoarseEnd>* ends, int32_t* matched) {
    const Point back{-d.x, -d.y};
    auto add = [&](int32_t s, double module, int32_t rap, bool forward, bool light, int32_t parity, bool ground) {
        ++*matched;
        if (ends->size() >= kMaxEnds) return;
        const Point q = at(s);
        const Point r = forward ? d : back;
        ends->push_back(CoarseEnd{static_cast<float>(q.x * r.x + q.y * r.y),
                                  static_cast<float>(-q.x * r.y + q.y * r.x), static_cast<float>(module),
                                  static_cast<uint16_t>(forward ? way : way + directions),
                                  static_cast<uint8_t>(rap), light, static_cast<uint8_t>(parity), ground, line, s});
    };
    // Run s is a bar of the polarity whose bars are its colour.
    auto lightAt = [firstDark](int32_t s) { return ((s & 1) == 0) != firstDark; };
    // Every side pattern's first bar is 2 modules or more: the stop bar is
    // no wider than it. A symbol of dark bars with no quiet zone on a
    // ground as dark as its bars shows its stop bar run on into the
    // ground: such a run is taken as a bar a module wide (a tenth of the
    // pattern). Light bars are not looked for so: the light margins of
    // every page and label would be such grounds.
    // One test of both kinds first, without branches, as the loop had one:
    // most runs are neither.
    for (int32_t s = 6; s < n; ++s) {
        const int32_t stop = w[s], total = p[s] - p[s - 6], after = s + 1 < n ? w[s + 1] : -1;
        const bool normal = !((stop > w[s - 6]) | !StopFits(stop, after, total));
        if (!(normal | MayRunIntoGround(stop, after, total, !lightAt(s)))) continue;
        const bool intoGround = !normal && StopIntoGround(w, n, s, true, total);
        if (!normal && !intoGround) continue;
        const int32_t rap = RapOfRuns<true>(w + s - 6, total);
        const int32_t bar = intoGround ? (total + 5) / 10 : stop;
        if (rap > 0) add(p[s] + bar, (total + bar) / 11.0, rap, true, lightAt(s), s & 1, intoGround);
    }
    for (int32_t s = 0; s + 6 < n; ++s) {
        const int32_t stop = w[s], total = p[s + 7] - p[s + 1], after = s > 0 ? w[s - 1] : -1;
        const bool normal = !((stop > w[s + 6]) | !StopFits(stop, after, total));
        if (!(normal | MayRunIntoGround(stop, after, total, !lightAt(s)))) continue;
        const bool intoGround = !normal && StopIntoGround(w, n, s, false, total);
        if (!normal && !intoGround) continue;
        const int32_t rap = RapOfRuns<false>(w + s + 1, total);
        const int32_t bar = intoGround ? (total + 5) / 10 : stop;
        if (rap > 0) add(p[s + 1] - bar, (total + bar) / 11.0, rap, false, lightAt(s), s & 1, intoGround);
    }
}

// Whether ends that far apart down the lines (in modules, 0 or more) can
// lie `rows` rows apart: rows of h modules put them between (rows - 1) h
// and (rows + 1) h apart.
bool RowsFit(double acrossModules, int32_t rows) {
    return rows >= acrossModules / kMaxRowModules - 1.0 && rows <= acrossModules / kMinRowModules + 1.0;
}

// Whether two right ends of one reading (a above b or level) agree as two
// ends of one symbol: in line with one edge, the patterns as many rows
// apart as the ends are (each row down takes the next pattern).
bool Linked(const CoarseEnd& a, const CoarseEnd& b) {
    if (!Agree(a.module, b.module)) return false;
    const double m = 0.5 * (a.module + b.module);
    const double across = (b.across - a.across) / m;
    if (std::fabs(b.along - a.along) / m > kLean * std::fabs(across) + 1.5) return false;
    const int32_t rows = (static_cast<int32_t>(b.rap) - a.rap + kRapCount) % kRapCount;
    return RowsFit(across, rows);
}

int32_t Root(std::vector<int32_t>& parent, int32_t i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        i = parent[static_cast<std::size_t>(i)];
    }
    return i;
}

// The window and strength of one group of linked ends.
struct Group {
    double alongLo = 1e18, alongHi = -1e18;
    double acrossLo = 1e18, acrossHi = -1e18;
    double alongSum = 0.0, acrossSum = 0.0, acrossSquares = 0.0, products = 0.0;
    std::vector<float> modules;
    int32_t leftEnds = 0;
    int32_t groundEnds = 0;
    int32_t way = 0;
    bool light = false;
    // Per pattern (1 ... kRapCount), the ends' extent down the lines.
    float patternLo[kRapCount + 1], patternHi[kRapCount + 1];
    Group() {
        std::fill(patternLo, patternLo + kRapCount + 1, 1e30f);
        std::fill(patternHi, patternHi + kRapCount + 1, -1e30f);
    }
};

// Whether a candidate is more likely the bars of a 1-D code (Code 128,
// EAN, stacked 1-D codes) than a symbol's edge: its ends show only two
// patterns, and one of them runs further down the lines than a row is
// high (a 1-D code's bars match the same chance pattern all along them)
// or no line shows a left end a row's width away. A small symbol crossed
// by lines over two of its rows keeps each pattern within its row, and
// such a symbol's lines nearly always see a left end too.
bool LikeOneDCode(const MicroCandidate& c) {
    return c.patterns < kFewPatterns && (c.longestPattern > kOneRowModules || c.leftEnds == 0);
}

MicroCandidate CandidateOf(Group& g, int32_t directions) {
    MicroCandidate c;
    std::nth_element(g.modules.begin(), g.modules.begin() + static_cast<std::ptrdiff_t>(g.modules.size() / 2),
                     g.modules.end());
    const double m = g.modules[g.modules.size() / 2];
    c.module = m;
    c.ends = static_cast<int32_t>(g.modules.size());
    c.leftEnds = g.leftEnds;
    c.groundEnds = g.groundEnds;
    c.lightOnDark = g.light;
    c.angle = kPi * g.way / directions;
    c.before = c.after = kRowSlack;
    for (int32_t r = 1; r <= kRapCount; ++r) {
        if (g.patternHi[r] < g.patternLo[r]) continue;
        ++c.patterns;
        c.longestPattern = std::max(c.longestPattern, (g.patternHi[r] - g.patternLo[r]) / m);
    }
    const Point d{PortableCos(c.angle), PortableSin(c.angle)};
    const Point down{-d.y, d.x};
    const double n = static_cast<double>(g.modules.size());
    c.seed = Point{(g.alongSum * d.x + g.acrossSum * down.x) / n, (g.alongSum * d.y + g.acrossSum * down.y) / n};
    // The symbol lies before its right ends, the widest row at most (its
    // module measured up to 15 % short), and a few modules beyond them;
    // across, a dozen modules beyond the ends seen, for the rows no line
    // matched.
    const double reach = (MicroRowModules(kMicroMaxColumns) * 1.15 + 4.0) * m;
    const double lo = g.alongLo - reach, hi = g.alongHi + 6.0 * m;
    c.window.origin = Point{0.0, 0.0};
    c.window.axis[0] = d;
    c.window.axis[1] = down;
    c.window.lo[0] = lo;
    c.window.hi[0] = hi;
    // The rows run up to 10 degrees off the lines, so the symbol's far
    // edge lies across from the ends seen by up to a fifth of its width:
    // by the lean of the edge the ends fit (along against across) where
    // they spread over a few rows, with some slack, else by a fifth
    // either way.
    const double spread = g.acrossHi - g.acrossLo;
    const double acrossVariance = g.acrossSquares - g.acrossSum * g.acrossSum / n;
    double leanLo = -kLean, leanHi = kLean;
    if (n >= 3 && spread >= 6.0 * m && acrossVariance > 0.0) {
        const double lean = (g.products - g.acrossSum * g.alongSum / n) / acrossVariance;
        leanLo = std::max(-kLean, lean - 0.05);
        leanHi = std::min(kLean, lean + 0.05);
    }
    // Going from the ends seen to the far edge, along falls by up to the
    // row's width.
    const double shiftA = (hi - lo) * leanLo, shiftB = (hi - lo) * leanHi;
    c.window.lo[1] = g.acrossLo + std::min(0.0, std::min(shiftA, shiftB)) - 12.0 * m;
    c.window.hi[1] = g.acrossHi + std::max(0.0, std::max(shiftA, shiftB)) + 12.0 * m;
    return c;
}

}  // namespace

std::vector<MicroCandidate> FindMicroCandidates(const BinaryImage& dark, const MicroCoarseOptions& options,
                                                MicroCoarseStats* stats) {
    MicroCoarseStats seen;
    std::vector<MicroCandidate> candidates;
    if (!IsWholeView(dark)) {
        if (stats != nullptr) *stats = seen;
        return candidates;
    }
    const int32_t w = dark.width, h = dark.height;
    const int32_t directions = std::max<int32_t>(1, options.directions);
    const double spacing = std::max(1.0, options.lineSpacing);
    const double cx = 0.5 * w, cy = 0.5 * h;
    const double reach = 0.5 * PortableHypot(static_cast<double>(w), static_cast<double>(h)) + 1.0;
    std::vector<CoarseEnd> ends;
    std::vector<ScannedLine> scanned;
    std::vector<uint8_t> samples;
    std::vector<int32_t> widths;
    LineRuns runs;
    int32_t lines = 0;
    for (int32_t k = 0; k < directions; ++k) {
        const double angle = kPi * k / directions;
        const Point d{PortableCos(angle), PortableSin(angle)};
        for (double o = -reach + 0.5 * spacing; o < reach; o += spacing) {
            if (++lines % kLinesPerLook == 0 && options.budget != nullptr && options.budget->Spent()) {
                seen.stopped = true;
                if (stats != nullptr) *stats = seen;
                return {};
            }
            const Point origin{cx - o * d.y, cy + o * d.x};
            double t0, t1;
            if (!ClipLine(origin, d, w, h, nullptr, &t0, &t1) || t1 - t0 < 30.0) continue;
            WalkLine(dark, 1, origin, d, t0, t1, &samples, &runs);
            const int32_t n = runs.runs();
            if (n < 8) continue;
            widths.resize(static_cast<std::size_t>(n));
            for (int32_t r = 0; r < n; ++r)
                widths[static_cast<std::size_t>(r)] =
                    runs.change[static_cast<std::size_t>(r) + 1] - runs.change[static_cast<std::size_t>(r)];
            const double first = t0 + runs.skipped;
            const std::size_t before = ends.size();
            MatchEnds(widths.data(), runs.change.data(), n, runs.firstBar != 0, k, directions,
                      static_cast<int32_t>(scanned.size()), d,
                      [&](double s) { return Point{origin.x + (first + s) * d.x, origin.y + (first + s) * d.y}; },
                      &ends, &seen.ends);
            if (ends.size() > before) scanned.push_back(ScannedLine{origin, d, t0, t1});
        }
    }
    // Ends of one reading and polarity side by side, down the lines.
    std::sort(ends.begin(), ends.end(), [](const CoarseEnd& a, const CoarseEnd& b) {
        if (a.light != b.light) return b.light;
        if (a.way != b.way) return a.way < b.way;
        return a.across < b.across;
    });
    // Every pair of linked ends, and how many links of each kind an end
    // has: two links, one of them to another row (another pattern), make
    // it a strong end. A lone chance match seldom gets two; stripes and
    // 1-D codes give one pattern all along their bars, never the next.
    std::vector<std::pair<int32_t, int32_t>> links;
    std::vector<uint8_t> same(ends.size(), 0), stepped(ends.size(), 0);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const CoarseEnd& a = ends[i];
        const double near = kNearModules * 1.25 * a.module;
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            const CoarseEnd& b = ends[j];
            if (b.light != a.light || b.way != a.way || b.across - a.across > near) break;
            if (!Linked(a, b)) continue;
            if (links.size() < kMaxLinks) links.emplace_back(static_cast<int32_t>(i), static_cast<int32_t>(j));
            uint8_t* counts = a.rap == b.rap ? same.data() : stepped.data();
            counts[i] = static_cast<uint8_t>(std::min(counts[i] + 1, 255));
            counts[j] = static_cast<uint8_t>(std::min(counts[j] + 1, 255));
        }
        if (options.budget != nullptr && i % 4096 == 4095 && options.budget->Spent()) {
            seen.stopped = true;
            if (stats != nullptr) *stats = seen;
            return {};
        }
    }
    auto strong = [&](std::size_t i) { return stepped[i] >= 1 && same[i] + stepped[i] >= 2; };
    // Groups: strong ends joined through their links, with the ends they
    // link to; the whole edge of a symbol is one chain of them.
    std::vector<int32_t> parent(ends.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<bool> linked(ends.size(), false);
    for (const auto& link : links) {
        const std::size_t i = static_cast<std::size_t>(link.first), j = static_cast<std::size_t>(link.second);
        if (!strong(i) && !strong(j)) continue;
        linked[i] = linked[j] = true;
        const int32_t ra = Root(parent, link.first), rb = Root(parent, link.second);
        if (ra != rb) parent[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
    }
    // The left ends of the grouped ends' lines, each line walked again once.
    std::vector<uint8_t> leftWidths(ends.size(), 0);
    std::vector<std::size_t> grouped;
    for (std::size_t i = 0; i < ends.size(); ++i)
        if (linked[i]) grouped.push_back(i);
    std::sort(grouped.begin(), grouped.end(),
              [&](std::size_t a, std::size_t b) { return ends[a].line < ends[b].line; });
    int32_t walked = -1;
    for (const std::size_t i : grouped) {
        const CoarseEnd& e = ends[i];
        const ScannedLine& l = scanned[static_cast<std::size_t>(e.line)];
        if (e.line != walked) {
            WalkLine(dark, 1, l.origin, l.d, l.t0, l.t1, &samples, &runs);
            widths.resize(static_cast<std::size_t>(runs.runs()));
            for (int32_t r = 0; r < runs.runs(); ++r)
                widths[static_cast<std::size_t>(r)] =
                    runs.change[static_cast<std::size_t>(r) + 1] - runs.change[static_cast<std::size_t>(r)];
            walked = e.line;
        }
        leftWidths[i] = LeftEnds(widths.data(), runs.change.data(), runs.runs(), e.parity, e.way < directions,
                                 e.edge, e.module, !e.light);
    }
    std::vector<Group> groups;
    std::vector<int32_t> groupOf(ends.size(), -1);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (!linked[i]) continue;
        const std::size_t root = static_cast<std::size_t>(Root(parent, static_cast<int32_t>(i)));
        if (groupOf[root] < 0) {
            groupOf[root] = static_cast<int32_t>(groups.size());
            groups.emplace_back();
            groups.back().way = ends[i].way;
            groups.back().light = ends[i].light;
        }
        Group& g = groups[static_cast<std::size_t>(groupOf[root])];
        const CoarseEnd& e = ends[i];
        g.leftEnds += leftWidths[i] != 0 ? 1 : 0;
        g.groundEnds += e.ground ? 1 : 0;
        g.alongLo = std::min<double>(g.alongLo, e.along);
        g.alongHi = std::max<double>(g.alongHi, e.along);
        g.alongSum += e.along;
        g.acrossSum += e.across;
        g.acrossSquares += static_cast<double>(e.across) * e.across;
        g.products += static_cast<double>(e.across) * e.along;
        g.acrossLo = std::min<double>(g.acrossLo, e.across);
        g.acrossHi = std::max<double>(g.acrossHi, e.across);
        g.modules.push_back(e.module);
        g.patternLo[e.rap] = std::min(g.patternLo[e.rap], e.across);
        g.patternHi[e.rap] = std::max(g.patternHi[e.rap], e.across);
    }
    for (Group& g : groups) candidates.push_back(CandidateOf(g, directions));
    // Those whose lines show a left end too come first; of the others, only
    // the strongest few are kept: on a symbol some line nearly always sees
    // both ends of a row, where chance ends in clutter seldom have one.
    std::stable_sort(candidates.begin(), candidates.end(), [](const MicroCandidate& a, const MicroCandidate& b) {
        if ((a.leftEnds > 0) != (b.leftEnds > 0)) return a.leftEnds > 0;
        return a.ends > b.ends;
    });
    // One edge seen by two directions' lines: the stronger candidate takes
    // the other's directions into its range (and its ends into its count).
    std::vector<MicroCandidate> merged;
    for (const MicroCandidate& c : candidates) {
        bool joined = false;
        for (MicroCandidate& k : merged) {
            const double turn = std::remainder(c.angle - k.angle, 2.0 * kPi);
            if (k.lightOnDark != c.lightOnDark || std::fabs(turn) > kSameEdgeAngle ||
                PortableHypot(c.seed.x - k.seed.x, c.seed.y - k.seed.y) > kSameEdgeModules * k.module)
                continue;
            k.before = std::max(k.before, c.before - turn);
            k.after = std::max(k.after, c.after + turn);
            // The window grows to hold the other's corners too.
            const LineWindow& o = c.window;
            for (int corner = 0; corner < 4; ++corner) {
                const double a = corner & 1 ? o.hi[0] : o.lo[0], b = corner & 2 ? o.hi[1] : o.lo[1];
                const Point q{o.origin.x + a * o.axis[0].x + b * o.axis[1].x,
                              o.origin.y + a * o.axis[0].y + b * o.axis[1].y};
                for (int axis = 0; axis < 2; ++axis) {
                    const double t = (q.x - k.window.origin.x) * k.window.axis[axis].x +
                                     (q.y - k.window.origin.y) * k.window.axis[axis].y;
                    k.window.lo[axis] = std::min(k.window.lo[axis], t);
                    k.window.hi[axis] = std::max(k.window.hi[axis], t);
                }
            }
            joined = true;
            break;
        }
        if (!joined) merged.push_back(c);
    }
    candidates.clear();
    std::size_t unconfirmed = 0;
    for (const MicroCandidate& c : merged) {
        if (candidates.size() >= options.maxCandidates) break;
        if (LikeOneDCode(c)) continue;
        if (c.leftEnds == 0 && ++unconfirmed > options.maxUnconfirmed) break;
        candidates.push_back(c);
    }
    if (stats != nullptr) *stats = seen;
    return candidates;
}

}  // namespace engine
}  // namespace bz
