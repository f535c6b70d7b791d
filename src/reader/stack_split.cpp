#include "reader/stack_split.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "reader/grid_scan.h"
#include "reader/homography.h"
#include "reader/one_sided_read.h"
#include "reader/read_results.h"
#include "reader/symbol_read.h"
#include "core/portable_math.h"

namespace bz {
namespace engine {
namespace {

// How far (in modules) the start pattern may lie from the outline's edge.
constexpr double kSearchModules = 2.0;
// Lines in a row that must name the same row before it counts: a single
// misread indicator does not cut a symbol.
constexpr int32_t kAgreeingLines = 2;
// More lines than this (an outline taller than any picture's symbol) are
// not looked at.
constexpr double kMaxLines = 8000.0;

double Distance(Point a, Point b) { return PortableHypot(a.x - b.x, a.y - b.y); }

// The row the left row indicator on line v names, or -1: its cluster gives
// the row modulo 3, its value divided by 30 the row divided by 3.
int32_t IndicatorRowOnLine(const BinaryImage& binary, const Homography& map, double v, double widthModules,
                           std::vector<double>* edges, std::vector<double>* modules,
                           std::vector<float>* scratch) {
    // Only the start pattern and the indicator after it, with room around.
    ScanLineSampling sampling;
    sampling.uFrom = -kSearchModules / widthModules;
    sampling.uTo = (34.0 + 2.0 * kSearchModules) / widthModules;
    sampling.sampleCount = static_cast<int32_t>(std::ceil(4.0 * (38.0 + kSearchModules))) + 1;
    sampling.blockSamples = 32;
    edges->clear();
    SampleScanLine(GreyView{}, binary, map, v, sampling, edges, scratch);
    modules->resize(edges->size());
    for (std::size_t i = 0; i < edges->size(); ++i) (*modules)[i] = (*edges)[i] * widthModules;
    double indicatorStart = 0.0, scale = 1.0;
    if (!FindStartPattern(*modules, 0.0, kSearchModules, &indicatorStart, &scale)) return -1;
    CodewordRead read;
    if (!ReadCodewordNear(*modules, indicatorStart, 0.5 * scale, scale, -1, &read)) return -1;
    return 3 * (read.value / 30) + read.table;
}

// The frame between v0 and v1 of frame's outline (0 its top, 1 its bottom).
SymbolFrame Band(const SymbolFrame& frame, const Homography& map, double v0, double v1) {
    SymbolFrame band = frame;
    band.corners.topLeft = map.Map(0.0, v0);
    band.corners.topRight = map.Map(1.0, v0);
    band.corners.bottomRight = map.Map(1.0, v1);
    band.corners.bottomLeft = map.Map(0.0, v1);
    band.hasMended = false;
    band.mended = band.corners;
    return band;
}

// The start edge along a frame's left side, reading towards its right.
LoneEdge LeftEdgeOf(const SymbolFrame& frame) {
    const Quad& q = frame.corners;
    const double ex = q.bottomLeft.x - q.topLeft.x, ey = q.bottomLeft.y - q.topLeft.y;
    const double length = std::max(1e-9, PortableHypot(ex, ey));
    double nx = -ey / length, ny = ex / length;
    const double rightX = 0.5 * (q.topRight.x + q.bottomRight.x) - q.topLeft.x;
    const double rightY = 0.5 * (q.topRight.y + q.bottomRight.y) - q.topLeft.y;
    if (nx * rightX + ny * rightY < 0) {
        nx = -nx;
        ny = -ny;
    }
    return LoneEdge{kStartGuard, q.topLeft, q.bottomLeft, nx, ny, frame.moduleWidth, 0};
}

// Modules of the frame SplitStackedFrame is given round a lone start edge:
// room for the start pattern, the left indicator and the search beyond.
constexpr double kEdgeFrameModules = 40.0;

}  // namespace

std::vector<SymbolFrame> SplitStackedFrame(const BinaryImage& binary, const SymbolFrame& frame,
                                           const Budget& budget) {
    std::vector<SymbolFrame> parts;
    Homography map{};
    if (!(frame.moduleWidth > 0.0) || !HomographyFromUnitSquare(frame.corners, &map)) return parts;
    const Quad& q = frame.corners;
    const double height = std::max(Distance(q.topLeft, q.bottomLeft), Distance(q.topRight, q.bottomRight));
    const double widthModules =
        0.5 * (Distance(q.topLeft, q.topRight) + Distance(q.bottomLeft, q.bottomRight)) / frame.moduleWidth;
    if (!(height >= 2.0) || !(widthModules >= 34.0) || !std::isfinite(widthModules)) return parts;
    const int32_t lines = static_cast<int32_t>(std::min(kMaxLines, std::ceil(height)));

    // Runs of lines that name one row; a cut where a run names row 0 after
    // the symbol so far reached row 2 or more.
    std::vector<double> edges, modules;
    std::vector<float> scratch;
    std::vector<double> cuts;  // v of each cut
    int32_t highest = -1;      // highest row agreed in the current symbol
    double lastV = 0.0;        // v of the current symbol's last agreeing line
    int32_t runRow = -1, runLength = 0;
    double runFirstV = 0.0;
    for (int32_t l = 0; l < lines; ++l) {
        if (l % 64 == 0 && budget.Spent()) return {};
        const double v = (l + 0.5) / lines;
        const int32_t row = IndicatorRowOnLine(binary, map, v, widthModules, &edges, &modules, &scratch);
        if (row < 0) continue;
        if (row == runRow) {
            ++runLength;
        } else {
            runRow = row;
            runLength = 1;
            runFirstV = v;
        }
        if (runLength < kAgreeingLines) continue;
        // A symbol of 3 rows or more before, row 0 of the next after.
        if (runRow == 0 && highest >= 2) {
            if (cuts.size() + 1 >= kMaxStackedSymbols) break;
            cuts.push_back(0.5 * (lastV + runFirstV));
            highest = runRow;
        }
        highest = std::max(highest, runRow);
        lastV = v;
    }
    if (cuts.empty()) return parts;
    double from = 0.0;
    for (const double cut : cuts) {
        parts.push_back(Band(frame, map, from, cut));
        from = cut;
    }
    parts.push_back(Band(frame, map, from, 1.0));
    return parts;
}

bool RowsLookStacked(const SymbolFrame& frame, const bzreader::ReadResult& read) {
    if (read.rows <= 0 || !(frame.moduleWidth > 0.0)) return false;
    const Quad& q = frame.corners;
    const double height = std::max(Distance(q.topLeft, q.bottomLeft), Distance(q.topRight, q.bottomRight));
    return height > kStackedRowModules * frame.moduleWidth * read.rows;
}

std::vector<bzreader::ReadResult> ReadStackedSymbols(GreyView picture, const BinaryImage& binary,
                                                     bool lightOnDark, uint32_t formats,
                                                     const SymbolFrame& frame, const Budget& budget) {
    std::vector<bzreader::ReadResult> read;
    // Symbols of unlike widths stacked with one side in line: that side's
    // guard patterns make one long edge, and the outline pairs it with one
    // symbol's short edge on the other side. The mended outline (the short
    // edge's corner moved out to the long one's end) runs along the whole
    // stack with both sides, so its parts are each symbol's rows; the
    // fitted outline's slanted side would cut them askew.
    std::vector<SymbolFrame> parts;
    if (frame.hasMended) {
        SymbolFrame whole = frame;
        whole.corners = frame.mended;
        parts = SplitStackedFrame(binary, whole, budget);
    }
    if (parts.empty()) parts = SplitStackedFrame(binary, frame, budget);
    // Where neither outline is cut, its far side may run too askew for
    // lines across it to read the left indicators (the far side a narrow
    // symbol's in the middle of the stack): the lines are taken square to
    // the start edge instead, and each part read from that side.
    if (parts.empty() && !budget.Spent())
        return ReadStackedAlongEdge(picture, binary, lightOnDark, formats, LeftEdgeOf(frame), {}, budget);
    for (const SymbolFrame& part : parts) {
        if (budget.Spent()) break;
        bzreader::ReadResult result;
        bool backward = false;
        if (ReadFrame(picture, binary, part, budget, &result, &backward) ||
            (!backward && !budget.Spent() &&
             ReadFromLoneEdge(picture, binary, lightOnDark, LeftEdgeOf(part), formats, false, budget, &result)))
            read.push_back(std::move(result));
    }
    return read;
}

std::vector<bzreader::ReadResult> ReadStackedAlongEdge(GreyView picture, const BinaryImage& binary,
                                                       bool lightOnDark, uint32_t formats, const LoneEdge& edge,
                                                       const std::vector<bzreader::ReadResult>& known,
                                                       const Budget& budget) {
    std::vector<bzreader::ReadResult> read;
    if (edge.kind != kStartGuard || !(edge.module > 0.0) || !std::isfinite(edge.module)) return read;
    const double width = kEdgeFrameModules * edge.module;
    SymbolFrame frame{};
    frame.corners.topLeft = edge.top;
    frame.corners.bottomLeft = edge.bottom;
    frame.corners.topRight = Point{edge.top.x + width * edge.nx, edge.top.y + width * edge.ny};
    frame.corners.bottomRight = Point{edge.bottom.x + width * edge.nx, edge.bottom.y + width * edge.ny};
    frame.moduleWidth = edge.module;
    frame.mended = frame.corners;
    for (const SymbolFrame& part : SplitStackedFrame(binary, frame, budget)) {
        if (budget.Spent()) break;
        const Quad& q = part.corners;
        const Point middle{0.25 * (q.topLeft.x + q.topRight.x + q.bottomRight.x + q.bottomLeft.x),
                           0.25 * (q.topLeft.y + q.topRight.y + q.bottomRight.y + q.bottomLeft.y)};
        if (InsideRead(known, middle) || InsideRead(read, middle)) continue;
        bzreader::ReadResult result;
        LoneEdge piece = edge;
        piece.top = q.topLeft;
        piece.bottom = q.bottomLeft;
        if (ReadFromLoneEdge(picture, binary, lightOnDark, piece, formats, false, budget, &result))
            read.push_back(std::move(result));
    }
    return read;
}

}  // namespace engine
}  // namespace bz
