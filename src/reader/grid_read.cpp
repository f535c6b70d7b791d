// The codeword grid of a located symbol. Scan lines run along the rows of
// the rectified frame, a pixel apart where the outline is tallest, so every
// symbol row is crossed by several of them. Each line is read codeword by
// codeword from the start pattern on, every codeword's first bar looked for
// near where the previous one ended, which absorbs perspective and small
// locator errors. The row indicators then vote for the layout (rows, data
// columns, level) and tell each line which row it crosses; the data
// codewords vote cell by cell, and only readings in the row's own cluster
// count.
#include "core/symbol_facts.h"
#include "reader/grid_read.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "reader/grid_scan.h"
#include "reader/homography.h"
#include "core/portable_math.h"
#include "reader/row_match.h"

namespace bz {
namespace engine {
namespace {

constexpr double kSearchModules = 2.0;  // how far a codeword's first bar may be from where it is expected
constexpr double kMaxLines = 8000.0;      // an outline taller than any picture's symbol...
constexpr double kMaxSamples = 65536.0;   // ... or wider: bounded work, a likely failure
// Edges kept over all the lines of one grid (8 bytes each): a legal symbol
// crossed by 8000 lines has about 2 million; an outline as large as the
// picture around noise or a fine pattern would take gigabytes.
constexpr std::size_t kMaxGridEdges = std::size_t{1} << 22;
// Lines of more edges than this (8 MB) are not kept for another read.
constexpr std::size_t kMaxKeptEdges = std::size_t{1} << 20;

// Whether lines holds lines of a read of this map, sampling and margin
// from this picture, of any count: the same values bit for bit, so that
// a line of theirs at the same v is the line this read samples there.
bool SameOutline(const SampledLines& lines, GreyView picture, const BinaryImage& binary, const Homography& map,
                 const ScanLineSampling& sampling, double vMargin) {
    const ScanLineSampling& s = lines.sampling;
    return lines.complete && lines.picture.data == picture.data && lines.picture.width == picture.width &&
           lines.picture.height == picture.height && lines.picture.stride == picture.stride &&
           lines.binary == &binary && std::memcmp(lines.map.m, map.m, sizeof map.m) == 0 &&
           std::memcmp(&s.uFrom, &sampling.uFrom, sizeof(double)) == 0 &&
           std::memcmp(&s.uTo, &sampling.uTo, sizeof(double)) == 0 && s.sampleCount == sampling.sampleCount &&
           s.darkBars == sampling.darkBars && s.blockSamples == sampling.blockSamples &&
           std::memcmp(&lines.vMargin, &vMargin, sizeof(double)) == 0;
}

// Whether lines holds the lines a read of this map, sampling and margin
// samples from this picture: the same values bit for bit.
bool HoldsLines(const SampledLines& lines, GreyView picture, const BinaryImage& binary, const Homography& map,
                const ScanLineSampling& sampling, double vMargin, int32_t lineCount) {
    return SameOutline(lines, picture, binary, map, sampling, vMargin) && lines.lines == lineCount;
}

double Distance(Point a, Point b) { return PortableHypot(a.x - b.x, a.y - b.y); }

// Bars are dark unless the binary view (which always marks the ink) says
// the ink is the lighter grey: compares the mean grey of bar and space
// pixels along the middle line.
bool BarsAreDark(GreyView picture, const BinaryImage& binary, const Homography& map) {
    if (picture.data == nullptr || binary.bar.empty()) return true;
    double barSum = 0.0, spaceSum = 0.0;
    int32_t bars = 0, spaces = 0;
    for (int32_t i = 0; i <= 400; ++i) {
        const Point p = map.Map(i / 400.0, 0.5);
        const int32_t x = static_cast<int32_t>(std::floor(p.x)), y = static_cast<int32_t>(std::floor(p.y));
        if (!picture.Contains(x, y) || x >= binary.width || y >= binary.height) continue;
        if (binary.IsBar(x, y)) {
            barSum += picture.at(x, y);
            ++bars;
        } else {
            spaceSum += picture.at(x, y);
            ++spaces;
        }
    }
    if (bars == 0 || spaces == 0) return true;
    return barSum / bars <= spaceSum / spaces;
}

// ReadLine for a row read from its right side (its left part may be lost):
// from the stop pattern back, each codeword looked for 17 modules before
// the first bar of the one read after it (a bar start is always an edge).
void ReadLineBackward(const std::vector<double>& modules, int32_t dataColumns, CodewordRead* reads) {
    const double width = SymbolWidthModules(dataColumns);
    double stop = width - kStopModules, scale = 1.0;
    bool exact = FindStopPattern(modules, stop, kSearchModules, &stop, &scale);
    for (int32_t k = dataColumns + 2; k >= 1; --k) {
        CodewordRead read;
        const double tolerance = exact ? 0.5 * scale : kSearchModules * scale;
        if (ReadCodewordNear(modules, stop - 17.0 * scale, tolerance, scale, -1, &read)) {
            if (read.endOnEdge) scale = std::min(1.25, std::max(0.8, (read.end - read.start) / 17.0));
            stop = read.start;
            exact = true;
        } else {
            read.table = -1;
            stop -= 17.0 * scale;
            exact = false;
        }
        reads[k - 1] = read;
    }
}

// Reads columns 1 ... dataColumns + 2 (left indicator, data, right
// indicator) of one line whose edges are in u. reads[k - 1] is column k;
// table -1 where nothing was read. Each codeword is looked for where the
// last one read ended, stepped on by 17 modules at the last codeword's own
// scale for every column missed since: a codeword read right after another
// must start on the very edge where that one ended, which leaves a wrong
// reading little room. onModuleGrid as for ReadCodewordNear.
// A compact row has no right indicator: its column stays unread.
void ReadLine(const std::vector<double>& edgesU, int32_t dataColumns, RowShape shape, bool onModuleGrid,
              std::vector<double>* modules, CodewordRead* reads) {
    const double width = RowWidthModules(shape, dataColumns);
    modules->resize(edgesU.size());
    for (std::size_t i = 0; i < edgesU.size(); ++i) (*modules)[i] = edgesU[i] * width;
    if (shape == RowShape::RightSide) {
        ReadLineBackward(*modules, dataColumns, reads);
        return;
    }
    const int32_t last = shape == RowShape::Compact ? dataColumns + 1 : dataColumns + 2;
    double next = 17.0, scale = 1.0;
    bool exact = FindStartPattern(*modules, 0.0, kSearchModules, &next, &scale);
    for (int32_t k = last + 1; k <= dataColumns + 2; ++k) reads[k - 1] = CodewordRead{};
    for (int32_t k = 1; k <= last; ++k) {
        CodewordRead read;
        const double tolerance = exact ? 0.5 * scale : kSearchModules * scale;
        if (ReadCodewordNear(*modules, next, tolerance, scale, -1, &read, onModuleGrid)) {
            exact = read.endOnEdge;
            if (exact) scale = std::min(1.25, std::max(0.8, (read.end - read.start) / 17.0));
            next = read.end;
        } else {
            read.table = -1;
            next += 17.0 * scale;
            exact = false;
        }
        reads[k - 1] = read;
    }
}

// Low part (value mod 30) a row indicator must carry, by side and table.
struct Layout {
    int32_t rows = 0;
    int32_t dataColumns = 0;
    int32_t level = 0;

    int32_t LeftLowPart(int32_t table) const {
        if (table == 0) return (rows - 1) / 3;
        if (table == 1) return 3 * level + (rows - 1) % 3;
        return dataColumns - 1;
    }
    int32_t RightLowPart(int32_t table) const {
        if (table == 0) return dataColumns - 1;
        if (table == 1) return (rows - 1) / 3;
        return 3 * level + (rows - 1) % 3;
    }
};

int32_t Winner(const int32_t (&votes)[30]) {
    int32_t best = 0;
    for (int32_t i = 1; i < 30; ++i)
        if (votes[i] > votes[best]) best = i;
    return votes[best] > 0 ? best : -1;
}

// The layout the indicators of all lines vote for, given dataColumns as
// the frame's width says; false when the votes do not give one layout with
// that many data columns. *support is how many indicators agree with it.
bool VoteLayout(const std::vector<CodewordRead>& reads, int32_t lines, int32_t dataColumns,
                RowShape shape, Layout* layout, int32_t* support) {
    const bool leftVotes = shape != RowShape::RightSide;
    const bool rightVotes = shape == RowShape::Full || shape == RowShape::RightSide;
    const int32_t stride = dataColumns + 2;
    int32_t rowsPart[30] = {}, levelPart[30] = {}, columnsPart[30] = {};
    int32_t(*leftTarget[3])[30] = {&rowsPart, &levelPart, &columnsPart};
    int32_t(*rightTarget[3])[30] = {&columnsPart, &rowsPart, &levelPart};
    for (int32_t l = 0; l < lines; ++l) {
        const CodewordRead& left = reads[static_cast<std::size_t>(l * stride)];
        const CodewordRead& right = reads[static_cast<std::size_t>(l * stride + stride - 1)];
        if (leftVotes && left.table >= 0) ++(*leftTarget[left.table])[left.value % 30];
        if (rightVotes && right.table >= 0) ++(*rightTarget[right.table])[right.value % 30];
    }
    const int32_t rowsWin = Winner(rowsPart), levelWin = Winner(levelPart), columnsWin = Winner(columnsPart);
    if (rowsWin < 0 || levelWin < 0 || columnsWin < 0) return false;
    layout->rows = 3 * rowsWin + levelWin % 3 + 1;
    layout->level = levelWin / 3;
    layout->dataColumns = columnsWin + 1;
    if (layout->dataColumns != dataColumns) return false;
    if (layout->rows < kMinSymbolRows || layout->rows > kMaxSymbolRows || layout->level > kMaxEcLevel)
        return false;
    *support = rowsPart[rowsWin] + levelPart[levelWin] + columnsPart[columnsWin];
    return true;
}

// The row an indicator names, or -1 when it does not fit the layout.
int32_t IndicatorRow(const CodewordRead& read, bool left, const Layout& layout) {
    if (read.table < 0) return -1;
    const int32_t low = left ? layout.LeftLowPart(read.table) : layout.RightLowPart(read.table);
    if (read.value % 30 != low) return -1;
    const int32_t row = 3 * (read.value / 30) + read.table;
    return row < layout.rows ? row : -1;
}

// Up to three different readings of a cell with their counts; readings
// beyond those only count as dissent.
struct CellVotes {
    int32_t value[3] = {0, 0, 0};
    int32_t count[3] = {0, 0, 0};
    int32_t others = 0;

    void Add(int32_t v) {
        for (int i = 0; i < 3; ++i) {
            if (count[i] > 0 && value[i] == v) {
                ++count[i];
                return;
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (count[i] == 0) {
                value[i] = v;
                count[i] = 1;
                return;
            }
        }
        ++others;
    }

    // A value read at least twice and more than twice as often as any
    // other; otherwise an erasure.
    int32_t Decide() const {
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if (count[i] > count[best]) best = i;
        int32_t second = others;
        for (int i = 0; i < 3; ++i)
            if (i != best) second = std::max(second, count[i]);
        if (count[best] >= 2 && count[best] > 2 * second) return value[best];
        return kUnreadableCodeword;
    }
};

// The middle value (the upper of the two middle ones); values not empty.
double Median(std::vector<double>* values) {
    const auto middle = values->begin() + static_cast<std::ptrdiff_t>(values->size() / 2);
    std::nth_element(values->begin(), middle, values->end());
    return *middle;
}

// Whether the point lies in the picture (in the binary view where the
// picture has no pixels).
bool InPicture(GreyView picture, const BinaryImage& binary, Point p) {
    const double width = picture.data != nullptr ? picture.width : binary.width;
    const double height = picture.data != nullptr ? picture.height : binary.height;
    return p.x >= 0.0 && p.y >= 0.0 && p.x < width && p.y < height;
}

// Lines averaged per band: about one a pixel of the band, at most this
// many.
constexpr int32_t kMaxBandLines = 16;
// The bands of a row: three, each a third of the row's middle 60 %
// (centres at these fractions of a row from its middle, each 0.2 rows
// high): a row's bars lie straight across it, so every band sees them,
// while noise differs from band to band.
constexpr double kBandCentres[] = {-0.2, 0.0, 0.2};
constexpr double kBandHalfHeight = 0.1;

// The v of the lines whose left (right) row indicator names a row.
struct RowLines {
    std::vector<double> left, right;
};

// The line along row r: through the middle of its left indicator at the v
// of the lines that name it there, and of its right one likewise (the
// frame's top may run a little aslant of the rows); where no line names
// it on a side, the other side's v, or the row's place between topV and
// bottomV. Extended to the sampling's ends.
void RowLine(const CodewordGrid& grid, RowLines* at, RowShape rowShape, double width, const ScanLineSampling& sampling,
             int32_t r, double* vStart, double* vEnd) {
    const double nominal = grid.topV + (r + 0.5) * (grid.bottomV - grid.topV) / grid.rows;
    double left = nominal, right = nominal;
    const bool hasLeft = !at->left.empty(), hasRight = !at->right.empty();
    if (hasLeft) left = Median(&at->left);
    if (hasRight) right = Median(&at->right);
    if (!hasLeft) left = right;
    if (!hasRight) right = left;
    const double uLeft = 25.5 / width, uRight = (RowWidthModules(rowShape, grid.dataColumns) - 26.5) / width;
    const double slope = (right - left) / (uRight - uLeft);
    *vStart = left + (sampling.uFrom - uLeft) * slope;
    *vEnd = left + (sampling.uTo - uLeft) * slope;
}

// The middle band of a row that MatchCodeword compares with the
// codewords: the middle 30 % of the row (rows off by a little, or aslant,
// keep it inside their own row).
constexpr double kMatchHalfHeight = 0.15;

// Where the middle band's line puts column 0's start (the left indicator's
// first bar, nominally at 17 modules) and a module's length, from its start
// pattern and, where it has one, its stop pattern; the frame's own values
// where the band shows neither.
void BandModules(const std::vector<double>& edgesU, int32_t columns, RowShape rowShape, double* offset,
                 double* scale) {
    const double width = RowWidthModules(rowShape, columns);
    std::vector<double> modules(edgesU.size());
    for (std::size_t i = 0; i < edgesU.size(); ++i) modules[i] = edgesU[i] * width;
    *offset = 0.0;
    *scale = 1.0;
    double indicatorStart = 0.0, startScale = 1.0, stopStart = 0.0, stopScale = 1.0;
    const bool start = rowShape != RowShape::RightSide &&
                       FindStartPattern(modules, 0.0, kSearchModules, &indicatorStart, &startScale);
    const double stopNominal = width - kStopModules;
    const bool stop = (rowShape == RowShape::Full || rowShape == RowShape::RightSide) &&
                      FindStopPattern(modules, stopNominal, kSearchModules, &stopStart, &stopScale);
    if (start && stop) {
        *scale = (stopStart - indicatorStart) / (stopNominal - 17.0);
        *offset = indicatorStart - 17.0 * *scale;
    } else if (start) {
        *offset = indicatorStart - 17.0;
    } else if (stop) {
        *offset = stopStart - stopNominal;
    }
    if (!(*scale > 0.9 && *scale < 1.1)) {
        *scale = 1.0;
        *offset = 0.0;
    }
}

// GridShape::averageRows, for each row: every data codeword matched
// against the middle band's averaged samples (MatchCodeword). A sure match
// decides the cell, the lines' vote aside (a wrong reading of one line of
// pixels gets a vote from each scan line along it); an unsure one whose
// likeliest codeword is not the vote erases the cell; an unread cell gets
// the likeliest codeword where three thinner bands' lines, read on the
// module grid, agree on it (CellVotes::Decide). grid's rows, columns and
// topV ... bottomV are the lines' votes'; grid->guessed is set as
// CodewordGrid says. heightPixels is the outline's height. False (the grid
// half done) once budget, when given, is spent.
bool ReadAveragedRows(GreyView picture, const BinaryImage& binary, const Homography& map,
                      const ScanLineSampling& sampling, double heightPixels, const Layout& layout,
                      RowShape rowShape, const Budget* budget, std::vector<RowLines>* rowsAt, CodewordGrid* grid) {
    const int32_t rows = grid->rows, columns = grid->dataColumns;
    const double rowV = (grid->bottomV - grid->topV) / rows;
    if (!(rowV > 0.0) || sampling.sampleCount < 2) return true;
    grid->guessed = grid->codewords;
    const double width = RowWidthModules(rowShape, columns);
    const auto linesFor = [&](double halfHeight) {
        return std::min(kMaxBandLines,
                        std::max(1, static_cast<int32_t>(std::ceil(2.0 * halfHeight * rowV * heightPixels))));
    };
    std::vector<double> edges, modules;
    std::vector<float> scratch, averaged;
    std::vector<CodewordRead> reads(static_cast<std::size_t>(columns + 2));
    std::vector<CellVotes> votes(static_cast<std::size_t>(columns));
    for (int32_t r = 0; r < rows; ++r) {
        if (budget != nullptr && budget->Spent()) return false;
        int32_t* const row = &grid->codewords[static_cast<std::size_t>(r * columns)];
        int32_t* const guess = &grid->guessed[static_cast<std::size_t>(r * columns)];
        double vStart = 0.0, vEnd = 0.0;
        RowLine(*grid, &(*rowsAt)[static_cast<std::size_t>(r)], rowShape, width, sampling, r, &vStart, &vEnd);
        const double middle = 0.5 * (vStart + vEnd);
        RowBand band{vStart, vEnd, kMatchHalfHeight * rowV, linesFor(kMatchHalfHeight)};
        AverageBand(picture, binary, map, band, sampling, &averaged, &scratch);
        edges.clear();
        EdgesOfBand(averaged, sampling, &edges, &scratch);
        double offset = 0.0, scale = 1.0;
        BandModules(edges, columns, rowShape, &offset, &scale);
        RowSamples samples;
        samples.grey = averaged.data();
        samples.count = static_cast<int32_t>(averaged.size());
        samples.firstModule = sampling.uFrom * width;
        samples.modulesPerSample = (sampling.uTo - sampling.uFrom) * width / (sampling.sampleCount - 1);
        // Each codeword looked for where the band's line read it, else
        // where the one before it ended (as matched or read), else where
        // the start and stop patterns put it: the frame's u runs a little
        // unevenly where its outline is a little off.
        ReadLine(edges, columns, rowShape, true, &modules, reads.data());
        std::vector<int32_t> matched(static_cast<std::size_t>(columns), -1), likeliestOf(matched);
        bool chained = false;
        double next = 0.0;
        for (int32_t k = 1; k <= columns; ++k) {
            const CodewordRead& read = reads[static_cast<std::size_t>(k)];
            const bool own = read.table == r % 3;
            const double start = own ? read.start : chained ? next : offset + 17.0 * (k + 1) * scale;
            chained = own && read.endOnEdge;
            next = read.end;
            if (rowShape != RowShape::Full && (!InPicture(picture, binary, map.Map(start / width, middle)) ||
                                               !InPicture(picture, binary, map.Map((start + 17.0) / width, middle))))
                continue;
            double at = start;
            int32_t likeliest = -1;
            const int32_t value = MatchCodeword(samples, start, r % 3, &at, &likeliest);
            matched[static_cast<std::size_t>(k - 1)] = value;
            likeliestOf[static_cast<std::size_t>(k - 1)] = likeliest;
            if (value >= 0 && !chained) {
                chained = true;
                next = at + 17.0 * scale;
            }
        }

        votes.assign(static_cast<std::size_t>(columns), CellVotes{});
        for (const double centre : kBandCentres) {
            const double at = middle + centre * rowV;
            const RowBand part{vStart + centre * rowV, vEnd + centre * rowV, kBandHalfHeight * rowV,
                            linesFor(kBandHalfHeight)};
            edges.clear();
            SampleBandLine(picture, binary, map, part, sampling, &edges, &scratch);
            ReadLine(edges, columns, rowShape, true, &modules, reads.data());
            // A band whose indicator names another row is not along this one.
            const CodewordRead& left = reads[0];
            const CodewordRead& right = reads[static_cast<std::size_t>(columns + 1)];
            if (rowShape != RowShape::RightSide && left.table >= 0 && IndicatorRow(left, true, layout) != r) continue;
            if ((rowShape == RowShape::Full || rowShape == RowShape::RightSide) && right.table >= 0 &&
                IndicatorRow(right, false, layout) != r)
                continue;
            for (int32_t k = 1; k <= columns; ++k) {
                const CodewordRead& read = reads[static_cast<std::size_t>(k)];
                if (read.table != r % 3) continue;
                if (rowShape != RowShape::Full && (!InPicture(picture, binary, map.Map(read.start / width, at)) ||
                                                   !InPicture(picture, binary, map.Map(read.end / width, at))))
                    continue;
                votes[static_cast<std::size_t>(k - 1)].Add(read.value);
            }
        }
        for (int32_t k = 0; k < columns; ++k) {
            const int32_t match = matched[static_cast<std::size_t>(k)];
            const int32_t likeliest = likeliestOf[static_cast<std::size_t>(k)];
            const bool doubt = match < 0 && row[k] != kUnreadableCodeword && likeliest >= 0 && likeliest != row[k];
            if (match >= 0)
                row[k] = match;
            else if (doubt)
                row[k] = kUnreadableCodeword;  // an erasure costs the correction half an error
            else if (row[k] == kUnreadableCodeword && likeliest >= 0 &&
                     votes[static_cast<std::size_t>(k)].Decide() == likeliest)
                row[k] = likeliest;  // two ways of reading agree where neither alone is sure
            guess[k] = row[k] == kUnreadableCodeword && likeliest >= 0 && !doubt ? likeliest : row[k];
        }
    }
    return true;
}

}  // namespace

bool ReadCodewordGrid(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame,
                      CodewordGrid* grid, double lineSpacing, const Budget* budget, const GridShape& shape,
                      SampledLines* kept) {
    if (grid == nullptr || !(frame.moduleWidth > 0.0) || !(lineSpacing >= 1.0)) return false;
    grid->forwardLines = grid->backwardLines = 0;
    Homography map{};
    if (!HomographyFromUnitSquare(frame.corners, &map)) return false;
    const Quad& q = frame.corners;
    const double topLength = Distance(q.topLeft, q.topRight);
    const double bottomLength = Distance(q.bottomLeft, q.bottomRight);
    const double height = std::max(Distance(q.topLeft, q.bottomLeft), Distance(q.topRight, q.bottomRight));
    const double longest = std::max(topLength, bottomLength);
    const double widthEstimate = 0.5 * (topLength + bottomLength) / frame.moduleWidth;
    if (height < 1.0 || longest < 1.0 || !std::isfinite(widthEstimate)) return false;

    // Sampling: at least four samples a module and 1.25 a pixel along the
    // longer row edge (edges fall between samples by interpolation, so more
    // adds little); two modules beyond either end so that a frame a
    // little short still shows the guard patterns' outer edges.
    const RowShape rowShape = shape.rows;
    const double widthModules = std::max(widthEstimate, static_cast<double>(RowWidthModules(rowShape, 1)));
    ScanLineSampling sampling;
    sampling.uFrom = -kSearchModules / widthModules;
    sampling.uTo = 1.0 + kSearchModules / widthModules;
    const double span = sampling.uTo - sampling.uFrom;
    sampling.sampleCount = static_cast<int32_t>(std::min(
        kMaxSamples, std::ceil(std::max(1.0 * longest * span, 4.0 * widthModules * span)) + 1.0));
    sampling.blockSamples =
        std::max<int32_t>(8, static_cast<int32_t>(8.0 * sampling.sampleCount / (widthModules * span)));
    sampling.darkBars = BarsAreDark(picture, binary, map);

    // Lines from a module above the top edge to a module below the bottom.
    const double vMargin = frame.moduleWidth / height;
    const int32_t lines = static_cast<int32_t>(
        std::min<double>(kMaxLines, std::ceil((1.0 + 2.0 * vMargin) * height / lineSpacing) + 1.0));
    SampledLines own;
    SampledLines& sampled = kept != nullptr && HoldsLines(*kept, picture, binary, map, sampling, vMargin, lines) ? *kept : own;
    if (&sampled == kept) {
        // The same checks of the budget as sampling would make.
        for (int32_t l = 0; l < lines; ++l)
            if (budget != nullptr && budget->Spent()) return false;
    } else {
        // Lines kept from a read of the same outline at another spacing
        // (lines 2 pixels apart, then 1) where they lie at the same v bit
        // for bit: moved over, not sampled again. Both runs of v rise with
        // the line, so one pass along the kept ones finds them.
        SampledLines* const earlier =
            kept != nullptr && SameOutline(*kept, picture, binary, map, sampling, vMargin) ? kept : nullptr;
        std::size_t earlierLine = 0;
        if (kept != nullptr) kept->complete = false;
        own.lineV.assign(static_cast<std::size_t>(lines), 0.0);
        own.lineEdges.resize(static_cast<std::size_t>(lines));
        std::vector<float> scratch;
        std::size_t edgesKept = 0;
        for (int32_t l = 0; l < lines; ++l) {
            if (budget != nullptr && budget->Spent()) return false;
            const double v = -vMargin + (1.0 + 2.0 * vMargin) * l / std::max(1, lines - 1);
            own.lineV[static_cast<std::size_t>(l)] = v;
            std::vector<double>& edges = own.lineEdges[static_cast<std::size_t>(l)];
            if (earlier != nullptr) {
                const std::vector<double>& earlierV = earlier->lineV;
                while (earlierLine < earlierV.size() && earlierV[earlierLine] < v) ++earlierLine;
                if (earlierLine < earlierV.size() && std::memcmp(&earlierV[earlierLine], &v, sizeof v) == 0) {
                    edges.swap(earlier->lineEdges[earlierLine++]);
                    edgesKept += edges.size();
                    if (edgesKept > kMaxGridEdges) return false;
                    continue;
                }
            }
            // Neighbouring lines cross about as many edges: room for as
            // many as the line before, so that a line's edges grow
            // without copies.
            if (l > 0) edges.reserve(own.lineEdges[static_cast<std::size_t>(l - 1)].size());
            SampleScanLine(picture, binary, map, v, sampling, &edges, &scratch);
            edgesKept += edges.size();
            if (edgesKept > kMaxGridEdges) return false;
        }
        if (kept != nullptr && edgesKept <= kMaxKeptEdges) {
            // Kept for the next read; this one reads them where they are.
            kept->lineV.swap(own.lineV);
            kept->lineEdges.swap(own.lineEdges);
            kept->picture = picture;
            kept->binary = &binary;
            kept->map = map;
            kept->sampling = sampling;
            kept->vMargin = vMargin;
            kept->lines = lines;
            kept->complete = true;
        }
    }
    const SampledLines& taken = kept != nullptr && kept->complete ? *kept : own;
    const std::vector<double>& lineV = taken.lineV;
    const std::vector<std::vector<double>>& lineEdges = taken.lineEdges;

    // Data columns: the frame's width in modules gives an estimate. The
    // start pattern, 17 modules wide wherever it is seen (u is uniform in
    // the symbol's own frame, perspective or not), measures the width
    // better than the locator's module width; the indicators confirm it.
    // Nearest candidates first; further ones only when those fail.
    std::vector<double> modules;
    std::vector<double> widths;
    for (int32_t l = 0; l < lines; ++l) {
        const std::vector<double>& edges = lineEdges[static_cast<std::size_t>(l)];
        modules.resize(edges.size());
        for (std::size_t i = 0; i < edges.size(); ++i) modules[i] = edges[i] * widthEstimate;
        double indicatorStart = 0.0, scale = 1.0;
        if (FindStartPattern(modules, 0.0, kSearchModules, &indicatorStart, &scale))
            widths.push_back(widthEstimate / scale);
    }
    const double bareWidth = RowWidthModules(rowShape, 0);
    int32_t columnsEstimate = static_cast<int32_t>(std::lround((widthEstimate - bareWidth) / 17.0));
    if (widths.size() >= 3) {
        std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
        columnsEstimate = static_cast<int32_t>(std::lround((widths[widths.size() / 2] - bareWidth) / 17.0));
    }
    if (shape.dataColumns > 0) columnsEstimate = shape.dataColumns;
    // The estimate itself first: when half the indicators or more agree on
    // a layout with that many columns (every line gives two), the
    // neighbours are not read.
    std::vector<CodewordRead> reads, bestReads;
    Layout layout;
    int32_t bestSupport = 0;
    constexpr int32_t kOffsets[] = {0, -1, 1, -3, -2, 2, 3};
    for (const int32_t offset : kOffsets) {
        if (std::abs(offset) == 1 && bestSupport >= lines) break;
        if (std::abs(offset) > 1 && bestSupport > 0) break;
        if (offset != 0 && shape.dataColumns > 0) break;
        const int32_t columns = columnsEstimate + offset;
        if (columns < 1 || columns > kMaxDataColumns) continue;
        const int32_t stride = columns + 2;
        reads.assign(static_cast<std::size_t>(lines * stride), CodewordRead{});
        for (int32_t l = 0; l < lines; ++l)
            ReadLine(lineEdges[static_cast<std::size_t>(l)], columns, rowShape, shape.onModuleGrid, &modules,
                     &reads[static_cast<std::size_t>(l * stride)]);
        Layout candidate;
        int32_t support = 0;
        if (VoteLayout(reads, lines, columns, rowShape, &candidate, &support) && support > bestSupport) {
            bestSupport = support;
            layout = candidate;
            bestReads.swap(reads);
        }
    }
    if (bestSupport == 0) return false;

    // Each line's row: from its indicators where they fit the layout and lie
    // within a couple of rows of where the line runs, else from where it
    // runs. A line not quite along its row (a slightly wrong frame) can cross
    // into the next: its row is taken between the left and the right
    // indicator's. A data codeword then goes to the nearest row of its own
    // cluster, if that is within about a row.
    const int32_t rows = layout.rows, columns = layout.dataColumns, stride = columns + 2;
    std::vector<CellVotes> cells(static_cast<std::size_t>(rows * columns));
    std::vector<double> firstRowV, lastRowV;
    std::vector<RowLines> rowsAt(shape.averageRows ? static_cast<std::size_t>(rows) : 0);
    for (int32_t l = 0; l < lines; ++l) {
        const CodewordRead* line = &bestReads[static_cast<std::size_t>(l * stride)];
        const double nominal = lineV[static_cast<std::size_t>(l)] * rows - 0.5;
        int32_t leftRow = rowShape == RowShape::RightSide ? -1 : IndicatorRow(line[0], true, layout);
        int32_t rightRow = rowShape == RowShape::Full || rowShape == RowShape::RightSide
                               ? IndicatorRow(line[stride - 1], false, layout)
                               : -1;
        const int32_t trustedRow = rowShape == RowShape::RightSide ? rightRow : leftRow;
        if (trustedRow == 0) firstRowV.push_back(lineV[static_cast<std::size_t>(l)]);
        if (trustedRow == rows - 1) lastRowV.push_back(lineV[static_cast<std::size_t>(l)]);
        if (trustedRow >= 0) {
            // Lines near the middle row fit both ways and count for neither.
            const double forward = std::fabs(trustedRow - nominal);
            const double backward = std::fabs(trustedRow - (rows - 1 - nominal));
            if (std::min(forward, backward) <= 2.5) {
                grid->forwardLines += forward + 1.0 < backward;
                grid->backwardLines += backward + 1.0 < forward;
            }
        }
        if (shape.averageRows) {
            if (leftRow >= 0 && rowShape != RowShape::RightSide)
                rowsAt[static_cast<std::size_t>(leftRow)].left.push_back(lineV[static_cast<std::size_t>(l)]);
            if (rightRow >= 0)
                rowsAt[static_cast<std::size_t>(rightRow)].right.push_back(lineV[static_cast<std::size_t>(l)]);
        }
        if (leftRow >= 0 && std::fabs(leftRow - nominal) > 2.5) leftRow = -1;
        if (rightRow >= 0 && std::fabs(rightRow - nominal) > 2.5) rightRow = -1;
        for (int32_t k = 1; k <= columns; ++k) {
            const CodewordRead& read = line[k];
            if (read.table < 0) continue;
            if (rowShape != RowShape::Full) {
                const double v = lineV[static_cast<std::size_t>(l)];
                const double width = RowWidthModules(rowShape, columns);
                if (!InPicture(picture, binary, map.Map(read.start / width, v)) ||
                    !InPicture(picture, binary, map.Map(read.end / width, v)))
                    continue;
            }
            double rho = nominal;
            if (leftRow >= 0 && rightRow >= 0)
                rho = leftRow + (rightRow - leftRow) * static_cast<double>(k) / (stride - 1);
            else if (leftRow >= 0)
                rho = leftRow;
            else if (rightRow >= 0)
                rho = rightRow;
            const int32_t row = read.table + 3 * static_cast<int32_t>(std::lround((rho - read.table) / 3.0));
            if (row < 0 || row >= rows || std::fabs(row - rho) > 1.25) continue;
            cells[static_cast<std::size_t>(row * columns + k - 1)].Add(read.value);
        }
    }

    grid->topV = 0.0;
    grid->bottomV = 1.0;
    if (!firstRowV.empty() && !lastRowV.empty()) {
        const double first = Median(&firstRowV), last = Median(&lastRowV);
        const double rowV = (last - first) / (rows - 1);
        if (rowV > 0.0) {
            grid->topV = first - 0.5 * rowV;
            grid->bottomV = last + 0.5 * rowV;
        }
    }
    grid->rows = rows;
    grid->dataColumns = columns;
    grid->ecLevel = layout.level;
    grid->guessed.clear();
    grid->codewords.resize(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) grid->codewords[i] = cells[i].Decide();
    if (shape.averageRows &&
        !ReadAveragedRows(picture, binary, map, sampling, height, layout, rowShape, budget, &rowsAt, grid))
        return false;
    return true;
}

}  // namespace engine
}  // namespace bz
