#include "reader/symbol_read.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/limits.h"
#include "core/symbol_facts.h"
#include "pipeline/decode_pipeline.h"
#include "reader/grid_read.h"
#include "reader/homography.h"
#include "core/portable_math.h"

namespace bz {
namespace engine {
namespace {

void SetPayload(Payload payload, bzreader::ReadResult* result) {
    result->payload = std::move(payload.bytes);
    result->eci = std::move(payload.eci);
    result->macro = std::move(payload.macro);
}

// A levelled-picture point back in the picture as it was given: the
// levelled pixel (x, y) sampled the source at the point turned about the
// centre by the same sine and cosine.
bzreader::Point Unturn(double x, double y, const SymbolPlacement& placement, GreyView picture) {
    const double cx = picture.width * 0.5;
    const double cy = picture.height * 0.5;
    const double s = placement.turn.sine;
    const double c = placement.turn.cosine;
    bzreader::Point p;
    p.x = (x - cx) * c - (y - cy) * s + cx;
    p.y = (x - cx) * s + (y - cy) * c + cy;
    return p;
}

// The frame's outline, or where its top or bottom lies more than
// kRowsBeyond rows beyond the rows the grid read (an outline that runs on
// over a symbol stacked below or above without a gap, which has 3 rows or
// more), that side moved to the rows' own end: the result then covers its
// own symbol and not the next one, which the session would otherwise take
// for read. Less than that is left to the outline as fitted (a row's worth
// either way is the mend of a cut corner, or a slant the fit got wrong).
constexpr double kRowsBeyond = 2.0;
Quad RowsOutline(const SymbolFrame& frame, const CodewordGrid& grid) {
    Homography map{};
    const double rowV = (grid.bottomV - grid.topV) / std::max(1, grid.rows);
    const bool topOff = grid.topV > kRowsBeyond * rowV, bottomOff = grid.bottomV < 1.0 - kRowsBeyond * rowV;
    if (!(rowV > 0.0) || !(topOff || bottomOff) || !HomographyFromUnitSquare(frame.corners, &map))
        return frame.corners;
    Quad q = frame.corners;
    if (topOff) {
        q.topLeft = map.Map(0.0, grid.topV);
        q.topRight = map.Map(1.0, grid.topV);
    }
    if (bottomOff) {
        q.bottomLeft = map.Map(0.0, grid.bottomV);
        q.bottomRight = map.Map(1.0, grid.bottomV);
    }
    return q;
}

double Distance(Point a, Point b) { return PortableHypot(a.x - b.x, a.y - b.y); }

// Where the lines through a, b and through c, d meet; a where they are
// parallel.
Point Meet(Point a, Point b, Point c, Point d) {
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double det = rx * sy - ry * sx;
    if (std::fabs(det) < 1e-12) return a;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / det;
    return Point{a.x + t * rx, a.y + t * ry};
}

// The frame's outline with its cut side (the side where the mended outline
// moved the short guard pattern's corner out to the long one's end) put
// through the short pattern's end instead, parallel to the opposite side:
// what the symbol is where the long pattern is that of several symbols in
// line, stacked without a gap. False where no side was mended.
bool ClippedOutline(const SymbolFrame& frame, Quad* clipped) {
    const Quad& f = frame.corners;
    const Quad& m = frame.mended;
    const double moved = std::max(1.0, frame.moduleWidth);
    const double topMove = std::max(Distance(f.topLeft, m.topLeft), Distance(f.topRight, m.topRight));
    const double bottomMove =
        std::max(Distance(f.bottomLeft, m.bottomLeft), Distance(f.bottomRight, m.bottomRight));
    if ((topMove > moved) == (bottomMove > moved)) return false;
    Quad q = m;
    if (topMove > moved) {
        // The short pattern's corner: the one the mend moved the most.
        const Point end = Distance(f.topLeft, m.topLeft) > Distance(f.topRight, m.topRight) ? f.topLeft : f.topRight;
        const Point along{end.x + m.bottomRight.x - m.bottomLeft.x, end.y + m.bottomRight.y - m.bottomLeft.y};
        q.topLeft = Meet(m.topLeft, m.bottomLeft, end, along);
        q.topRight = Meet(m.topRight, m.bottomRight, end, along);
    } else {
        const Point end =
            Distance(f.bottomLeft, m.bottomLeft) > Distance(f.bottomRight, m.bottomRight) ? f.bottomLeft : f.bottomRight;
        const Point along{end.x + m.topRight.x - m.topLeft.x, end.y + m.topRight.y - m.topLeft.y};
        q.bottomLeft = Meet(m.topLeft, m.bottomLeft, end, along);
        q.bottomRight = Meet(m.topRight, m.bottomRight, end, along);
    }
    // Still a symbol's outline: rows at least a module high between the
    // two sides.
    if (Distance(q.topLeft, q.bottomLeft) < 3.0 * moved || Distance(q.topRight, q.bottomRight) < 3.0 * moved)
        return false;
    *clipped = q;
    return true;
}

// Sets *backward (and reads nothing) where the row indicators count the
// rows from the outline's bottom: a symbol seen from behind, whose frame
// needs top and bottom swapped (see Mirrored). shape as for
// ReadCodewordGrid.
bool ReadFrameWith(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame,
                   double lineSpacing, const Budget& budget, const GridShape& shape,
                   bzreader::ReadResult* result, bool* backward, SampledLines* lines = nullptr) {
    CodewordGrid grid;
    if (!ReadCodewordGrid(picture, binary, frame, &grid, lineSpacing, &budget, shape, lines)) return false;
    if (grid.backwardLines >= 2 && grid.backwardLines > 2 * grid.forwardLines) {
        *backward = true;
        return false;
    }
    if (grid.rows <= 0 || grid.dataColumns <= 0 || grid.ecLevel < 0 || grid.ecLevel > kMaxEcLevel)
        return false;
    const int32_t count = grid.rows * grid.dataColumns;
    const int32_t ecCount = CheckCountOfLevel(grid.ecLevel);
    if (count > kMaxSequenceLength || count < ecCount + 1 ||
        static_cast<int32_t>(grid.codewords.size()) != count)
        return false;
    // Values 0 ... 928, and the unreadable mark: the erasures.
    std::vector<uint32_t> sequence(grid.codewords.begin(), grid.codewords.end());
    std::vector<uint32_t> corrected(static_cast<size_t>(kWorkArrayCapacity));
    PayloadDestination to;
    CorrectionCounts counts;
    if (DecodeSequence(sequence.data(), count, ecCount, CorrectMarkedErasures, corrected.data(),
                       to.Output(), &counts) != Status::Ok) {
        // Then with the averaged rows' guesses where the cells hold some.
        if (grid.guessed.size() != grid.codewords.size() || grid.guessed == grid.codewords) return false;
        sequence.assign(grid.guessed.begin(), grid.guessed.end());
        to = PayloadDestination();
        counts = CorrectionCounts();
        if (DecodeSequence(sequence.data(), count, ecCount, CorrectMarkedErasures, corrected.data(),
                           to.Output(), &counts) != Status::Ok)
            return false;
    }

    result->status = bzreader::Status::Ok;
    result->path = bzreader::ReadPath::Engine;
    result->format = shape.rows == RowShape::Compact ? bzreader::Format::CompactPdf417 : bzreader::Format::Pdf417;
    SetPayload(to.Finish(), result);
    result->rows = grid.rows;
    result->dataColumns = grid.dataColumns;
    result->ecLevel = grid.ecLevel;
    result->codewordsCorrected = counts.errors;
    result->erasures = counts.erasures;
    const Quad outline = RowsOutline(frame, grid);
    const Point corners[4] = {outline.topLeft, outline.topRight, outline.bottomRight, outline.bottomLeft};
    for (int i = 0; i < 4; ++i) result->corners[i] = bzreader::Point{corners[i].x, corners[i].y};
    return true;
}

}  // namespace

bool ReadWithDecoder(GreyView picture, bool lightOnDark, bzreader::ReadResult* result) {
    // Packed rows of its own, whatever the host's stride.
    std::vector<uint8_t> copy(picture.size());
    const std::size_t width = static_cast<std::size_t>(picture.width);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.row(y);
        uint8_t* to = copy.data() + static_cast<std::size_t>(y) * width;
        if (lightOnDark) {
            for (std::size_t x = 0; x < width; ++x) to[x] = static_cast<uint8_t>(255 - row[x]);
        } else {
            std::copy(row, row + width, to);
        }
    }
    std::vector<int32_t> matrix(kWorkArrayCapacity);
    std::vector<uint32_t> codewords(kWorkArrayCapacity), corrected(kWorkArrayCapacity);
    SymbolLayout layout{};
    SymbolPlacement placement{};
    if (SampleSymbol(GreyImage{copy.data(), picture.width, picture.height}, &layout, matrix.data(),
                     &placement) != Status::Ok)
        return false;
    PayloadDestination to;
    CorrectionCounts counts;
    if (DecodeSampledSymbol(&layout, matrix.data(), codewords.data(), corrected.data(), to.Output(),
                            &counts) != Status::Ok)
        return false;

    result->status = bzreader::Status::Ok;
    result->path = bzreader::ReadPath::Decoder;
    SetPayload(to.Finish(), result);
    result->rows = layout.rows;
    result->dataColumns = layout.columns - 4;
    result->ecLevel = LevelOfCheckCount(layout.ecCount);
    result->erasures = counts.erasures;
    const Borders& b = placement.borders;
    result->corners[0] = Unturn(b.left, b.top, placement, picture);
    result->corners[1] = Unturn(b.right + 1.0, b.top, placement, picture);
    result->corners[2] = Unturn(b.right + 1.0, b.bottom + 1.0, placement, picture);
    result->corners[3] = Unturn(b.left, b.bottom + 1.0, placement, picture);
    return true;
}

// Scan lines three quarters of a module apart first, and at least 2
// pixels (rows are 3 modules tall or more, so each row is crossed 4 times
// or more); where that grid does not pass the correction, every pixel row
// of the outline, then every pixel row with edges put on the module grid.
// A frame with a mended outline (a corner cut off) tries that first at
// each spacing: one guard pattern ending well short of the
// other is rarely anything else, and the outline as fitted then runs
// slanted through the rows. A grid whose rows run backwards is not read
// again.
bool ReadFrame(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame,
               const Budget& budget, bzreader::ReadResult* result, bool* backward, const GridShape& shape) {
    SymbolFrame mended = frame;
    mended.corners = frame.mended;
    const double sparse = std::max(2.0, 0.75 * frame.moduleWidth);
    *backward = false;
    // Each outline's lines of the last spacing: the read of every line
    // takes over those of the sparse read that lie where its own do, and
    // the read on the module grid below samples the same lines.
    SampledLines mendedLines, frameLines;
    for (const double spacing : {sparse, 1.0}) {
        if (budget.Spent()) return false;
        if (frame.hasMended &&
            ReadFrameWith(picture, binary, mended, spacing, budget, shape, result, backward, &mendedLines))
            return true;
        if (*backward) return false;
        if (ReadFrameWith(picture, binary, frame, spacing, budget, shape, result, backward, &frameLines)) return true;
        if (*backward) return false;
    }
    // Last, every pixel row with the edges also put on the module grid:
    // what a 1-bit picture of modules under two pixels needs. Only after
    // the reads above fail, so that a symbol they read reads as before.
    if (budget.Spent()) return false;
    GridShape onGrid = shape;
    onGrid.onModuleGrid = true;
    if (frame.hasMended && ReadFrameWith(picture, binary, mended, 1.0, budget, onGrid, result, backward, &mendedLines))
        return true;
    if (*backward) return false;
    if (ReadFrameWith(picture, binary, frame, 1.0, budget, onGrid, result, backward, &frameLines)) return true;
    // Last, where one guard pattern ends well short of the other and
    // neither outline read, the outline the short one bounds: the long one
    // may run on through symbols stacked above or below without a gap.
    SymbolFrame clipped = frame;
    if (*backward || !frame.hasMended || !ClippedOutline(frame, &clipped.corners)) return false;
    SampledLines clippedLines;  // the sparse lines, some taken over by the read of every line
    for (const double spacing : {sparse, 1.0}) {
        if (budget.Spent() || *backward) return false;
        if (ReadFrameWith(picture, binary, clipped, spacing, budget, shape, result, backward, &clippedLines))
            return true;
    }
    return false;
}

bool ReadFrameAveraged(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame, const Budget& budget,
                       bzreader::ReadResult* result, bool* backward, const GridShape& shape) {
    SymbolFrame mended = frame;
    mended.corners = frame.mended;
    const double sparse = std::max(2.0, 0.75 * frame.moduleWidth);
    *backward = false;
    GridShape averaged = shape;
    averaged.onModuleGrid = true;
    averaged.averageRows = true;
    // Every pixel row first (the rows' places from the most lines), the
    // lines' own spacing then (another set of votes beside the matches).
    SampledLines mendedLines, frameLines;
    for (const double spacing : {1.0, sparse}) {
        if (budget.Spent()) return false;
        if (frame.hasMended &&
            ReadFrameWith(picture, binary, mended, spacing, budget, averaged, result, backward, &mendedLines))
            return true;
        if (*backward) return false;
        if (ReadFrameWith(picture, binary, frame, spacing, budget, averaged, result, backward, &frameLines))
            return true;
        if (*backward) return false;
    }
    return false;
}

// A symbol seen from behind reads, along the locator's reading direction
// (start pattern to stop pattern), exactly as it was printed: flipping it
// left-right reverses both the bars of every codeword and their order in
// the row. What the flip does change is the hand of the outline: the
// locator puts "top" on the left of the reading direction, which for a
// mirrored symbol is its last row. The frame with top and bottom swapped
// is the mirrored symbol's true frame.
SymbolFrame Mirrored(const SymbolFrame& frame) {
    SymbolFrame out = frame;
    auto flip = [](const Quad& q) { return Quad{q.bottomLeft, q.bottomRight, q.topRight, q.topLeft}; };
    out.corners = flip(frame.corners);
    out.mended = flip(frame.mended);
    return out;
}

}  // namespace engine
}  // namespace bz
