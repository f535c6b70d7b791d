// One-sided reads. The lone edge gives the symbol's left (or right) side:
// its top and bottom and the reading direction square to it. Scan lines
// along that direction across the row indicator beside the edge vote for
// the layout; the data columns then say how far the rows run. A compact
// symbol shows its one-module stop bar there: the bar's points on the scan
// lines give the outline's far side, so that a symbol in perspective is
// read in its own frame. Where no stop bar closes the rows, the far side
// is taken square to the edge at the width the layout gives (a PDF417
// symbol whose other side is lost), and the grid reader marks every
// codeword it cannot read whole inside the picture as an erasure.
#include "reader/one_sided_read.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/symbol_facts.h"
#include "reader/grid_read.h"
#include "reader/grid_scan.h"
#include "reader/homography.h"
#include "reader/symbol_read.h"
#include "core/portable_math.h"

namespace bz {
namespace engine {
namespace {

constexpr double kSearchModules = 2.0;  // how far a pattern may be from where it is expected
// The strip read for the indicator: a guard pattern, the indicator and a
// little more, in modules.
constexpr double kIndicatorStripModules = 38.0;
// Scan lines at most, and the least a vote needs.
constexpr int32_t kMaxStripLines = 600;
constexpr int32_t kMinVotes = 3;
// The compact stop bar's glance: lines per strip, the bar's points the best
// strip must show on them, and how many strips are then looked at on every
// line.
constexpr int32_t kGlanceLines = 24;
constexpr int32_t kGlancePoints = 2;
constexpr int32_t kLookedStrips = 3;
// Glance points that say a strip sees the bar well (most of the glance's
// lines inside the symbol), and the lines then looked on: enough for the
// line fitted through the bar's points.
constexpr int32_t kGlanceWell = 10;
constexpr int32_t kStopLines = 150;
// Lines that vote for the layout: three votes decide a part, a few dozen
// outvote the lines a blot or a scratch misleads.
constexpr int32_t kLayoutLines = 200;
// Glance lines that must find the far side's guard pattern for it to be
// in view: a chance match on ground or print is one line's.
constexpr int32_t kFarSideLines = 4;
// How much wider than the edge's module a module at the far side may be,
// as a factor: a symbol seen at a slant (photographed, keystoned) shrinks
// toward the side farther away, and the start edge may be that side.
constexpr double kFarReach = 1.25;
// More space than a codeword holds anywhere (its widest space is 6
// modules), in modules.
constexpr double kWidestSpace = 7.0;

Point Along(Point p, const LoneEdge& edge, double modules) {
    return Point{p.x + modules * edge.module * edge.nx, p.y + modules * edge.module * edge.ny};
}

// Scan lines across the parallelogram that runs along the reading
// direction from `from` to `to` modules off the edge's line, the edge's
// top to its bottom for v 0 to 1.
struct Strip {
    Quad quad;
    Homography map;
    double widthModules;
    ScanLineSampling sampling;
};

// The strip on quad, widthModules of modules `module` across.
bool StripOn(const Quad& quad, double widthModules, double module, bool darkBars, Strip* strip) {
    strip->quad = quad;
    if (!(module > 0.0) || !HomographyFromUnitSquare(strip->quad, &strip->map)) return false;
    strip->widthModules = widthModules;
    ScanLineSampling& s = strip->sampling;
    s.uFrom = -3.0 / strip->widthModules;
    s.uTo = 1.0 + 3.0 / strip->widthModules;
    const double span = s.uTo - s.uFrom;
    const double pixels = strip->widthModules * module;
    s.sampleCount = static_cast<int32_t>(
        std::min(65536.0, std::ceil(std::max(1.25 * pixels, 4.0 * strip->widthModules) * span) + 1.0));
    s.blockSamples = std::max<int32_t>(8, static_cast<int32_t>(8.0 * s.sampleCount / (strip->widthModules * span)));
    s.darkBars = darkBars;
    return true;
}

bool MakeStrip(const LoneEdge& edge, double from, double to, bool darkBars, Strip* strip) {
    const Quad quad{Along(edge.top, edge, from), Along(edge.top, edge, to), Along(edge.bottom, edge, to),
                    Along(edge.bottom, edge, from)};
    return StripOn(quad, to - from, edge.module, darkBars, strip);
}

// How many lines cross the edge's height between v0 and v1, about one a
// pixel.
int32_t LinesOver(const LoneEdge& edge, double v0, double v1) {
    const double height = PortableHypot(edge.top.x - edge.bottom.x, edge.top.y - edge.bottom.y) * (v1 - v0);
    return std::max<int32_t>(8, std::min<int32_t>(kMaxStripLines, static_cast<int32_t>(height)));
}

// One line of the strip at v, its edges in modules from the strip's start.
void StripLine(GreyView picture, const BinaryImage& binary, const Strip& strip, double v,
               std::vector<double>* edges, std::vector<float>* scratch) {
    edges->clear();
    SampleScanLine(picture, binary, strip.map, v, strip.sampling, edges, scratch);
    for (double& e : *edges) e *= strip.widthModules;
}

// The value read most, where it has kMinVotes and twice any other's.
int32_t Decided(const int32_t (&votes)[30]) {
    int32_t best = 0;
    for (int32_t i = 1; i < 30; ++i)
        if (votes[i] > votes[best]) best = i;
    for (int32_t i = 0; i < 30; ++i)
        if (i != best && 2 * votes[i] > votes[best]) return -1;
    return votes[best] >= kMinVotes ? best : -1;
}

bool IsConvex(const Quad& q) {
    const Point p[4] = {q.topLeft, q.topRight, q.bottomRight, q.bottomLeft};
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a = p[i], b = p[(i + 1) % 4], c = p[(i + 2) % 4];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        positive += cross > 0;
        negative += cross < 0;
    }
    return positive == 4 || negative == 4;
}

// The far side of a strip moved along the edge's direction by `shift` and
// stretched by `stretch` of the edge's height about its middle: in
// perspective the rows are not square to the start edge, and lines square
// to it cross rows on their way.
bool SkewStrip(Strip* strip, const LoneEdge& edge, double shift, double stretch) {
    const double ex = edge.bottom.x - edge.top.x, ey = edge.bottom.y - edge.top.y;
    const double top = shift - 0.5 * (stretch - 1.0), bottom = shift + 0.5 * (stretch - 1.0);
    strip->quad.topRight.x += top * ex;
    strip->quad.topRight.y += top * ey;
    strip->quad.bottomRight.x += bottom * ex;
    strip->quad.bottomRight.y += bottom * ey;
    return HomographyFromUnitSquare(strip->quad, &strip->map);
}

// The symbol's top or bottom side as it leaves the edge: in perspective
// the rows are not square to the edge, and a read along lines square to
// it crosses them. Of the lines from points near the edge's end, within
// 24 degrees of the reading direction, the one with the most bar just
// inside it (the outermost row) and the least just outside (the quiet
// zone), sampled a module apart: first on a short stretch in coarse steps,
// then on `lengthModules` in fine ones. A sample off the picture counts as
// neither.
struct Side {
    Point from;
    double dx, dy;  // unit direction along the rows, away from the edge
};

int32_t SideScore(const BinaryImage& binary, Point from, double dx, double dy, double ix, double iy, double step,
                  int32_t samples) {
    int32_t score = 0;
    for (int32_t k = 1; k <= samples; ++k) {
        const double x = from.x + k * step * dx, y = from.y + k * step * dy;
        const double xi = x + 0.7 * ix, yi = y + 0.7 * iy;
        const double xo = x - 1.2 * ix, yo = y - 1.2 * iy;
        if (xi >= 0 && yi >= 0 && xi < binary.width && yi < binary.height)
            score += binary.IsBar(static_cast<int32_t>(xi), static_cast<int32_t>(yi)) ? 1 : 0;
        if (xo >= 0 && yo >= 0 && xo < binary.width && yo < binary.height)
            score -= binary.IsBar(static_cast<int32_t>(xo), static_cast<int32_t>(yo)) ? 2 : 0;
    }
    return score;
}

bool FindSide(const BinaryImage& binary, const LoneEdge& edge, bool top, double lengthModules, Side* side) {
    const double m = edge.module;
    const double ex = edge.bottom.x - edge.top.x, ey = edge.bottom.y - edge.top.y;
    const double height = PortableHypot(ex, ey);
    if (!(m > 0.0) || height < 4.0 * m) return false;
    const double ux = ex / height, uy = ey / height;
    const double inward = top ? 1.0 : -1.0;  // along the edge, into the symbol
    const double ix = inward * ux * m, iy = inward * uy * m;
    const double sense = edge.kind == kStartGuard ? 1.0 : -1.0;
    const double rx = sense * edge.nx, ry = sense * edge.ny;
    const Point end = top ? edge.top : edge.bottom;
    const double step = std::max(1.0, m);
    double bestOffset = 0.0, bestAngle = 0.0;
    int32_t best = -1;
    auto search = [&](double o0, double o1, double oStep, double a0, double a1, double aStep, double modules) {
        const int32_t samples = static_cast<int32_t>(modules * m / step);
        for (double o = o0; o <= o1 + 1e-9; o += oStep)
            for (double a = a0; a <= a1 + 1e-9; a += aStep) {
                const double c = PortableCos(a), sn = PortableSin(a);
                const double dx = c * rx - sn * ry, dy = sn * rx + c * ry;
                const Point from{end.x + o * ux * m, end.y + o * uy * m};
                const int32_t score = SideScore(binary, from, dx, dy, ix, iy, step, samples);
                if (score > best) {
                    best = score;
                    bestOffset = o;
                    bestAngle = a;
                }
            }
    };
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    search(-4.0, 4.0, 1.0, -24.0 * kDegree, 24.0 * kDegree, 2.0 * kDegree, std::min(lengthModules, 40.0));
    const double o = bestOffset, a = bestAngle;
    best = -1;
    search(o - 1.0, o + 1.0, 0.25, a - 2.0 * kDegree, a + 2.0 * kDegree, 0.5 * kDegree, lengthModules);
    // Most of a row's length is bar or space in about equal parts: a side
    // with bar on under a fifth of its inner line is no side.
    if (best < static_cast<int32_t>(0.2 * lengthModules * m / step)) return false;
    const double c = PortableCos(bestAngle), sn = PortableSin(bestAngle);
    side->from = Point{end.x + bestOffset * ux * m, end.y + bestOffset * uy * m};
    side->dx = c * rx - sn * ry;
    side->dy = sn * rx + c * ry;
    return true;
}

// The outline from the edge's side, `widthModules` along its top and bottom
// sides (turned as the layout reads: top-left first).
bool SidesOutline(const BinaryImage& binary, const LoneEdge& edge, double widthModules, Quad* outline) {
    Side top, bottom;
    if (!FindSide(binary, edge, true, widthModules, &top) || !FindSide(binary, edge, false, widthModules, &bottom))
        return false;
    const double w = widthModules * edge.module;
    const Point farTop{top.from.x + w * top.dx, top.from.y + w * top.dy};
    const Point farBottom{bottom.from.x + w * bottom.dx, bottom.from.y + w * bottom.dy};
    if (edge.kind == kStartGuard) *outline = Quad{top.from, farTop, farBottom, bottom.from};
    else *outline = Quad{farTop, top.from, bottom.from, farBottom};
    return true;
}

// What the lines of a strip show where the left indicator says a compact
// symbol's rows end: on each line that reads the start pattern and ends
// its last data codeword on an edge, the bar right after it (about a
// module wide, with two modules of space or the line's end beyond: the
// stop bar, its outer edge kept in *points) or a codeword there instead
// (a row indicator: a PDF417 symbol).
struct StopSight {
    std::vector<Point> points;
    int32_t throughData = 0;
    int32_t onCodeword = 0;
    int32_t sure = 0;  // points the picture's edge cannot have made
};

// The far side may be taller than the near one (perspective): the lines
// run from a quarter of the edge's height above it to a quarter below.
constexpr double kStopV0 = -0.25, kStopV1 = 1.25;

// Looks on `lines` lines of the strip (at least 2).
bool LookForStop(GreyView picture, const BinaryImage& binary, const Strip& strip, int32_t lines,
                 int32_t dataColumns, const Budget& budget, StopSight* sight) {
    constexpr double kV0 = kStopV0, kV1 = kStopV1;
    std::vector<double> edges;
    std::vector<float> scratch;
    for (int32_t l = 0; l < lines; ++l) {
        if (l % 64 == 0 && budget.Spent()) return false;
        const double v = kV0 + (kV1 - kV0) * l / (lines - 1);
        StripLine(picture, binary, strip, v, &edges, &scratch);
        double next = 17.0, scale = 1.0;
        if (!FindStartPattern(edges, 0.0, kSearchModules, &next, &scale)) continue;
        // As the grid reader walks a line: a codeword missed is stepped over.
        bool exact = true;
        for (int32_t k = 1; k <= dataColumns + 1; ++k) {
            CodewordRead read;
            if (ReadCodewordNear(edges, next, exact ? 0.5 * scale : kSearchModules * scale, scale, -1, &read)) {
                exact = read.endOnEdge;
                if (exact) scale = std::min(1.25, std::max(0.8, (read.end - read.start) / 17.0));
                next = read.end;
            } else {
                next += 17.0 * scale;
                exact = false;
            }
        }
        if (!exact) continue;
        ++sight->throughData;
        // A right indicator there (a PDF417 symbol) is a codeword, though
        // its first bar may be a module wide with space after it.
        CodewordRead read;
        if (ReadCodewordNear(edges, next, 0.5 * scale, scale, -1, &read)) {
            ++sight->onCodeword;
            continue;
        }
        // The bar that starts where the last codeword ended.
        const auto at = std::lower_bound(edges.begin(), edges.end(), next - 0.5 * scale);
        std::size_t j = static_cast<std::size_t>(at - edges.begin());
        if (j % 2 == 1) ++j;
        if (j + 1 < edges.size() && std::fabs(edges[j] - next) <= 0.5 * scale) {
            const double bar = edges[j + 1] - edges[j];
            const double beyond = j + 2 < edges.size() ? edges[j + 2] - edges[j + 1] : 1e9;
            // A PDF417 symbol cut off inside its right indicator shows the
            // indicator's first bar, and the picture's border pixels
            // carried on past the edge look like quiet zone. The bar is
            // sure where the picture holds more space past it than any
            // codeword's (6 modules), or holds where that indicator would
            // end (a whole indicator reads as a codeword); otherwise it
            // only counts where it shows on nearly every line (see
            // FindCompactStop).
            auto inPicture = [&](double modules) {
                const Point p = strip.map.Map((edges[j + 1] + modules * scale) / strip.widthModules, v);
                return p.x >= 0.0 && p.y >= 0.0 && p.x < picture.width && p.y < picture.height;
            };
            if (bar >= 0.4 * scale && bar <= 1.8 * scale && beyond >= 1.7 * scale) {
                sight->points.push_back(strip.map.Map(edges[j + 1] / strip.widthModules, v));
                if ((beyond >= kWidestSpace * scale && inPicture(kWidestSpace)) || inPicture(kCodewordModules))
                    ++sight->sure;
            }
        }
    }
    return true;
}

// Where the bar whose outer edge runs through (px, py) along (ex, ey) ends
// on the side `sense`, walking half a module inside it (against the
// reading direction) from t0: the last point still on the bar.
double WalkBar(const BinaryImage& binary, const LoneEdge& edge, double px, double py, double ex, double ey,
               double t0, int sense) {
    const double inset = 0.5 * edge.module;
    const double bx = px - inset * edge.nx, by = py - inset * edge.ny;
    const double gap = std::max(2.0, 0.6 * edge.module);
    const double limit = 4.0 * PortableHypot(edge.bottom.x - edge.top.x, edge.bottom.y - edge.top.y);
    double last = t0;
    for (double t = t0; std::fabs(t - t0) < limit; t += sense * 0.5) {
        const double x = bx + t * ex, y = by + t * ey;
        if (x < 0 || y < 0 || x >= binary.width || y >= binary.height) break;
        if (binary.IsBar(static_cast<int32_t>(x), static_cast<int32_t>(y)))
            last = t;
        else if (std::fabs(t - last) >= gap)
            break;
    }
    return last;
}

// The compact stop bar where the left indicator says the rows end, looked
// for on strips square to the edge and, where those show too little of it,
// on strips whose far side is moved and stretched along the edge. Where
// most lines that read through the data end on the bar and few on a
// codeword, the line fitted through the bar's outer edge is the outline's
// right side, its ends where a walk along the bar finds it ends. False
// where no such bar closes the rows.
bool FindCompactStop(GreyView picture, const BinaryImage& binary, bool darkBars, const LoneEdge& edge,
                     int32_t dataColumns, const Budget& budget, Quad* outline) {
    const double width = RowWidthModules(RowShape::Compact, dataColumns);
    // In perspective the modules far from the edge are wider than the
    // edge's: the strip reaches past where the edge's module puts the bar.
    const double reach = kFarReach * width + 4.0;
    Strip square;
    if (!MakeStrip(edge, 0.0, reach, darkBars, &square)) return false;
    // Most lines through the data end on a sure bar; or, where the
    // picture's edge comes soon after the bar, nearly every line shows it:
    // a PDF417 symbol cut there would need every row's right indicator to
    // start with a one-module bar and a space as wide as that margin.
    auto enough = [](const StopSight& s) {
        const int32_t onBar = static_cast<int32_t>(s.points.size());
        return onBar >= 4 && onBar > 2 * s.onCodeword &&
               (2 * s.sure >= s.throughData || 10 * onBar >= 9 * s.throughData);
    };
    constexpr double kShifts[] = {0.0, -0.08, 0.08, -0.16, 0.16};
    constexpr double kStretches[] = {1.0, 0.85, 1.15};
    constexpr int32_t kStrips = 16;  // 15 square or skewed, one along the sides
    Strip strips[kStrips];
    int32_t glanced[kStrips] = {};
    int32_t order[kStrips];
    // A glance over every strip on a few lines first: each line samples the
    // symbol's whole width, so looking on every line of every strip costs
    // more than reading the symbol. The square strip sees most stop bars;
    // the skewed ones are for symbols in perspective.
    int32_t made = 0;
    for (const double stretch : kStretches) {
        for (const double shift : kShifts) {
            Strip strip = square;
            if ((shift != 0.0 || stretch != 1.0) && !SkewStrip(&strip, edge, shift, stretch)) continue;
            StopSight sight;
            if (!LookForStop(picture, binary, strip, kGlanceLines, dataColumns, budget, &sight)) return false;
            strips[made] = strip;
            glanced[made] = static_cast<int32_t>(sight.points.size());
            order[made] = made;
            ++made;
        }
        // Strips of one stretch that see the bar well: the rows run about
        // square to the edge or sheared only, and no other stretch is
        // needed.
        if (made > 0 && *std::max_element(glanced, glanced + made) >= kGlanceWell) break;
    }
    // None sees the bar: the rows may run well off square to the edge
    // (perspective); a strip along the symbol's top and bottom sides
    // follows them.
    if (made == 0 || *std::max_element(glanced, glanced + made) < kGlancePoints) {
        Quad along;
        Strip strip;
        StopSight sight;
        if (SidesOutline(binary, edge, reach, &along) && IsConvex(along) &&
            StripOn(along, reach, edge.module, darkBars, &strip)) {
            if (!LookForStop(picture, binary, strip, kGlanceLines, dataColumns, budget, &sight)) return false;
            strips[made] = strip;
            glanced[made] = static_cast<int32_t>(sight.points.size());
            order[made] = made;
            ++made;
        }
    }
    std::stable_sort(order, order + made, [&](int32_t a, int32_t b) { return glanced[a] > glanced[b]; });
    // A compact symbol's bar shows on a few of the glance's lines; a
    // PDF417 symbol whose right part is lost shows none, or a chance one.
    if (made == 0 || glanced[order[0]] < kGlancePoints) return false;
    // Then every line of the strips that showed most of the bar, until one
    // shows enough of it.
    const int32_t lines = std::min(kStopLines, LinesOver(edge, kStopV0, kStopV1));
    StopSight best;
    for (int32_t k = 0; k < std::min(made, kLookedStrips) && !enough(best); ++k) {
        if (glanced[order[k]] < kGlancePoints) break;
        StopSight sight;
        if (!LookForStop(picture, binary, strips[order[k]], lines, dataColumns, budget, &sight)) return false;
        if (sight.points.size() > best.points.size()) best = std::move(sight);
    }
    if (!enough(best)) return false;
    std::vector<Point>& points = best.points;

    // A line through the points (least squares across them), the points
    // more than a module off it dropped, and fitted again.
    double px = 0, py = 0, ex = 0, ey = 0;
    for (int pass = 0; pass < 2; ++pass) {
        double sx = 0, sy = 0;
        for (const Point& p : points) {
            sx += p.x;
            sy += p.y;
        }
        px = sx / points.size();
        py = sy / points.size();
        double cxx = 0, cxy = 0, cyy = 0;
        for (const Point& p : points) {
            cxx += (p.x - px) * (p.x - px);
            cxy += (p.x - px) * (p.y - py);
            cyy += (p.y - py) * (p.y - py);
        }
        const double angle = 0.5 * PortableAtan2(2 * cxy, cxx - cyy);
        ex = PortableCos(angle);
        ey = PortableSin(angle);
        if (pass == 1) break;
        std::vector<Point> kept;
        const double tolerance = std::max(1.0, edge.module);
        for (const Point& p : points)
            if (std::fabs((p.x - px) * -ey + (p.y - py) * ex) <= tolerance) kept.push_back(p);
        if (kept.size() < 4) return false;
        points.swap(kept);
    }
    double tMin = 1e300, tMax = -1e300;
    for (const Point& p : points) {
        const double t = (p.x - px) * ex + (p.y - py) * ey;
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    // The lines that read through may not reach the bar's ends.
    tMin = std::min(tMin, WalkBar(binary, edge, px, py, ex, ey, tMin, -1));
    tMax = std::max(tMax, WalkBar(binary, edge, px, py, ex, ey, tMax, +1));
    Point a{px + tMin * ex, py + tMin * ey}, b{px + tMax * ex, py + tMax * ey};
    // Top on the left of the reading direction, as the edge's.
    if ((b.x - a.x) * edge.ny - (b.y - a.y) * edge.nx > 0) std::swap(a, b);
    *outline = Quad{edge.top, a, b, edge.bottom};
    return IsConvex(*outline);
}

// Whether the guard pattern of the side opposite edge shows where a
// symbol of that many data columns has it: on a glance's lines square to
// the edge, the stop pattern where the rows of a start edge end (the start
// pattern where those of a stop edge begin), anywhere within a sixth of
// the width of where the layout puts it (perspective moves it). Such a
// symbol is whole in the picture, only its other edge was not fitted.
bool FarSideInView(GreyView picture, const BinaryImage& binary, bool darkBars, const LoneEdge& edge,
                   int32_t dataColumns, const Budget& budget) {
    const double width = RowWidthModules(RowShape::Full, dataColumns);
    const bool start = edge.kind == kStartGuard;
    Strip strip;
    if (!MakeStrip(edge, start ? 0.0 : -width - 4.0, start ? width + 4.0 : 0.0, darkBars, &strip)) return false;
    const double expected = start ? width - kStopModules : 4.0;
    const double tolerance = std::max(kSearchModules, width / 6.0);
    std::vector<double> edges;
    std::vector<float> scratch;
    int32_t found = 0;
    for (int32_t l = 0; l < kGlanceLines; ++l) {
        if (l % 8 == 0 && budget.Spent()) return false;
        StripLine(picture, binary, strip, (l + 0.5) / kGlanceLines, &edges, &scratch);
        double at = 0.0, scale = 1.0;
        found += start ? FindStopPattern(edges, expected, tolerance, &at, &scale)
                       : FindStartPattern(edges, expected, tolerance, &at, &scale);
    }
    return found >= kFarSideLines;
}

// Reads the frame as shape says and, where its rows run backwards, as a
// mirrored symbol's.
bool ReadShaped(GreyView picture, const BinaryImage& binary, const Quad& outline, double module,
                const GridShape& shape, const Budget& budget, bzreader::ReadResult* result) {
    SymbolFrame frame{};
    frame.corners = outline;
    frame.moduleWidth = module;
    bool backward = false;
    if (ReadFrame(picture, binary, frame, budget, result, &backward, shape)) return true;
    if (!backward || budget.Spent()) return false;
    if (!ReadFrame(picture, binary, Mirrored(frame), budget, result, &backward, shape)) return false;
    result->mirrored = true;
    return true;
}

// Where the outline square to the edge reads nothing: the outline along
// the symbol's top and bottom sides, where they are found and differ from
// it (perspective).
bool ReadAlongSides(GreyView picture, const BinaryImage& binary, const LoneEdge& edge, double widthModules,
                    const GridShape& shape, const Budget& budget, bzreader::ReadResult* result) {
    Quad outline;
    if (budget.Spent() || !SidesOutline(binary, edge, widthModules, &outline) || !IsConvex(outline)) return false;
    return ReadShaped(picture, binary, outline, edge.module, shape, budget, result);
}

}  // namespace

bool ReadSideLayout(GreyView picture, const BinaryImage& binary, bool lightOnDark, const LoneEdge& edge,
                    SideLayout* layout) {
    const bool start = edge.kind == kStartGuard;
    Strip strip;
    if (!MakeStrip(edge, start ? 0.0 : -kIndicatorStripModules, start ? kIndicatorStripModules : 0.0,
                   !lightOnDark, &strip))
        return false;
    // Votes for (rows - 1) / 3, 3 level + (rows - 1) % 3 and columns - 1,
    // by cluster table: the left indicator carries them in that order, the
    // right one starting with the columns.
    int32_t rowsPart[30] = {}, levelPart[30] = {}, columnsPart[30] = {};
    int32_t(*const leftTarget[3])[30] = {&rowsPart, &levelPart, &columnsPart};
    int32_t(*const rightTarget[3])[30] = {&columnsPart, &rowsPart, &levelPart};
    const int32_t lines = std::min(kLayoutLines, LinesOver(edge, 0.0, 1.0));
    std::vector<double> edges;
    std::vector<float> scratch;
    for (int32_t l = 0; l < lines; ++l) {
        StripLine(picture, binary, strip, (l + 0.5) / lines, &edges, &scratch);
        double at = 0.0, scale = 1.0;
        CodewordRead read;
        if (start) {
            if (!FindStartPattern(edges, 0.0, kSearchModules, &at, &scale) ||
                !ReadCodewordNear(edges, at, 0.5 * scale, scale, -1, &read))
                continue;
            ++(*leftTarget[read.table])[read.value % 30];
        } else {
            if (!FindStopPattern(edges, kIndicatorStripModules - kStopModules, kSearchModules, &at, &scale) ||
                !ReadCodewordNear(edges, at - 17.0 * scale, 0.5 * scale, scale, -1, &read))
                continue;
            ++(*rightTarget[read.table])[read.value % 30];
        }
    }
    const int32_t rowsWin = Decided(rowsPart), levelWin = Decided(levelPart), columnsWin = Decided(columnsPart);
    if (rowsWin < 0 || levelWin < 0 || columnsWin < 0) return false;
    SideLayout read;
    read.rows = 3 * rowsWin + levelWin % 3 + 1;
    read.ecLevel = levelWin / 3;
    read.dataColumns = columnsWin + 1;
    if (read.rows < kMinSymbolRows || read.rows > kMaxSymbolRows || read.ecLevel > kMaxEcLevel ||
        read.dataColumns > kMaxDataColumns)
        return false;
    const int32_t count = read.rows * read.dataColumns;
    if (count > kMaxSequenceLength || count < CheckCountOfLevel(read.ecLevel) + 1) return false;
    *layout = read;
    return true;
}

bool ReadFromLoneEdge(GreyView picture, const BinaryImage& binary, bool lightOnDark, const LoneEdge& edge,
                      uint32_t formats, bool onlyWhereLost, const Budget& budget, bzreader::ReadResult* result) {
    SideLayout layout;
    if (!ReadSideLayout(picture, binary, lightOnDark, edge, &layout) || budget.Spent()) return false;
    const int32_t columns = layout.dataColumns;
    const double fullWidth = RowWidthModules(RowShape::Full, columns);
    const bool pdf417 = (formats & bzreader::FormatFlag(bzreader::Format::Pdf417)) != 0;
    // A whole symbol's far side shows where a compact one's rows end
    // nothing: looked at first, it spares the search for the stop bar.
    if (onlyWhereLost && FarSideInView(picture, binary, !lightOnDark, edge, columns, budget)) return false;
    if (edge.kind == kStopGuard) {
        if (!pdf417) return false;
        const Quad outline{Along(edge.top, edge, -fullWidth), edge.top, edge.bottom,
                           Along(edge.bottom, edge, -fullWidth)};
        return ReadShaped(picture, binary, outline, edge.module, GridShape{RowShape::RightSide, columns}, budget,
                          result) ||
               ReadAlongSides(picture, binary, edge, fullWidth, GridShape{RowShape::RightSide, columns}, budget,
                              result);
    }
    // A stop bar where the rows end makes the symbol compact, whatever
    // else reads: a PDF417 symbol has its right indicator there.
    Quad outline;
    if (FindCompactStop(picture, binary, !lightOnDark, edge, columns, budget, &outline)) {
        if ((formats & bzreader::FormatFlag(bzreader::Format::CompactPdf417)) == 0) return false;
        // The bar's ends come from a walk along the line fitted through
        // its points, which a few points can tilt; the symbol's top and
        // bottom sides then give the outline.
        const GridShape compact{RowShape::Compact, columns};
        return ReadShaped(picture, binary, outline, edge.module, compact, budget, result) ||
               ReadAlongSides(picture, binary, edge, RowWidthModules(RowShape::Compact, columns), compact, budget,
                              result);
    }
    if (!pdf417 || budget.Spent()) return false;
    outline = Quad{edge.top, Along(edge.top, edge, fullWidth), Along(edge.bottom, edge, fullWidth), edge.bottom};
    return ReadShaped(picture, binary, outline, edge.module, GridShape{RowShape::LeftSide, columns}, budget, result) ||
           ReadAlongSides(picture, binary, edge, fullWidth, GridShape{RowShape::LeftSide, columns}, budget, result);
}

}  // namespace engine
}  // namespace bz
