#include "reader/micro_locate.h"

#include <algorithm>
#include <cmath>

#include "core/micro_facts.h"
#include "reader/grid_scan.h"
#include "reader/micro_rap.h"
#include "sampling/codeword_table.h"
#include "core/portable_math.h"

namespace bz {
namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One row end seen on a scan line: where the row's outer edge is, the
// reading direction (an index of the angles scanned), the module width the
// line measured, the pattern and the codeword's cluster table beside it.
struct RowEnd {
    Point p;
    double module;
    int32_t direction;
    bool right;
    int32_t rap;
    int32_t table;
    bool used;
};

// Lines looked at between two looks at the budget.
constexpr int32_t kLinesPerLook = 64;
// The most row ends kept: a busy picture stops adding them there (the
// scan goes on to the end of its lines for the stats only).
constexpr std::size_t kMaxRowEnds = 20000;
// The most left ends of one reading direction a frame is sought around:
// each looks at the ends of its direction once, so a busy picture costs a
// bounded number of passes, and every direction gets its turn.
constexpr int32_t kMaxSeedsPerDirection = 24;

// The bar edges of a line's runs (bar start, bar end, ...), in samples
// from its first one.
void EdgesOf(const LineRuns& runs, std::vector<double>* edges) {
    edges->clear();
    for (int32_t r = 0; r < runs.runs(); ++r) {
        if (!runs.IsBar(r)) continue;
        edges->push_back(runs.change[static_cast<std::size_t>(r)]);
        edges->push_back(runs.change[static_cast<std::size_t>(r) + 1]);
    }
}

// Whether two spans in modules agree: a pattern and a codeword measured
// on one line have about the same module.
bool Agree(double a, double b) { return std::fabs(a - b) <= 0.25 * std::max(a, b); }

int32_t TableOfCodeword(const double* e) {
    double widths[8];
    for (int m = 0; m < 8; ++m) widths[m] = e[m + 1] - e[m];
    const int32_t pattern = PatternFromWidths(widths);
    if (pattern == 0) return -1;
    for (int32_t t = 0; t < 3; ++t)
        if (FindCodeword(t, pattern) != kUnreadableCodeword) return t;
    return -1;
}

// Whether the bar from edge b on (e[b], e[b + 1]), wider than a stop bar
// can be, is a stop bar running on into a dark ground: dark (gaps under
// half a module, a dark ground's speckle, bridged) for more than any
// element of a symbol is wide (6 modules), or up to the line's end (the
// picture's edge or the window's). The wide bars of a 1-D code after
// chance patterns are neither.
bool IntoGround(const std::vector<double>& e, std::size_t b, double module, double lineLength) {
    std::size_t k = b + 1;  // the dark stretch's end so far
    while (e[k] - e[b] <= 6.0 * module) {
        if (k + 1 >= e.size()) return e[k] >= lineLength;
        if (e[k + 1] - e[k] >= 0.5 * module) return false;
        k += 2;
    }
    return true;
}

// The same for a left pattern's first bar (e[b], e[b + 1]), the ground
// before it, up to the line's start.
bool IntoGroundBefore(const std::vector<double>& e, std::size_t b, double module) {
    std::size_t k = b;  // the dark stretch's start so far
    while (e[b + 1] - e[k] <= 6.0 * module) {
        if (k < 2) return e[k] <= 0.0;
        if (e[k] - e[k - 1] >= 0.5 * module) return false;
        k -= 2;
    }
    return true;
}

// The row ends on one line's edges (positions in samples from the line's
// start), read in the line's direction; at gives a position's point.
template <typename At>
void FindRowEnds(const std::vector<double>& e, double lineLength, int32_t direction, bool ground, At at,
                 std::vector<RowEnd>* ends, int32_t* hits) {
    const int32_t n = static_cast<int32_t>(e.size());
    for (int32_t j = 0; j + 14 < n; j += 2) {
        // Left end: space (or the line's start) before a pattern of 10
        // modules, then a codeword of 17. Where the symbol has no quiet
        // zone on a ground as dark as its bars, the pattern's first bar
        // runs on into the ground: its width is then what the codeword's
        // module leaves of the pattern's 10 modules.
        const double rap = e[j + 6] - e[j], word = e[j + 14] - e[j + 6];
        // A first bar wider than that by most of a module, with the ground
        // dark beyond it, is taken so even where the whole still agrees
        // with the codeword's module (a 25 % tolerance), which would put
        // the edge modules out.
        double first = e[j + 1] - e[j];
        bool left = false;
        const double inferred = 10.0 * word / 17.0 - (e[j + 6] - e[j + 1]);
        if (ground && inferred >= 0.6 * word / 17.0 && first > inferred + 0.7 * word / 17.0 &&
            IntoGroundBefore(e, static_cast<std::size_t>(j), word / 17.0)) {
            first = inferred;
            left = true;
        } else if (Agree(rap / 10.0, word / 17.0)) {
            const double before = j == 0 ? e[0] : e[j] - e[j - 1];
            left = before >= 0.7 * (rap + word) / 27.0 || e[j] == 0.0;
        }
        if (left) {
            const double module = (first + e[j + 6] - e[j + 1] + word) / 27.0;
            if (module >= 0.8) {
                double widths[kRapElements];
                widths[0] = first;
                for (int m = 1; m < kRapElements; ++m) widths[m] = e[j + m + 1] - e[j + m];
                const int32_t id = RapFromWidths(widths, RapSet::Side);
                const int32_t table = id > 0 ? TableOfCodeword(&e[j + 6]) : -1;
                if (table >= 0) {
                    ++*hits;
                    if (ends->size() < kMaxRowEnds)
                        ends->push_back(RowEnd{at(e[j + 1] - first), module, direction, false, id, table, false});
                }
            }
        }
        // Right end: a codeword, a pattern, the stop bar, then space (or
        // the line's end); or a stop bar that runs on into a dark ground,
        // one module wide as the codeword and pattern measure it.
        if (j + 15 >= n) continue;
        const double word2 = e[j + 8] - e[j], rap2 = e[j + 14] - e[j + 8];
        double stop = e[j + 15] - e[j + 14];
        if (!Agree(rap2 / 10.0, word2 / 17.0)) continue;
        if (ground && stop > 1.8 * (word2 + rap2) / 27.0 &&
            IntoGround(e, static_cast<std::size_t>(j + 14), (word2 + rap2) / 27.0, lineLength)) {
            stop = (word2 + rap2) / 27.0;
        } else {
            const double after = j + 16 < n ? e[j + 16] - e[j + 15] : lineLength - e[j + 15];
            if (after < 0.7 * (word2 + rap2 + stop) / 28.0 && e[j + 15] != lineLength) continue;
        }
        const double module = (word2 + rap2 + stop) / 28.0;
        if (module < 0.8 || stop < 0.5 * module || stop > 1.8 * module) continue;
        double widths[kRapElements];
        for (int m = 0; m < kRapElements; ++m) widths[m] = e[j + 9 + m] - e[j + 8 + m];
        const int32_t id = RapFromWidths(widths, RapSet::Side);
        if (id == 0) continue;
        const int32_t table = TableOfCodeword(&e[j]);
        if (table < 0) continue;
        ++*hits;
        if (ends->size() < kMaxRowEnds)
            ends->push_back(RowEnd{at(e[j + 14] + stop), module, direction, true, id, table, false});
    }
}

// The row ends of every line of every reading direction. False when the
// budget stopped the scan.
bool ScanLines(const BinaryImage& binary, const MicroLocateOptions& options, const std::vector<double>& angles,
               std::vector<RowEnd>* ends, int32_t* hits) {
    const int32_t w = binary.width, h = binary.height;
    const double spacing = std::max(1.0, options.lineSpacing);
    // The lines cover the window (or the picture) from its centre out.
    Point centre{0.5 * w, 0.5 * h};
    double reach = 0.5 * PortableHypot(static_cast<double>(w), static_cast<double>(h)) + 1.0;
    if (options.window != nullptr) {
        const LineWindow& win = *options.window;
        const double a = 0.5 * (win.lo[0] + win.hi[0]), b = 0.5 * (win.lo[1] + win.hi[1]);
        centre = Point{win.origin.x + a * win.axis[0].x + b * win.axis[1].x,
                       win.origin.y + a * win.axis[0].y + b * win.axis[1].y};
        reach = std::min(reach, 0.5 * PortableHypot(win.hi[0] - win.lo[0], win.hi[1] - win.lo[1]) + 1.0);
    }
    std::vector<uint8_t> samples;
    std::vector<double> edges;
    LineRuns runs;
    int32_t lines = 0;
    for (std::size_t k = 0; k < angles.size(); ++k) {
        const Point d{PortableCos(angles[k]), PortableSin(angles[k])};
        for (double o = -reach; o <= reach; o += spacing) {
            if (++lines % kLinesPerLook == 0 && options.budget != nullptr && options.budget->Spent())
                return false;
            const Point origin{centre.x - o * d.y, centre.y + o * d.x};
            double t0, t1;
            if (!ClipLine(origin, d, w, h, options.window, &t0, &t1) || t1 - t0 < 30.0) continue;
            WalkLine(binary, options.barValue, origin, d, t0, t1, &samples, &runs);
            EdgesOf(runs, &edges);
            if (edges.size() < 15) continue;
            const double first = t0 + runs.skipped;
            FindRowEnds(edges, runs.count, static_cast<int32_t>(k), options.groundEnds,
                        [&](double s) { return Point{origin.x + (first + s) * d.x, origin.y + (first + s) * d.y}; },
                        ends, hits);
        }
    }
    return true;
}

// A straight edge of row ends: the point at distance s down the symbol
// (along `down` from ref), fitted as along = alpha + beta s; the rows'
// distances fitted as s = top + rowStep (row + 0.5).
struct EdgeFit {
    double alpha = 0.0, beta = 0.0;
    double top = 0.0, rowStep = 0.0;
    bool hasStep = false;
};

EdgeFit FitOnce(const std::vector<const RowEnd*>& ends, const std::vector<int32_t>& rows,
                const std::vector<bool>& keep, Point ref, Point d, Point down) {
    EdgeFit fit;
    double n = 0, sr = 0, ss = 0, srr = 0, srs = 0, sa = 0, sas = 0, sss = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (!keep[i]) continue;
        const double px = ends[i]->p.x - ref.x, py = ends[i]->p.y - ref.y;
        const double s = px * down.x + py * down.y;
        const double a = px * d.x + py * d.y;
        const double r = rows[i] + 0.5;
        n += 1;
        sr += r;
        ss += s;
        srr += r * r;
        srs += r * s;
        sa += a;
        sas += a * s;
        sss += s * s;
    }
    if (n < 1) return fit;
    const double rowVar = srr - sr * sr / n;
    if (rowVar > 1e-9) {
        fit.rowStep = (srs - sr * ss / n) / rowVar;
        fit.hasStep = fit.rowStep > 0.0;
    }
    if (!fit.hasStep) fit.rowStep = 0.0;
    const double sVar = sss - ss * ss / n;
    fit.beta = sVar > 1e-9 ? (sas - sa * ss / n) / sVar : 0.0;
    if (std::fabs(fit.beta) > 0.5) fit.beta = 0.0;
    fit.alpha = (sa - fit.beta * ss) / n;
    fit.top = (ss - fit.rowStep * sr) / n;
    return fit;
}

// The fit, twice more without the ends it leaves furthest out: a chance
// match of a pattern elsewhere on a line crossing two rows lies off the
// edge, or in another row than its pattern says.
EdgeFit FitEdge(const std::vector<const RowEnd*>& ends, const std::vector<int32_t>& rows, Point ref, Point d,
                Point down, double module) {
    std::vector<bool> keep(ends.size(), true);
    // First the edge across at the median of the ends' places along.
    std::vector<double> along;
    for (const RowEnd* e : ends) along.push_back((e->p.x - ref.x) * d.x + (e->p.y - ref.y) * d.y);
    std::vector<double> sorted = along;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < ends.size(); ++i) keep[i] = std::fabs(along[i] - median) <= 3.0 * module;
    EdgeFit fit = FitOnce(ends, rows, keep, ref, d, down);
    for (const double limit : {2.0, 1.0}) {
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const double px = ends[i]->p.x - ref.x, py = ends[i]->p.y - ref.y;
            const double s = px * down.x + py * down.y;
            const double a = px * d.x + py * d.y;
            const bool onEdge = std::fabs(a - fit.alpha - fit.beta * s) <= limit * module;
            const bool inRow = !fit.hasStep || std::fabs(s - fit.top - fit.rowStep * (rows[i] + 0.5)) <=
                                                   0.5 * limit * fit.rowStep + 0.5 * module;
            keep[i] = onEdge && inRow;
        }
        bool any = false;
        for (const bool k : keep) any = any || k;
        if (!any) break;
        fit = FitOnce(ends, rows, keep, ref, d, down);
    }
    return fit;
}

// The column count whose row width is nearest to `along` pixels.
int32_t NearestColumns(double along, double module) {
    int32_t best = 1;
    for (int32_t c = 2; c <= kMicroMaxColumns; ++c)
        if (std::fabs(along - MicroRowModules(c) * module) < std::fabs(along - MicroRowModules(best) * module)) best = c;
    return best;
}

// The frame a seed's neighbourhood gives, if the row ends there fit one
// version of some column count on both sides.
bool FrameAround(std::vector<RowEnd>& ends, std::size_t from, std::size_t to, std::size_t seed,
                 const std::vector<double>& angles, MicroFrame* frame) {
    const RowEnd& s = ends[seed];
    const double angle = angles[static_cast<std::size_t>(s.direction)];
    const Point d{PortableCos(angle), PortableSin(angle)};
    const Point down{-d.y, d.x};
    struct Choice {
        int32_t version = -1;
        int32_t score = 0;
    } best;
    std::vector<std::size_t> near;
    for (int32_t columns = 1; columns <= kMicroMaxColumns; ++columns) {
        const double width = MicroRowModules(columns) * s.module;
        near.clear();
        int32_t rights = 0;
        for (std::size_t i = from; i < to; ++i) {
            const RowEnd& e = ends[i];
            if (e.used || e.direction != s.direction || !Agree(e.module, s.module)) continue;
            const double px = e.p.x - s.p.x, py = e.p.y - s.p.y;
            const double along = px * d.x + py * d.y, across = std::fabs(px * down.x + py * down.y);
            if (across > 3.0 * width) continue;
            const double expected = e.right ? width : 0.0;
            if (std::fabs(along - expected) > 0.12 * across + 0.15 * width + 2.0 * s.module) continue;
            // A right end belongs to the width it is nearest: three and
            // four columns share their pattern sequences.
            if (e.right && NearestColumns(along, s.module) != columns) continue;
            near.push_back(i);
            rights += e.right ? 1 : 0;
        }
        if (rights == 0) continue;
        for (int32_t v = 0; v < kMicroVersionCount; ++v) {
            const MicroVersion& version = kMicroVersions[v];
            if (version.columns != columns) continue;
            int32_t left = 0, right = 0;
            for (const std::size_t i : near) {
                const RowEnd& e = ends[i];
                const int32_t row = RowOfRap(version, e.right ? 2 : 0, e.rap);
                if (row < 0 || TableBelow(version.firstTable, row) != e.table) continue;
                (e.right ? right : left) += 1;
            }
            // Two ends a side at least: the fine lines, 2 pixels apart and
            // within 1.5 degrees of the rows, see both ends of most rows,
            // where a lone chance match on a busy picture seldom has a
            // second one beside it.
            if (left < 2 || right < 2 || left + right < 5) continue;
            if (left + right > best.score) best = Choice{v, left + right};
        }
    }
    if (best.version < 0) return false;
    const MicroVersion& version = kMicroVersions[best.version];
    const double width = MicroRowModules(version.columns) * s.module;
    std::vector<const RowEnd*> side[2];
    std::vector<int32_t> rows[2];
    double moduleSum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        RowEnd& e = ends[i];
        if (e.used || e.direction != s.direction || !Agree(e.module, s.module)) continue;
        const double px = e.p.x - s.p.x, py = e.p.y - s.p.y;
        const double along = px * d.x + py * d.y, across = std::fabs(px * down.x + py * down.y);
        if (across > 3.0 * width) continue;
        if (std::fabs(along - (e.right ? width : 0.0)) > 0.12 * across + 0.15 * width + 2.0 * s.module) continue;
        if (e.right && NearestColumns(along, s.module) != version.columns) continue;
        const int32_t row = RowOfRap(version, e.right ? 2 : 0, e.rap);
        if (row < 0 || TableBelow(version.firstTable, row) != e.table) continue;
        side[e.right ? 1 : 0].push_back(&e);
        rows[e.right ? 1 : 0].push_back(row);
        moduleSum += e.module;
        e.used = true;
    }
    EdgeFit fits[2];
    const double module = moduleSum / static_cast<double>(side[0].size() + side[1].size());
    for (int k = 0; k < 2; ++k) fits[k] = FitEdge(side[k], rows[k], s.p, d, down, module);
    // A side whose ends all lie in one row takes the other side's row
    // height; with neither, rows two modules high.
    for (int k = 0; k < 2; ++k) {
        if (fits[k].hasStep) continue;
        const EdgeFit& other = fits[1 - k];
        const double step = other.hasStep ? other.rowStep : 2.0 * module;
        double sr = 0.0, ss = 0.0;
        for (std::size_t i = 0; i < side[k].size(); ++i) {
            const double px = side[k][i]->p.x - s.p.x, py = side[k][i]->p.y - s.p.y;
            ss += px * down.x + py * down.y;
            sr += rows[k][i] + 0.5;
        }
        const double n = static_cast<double>(side[k].size());
        fits[k].rowStep = step;
        fits[k].top = (ss - step * sr) / n;
    }
    auto point = [&](const EdgeFit& f, double across) {
        const double along = f.alpha + f.beta * across;
        return Point{s.p.x + along * d.x + across * down.x, s.p.y + along * d.y + across * down.y};
    };
    frame->corners.topLeft = point(fits[0], fits[0].top);
    frame->corners.bottomLeft = point(fits[0], fits[0].top + version.rows * fits[0].rowStep);
    frame->corners.topRight = point(fits[1], fits[1].top);
    frame->corners.bottomRight = point(fits[1], fits[1].top + version.rows * fits[1].rowStep);
    frame->moduleWidth = module;
    frame->columns = version.columns;
    frame->version = best.version;
    frame->rowEnds = static_cast<int32_t>(side[0].size() + side[1].size());
    return true;
}

}  // namespace

std::vector<MicroFrame> LocateMicroSymbols(const BinaryImage& binary, const MicroLocateOptions& options,
                                           MicroLocateStats* stats) {
    MicroLocateStats seen;
    std::vector<MicroFrame> frames;
    if (!IsWholeView(binary)) {
        if (stats != nullptr) *stats = seen;
        return frames;
    }
    std::vector<double> angles = options.angles;
    if (angles.empty()) {
        const int32_t directions = std::max<int32_t>(1, options.directions);
        for (int32_t k = 0; k < 2 * directions; ++k) angles.push_back(kPi * k / directions);
    }
    std::vector<RowEnd> ends;
    if (!ScanLines(binary, options, angles, &ends, &seen.hits)) {
        seen.stopped = true;
        if (stats != nullptr) *stats = seen;
        return frames;
    }
    // The ends of one reading direction side by side: a symbol's ends are
    // looked for among those of its seed's direction only.
    std::stable_sort(ends.begin(), ends.end(),
                     [](const RowEnd& a, const RowEnd& b) { return a.direction < b.direction; });
    for (std::size_t from = 0; from < ends.size();) {
        int32_t seeds = 0;
        std::size_t to = from;
        while (to < ends.size() && ends[to].direction == ends[from].direction) ++to;
        for (std::size_t i = from; i < to && seeds < kMaxSeedsPerDirection; ++i) {
            if (ends[i].used || ends[i].right) continue;
            ++seeds;
            MicroFrame frame;
            if (FrameAround(ends, from, to, i, angles, &frame)) frames.push_back(frame);
            if (options.budget != nullptr && options.budget->Spent()) {
                if (stats != nullptr) *stats = MicroLocateStats{seen.hits, true};
                return {};
            }
        }
        from = to;
    }
    std::stable_sort(frames.begin(), frames.end(),
                     [](const MicroFrame& a, const MicroFrame& b) { return a.rowEnds > b.rowEnds; });
    if (frames.size() > options.maxFrames) frames.resize(options.maxFrames);
    if (stats != nullptr) *stats = seen;
    return frames;
}

}  // namespace engine
}  // namespace bz
