#include "reader/micro_read.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "core/codeword.h"
#include "core/micro_facts.h"
#include "pipeline/micro_sequence.h"
#include "reader/grid_scan.h"
#include "reader/homography.h"
#include "reader/micro_rap.h"
#include "core/portable_math.h"

namespace bz {
namespace engine {
namespace {

// What one scan line read: the three patterns (0 where unread; the centre
// one only with three or four columns) and each column's codeword.
struct LineRead {
    int32_t rap[3] = {0, 0, 0};  // left, centre, right
    int32_t table[kMicroMaxColumns] = {-1, -1, -1, -1};
    int32_t value[kMicroMaxColumns] = {0, 0, 0, 0};
};

// Where a pattern is looked for: within this many modules of where the
// frame puts it.
constexpr double kTolerance = 2.0;
// Rows looked at beyond the frame's top and bottom: its outline is an
// estimate to about a row.
constexpr double kMarginRows = 1.5;
// The lines read first, spread over the frame, and how many of them must
// fit a version for the rest to be read: a symbol of 4 rows has about 7
// of them inside it.
constexpr int32_t kProbeLines = 12;
constexpr int32_t kProbeFits = 3;

// The bar start nearest predicted, within the tolerance; -1 when none.
int32_t BarStartNear(const std::vector<double>& e, double predicted) {
    int32_t best = -1;
    double bestDistance = kTolerance;
    for (std::size_t j = 0; j < e.size(); j += 2) {
        const double distance = std::fabs(e[j] - predicted);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<int32_t>(j);
        }
    }
    return best;
}

// The pattern whose six elements begin at edge j. A pattern's own span is
// 10 modules: a first bar that seems to begin well before that (a symbol
// at the picture's edge, whose border pixels repeat the bar) is cut there.
int32_t RapAt(const std::vector<double>& e, int32_t j, RapSet set) {
    if (j < 0 || j + 6 >= static_cast<int32_t>(e.size())) return 0;
    double widths[kRapElements];
    for (int m = 0; m < kRapElements; ++m) widths[m] = e[static_cast<std::size_t>(j + m + 1)] - e[static_cast<std::size_t>(j + m)];
    const double span = e[static_cast<std::size_t>(j + 6)] - e[static_cast<std::size_t>(j)];
    if (span > kRapModules + 0.75) widths[0] -= span - kRapModules;
    if (widths[0] <= 0.0) return 0;
    return RapFromWidths(widths, set);
}

// Reads one line's patterns and codewords; edges in modules from the
// frame's left edge.
LineRead ReadLine(const std::vector<double>& e, int32_t columns) {
    LineRead line;
    // The left pattern ends where the first codeword's first bar starts.
    const int32_t first = BarStartNear(e, kRapModules);
    if (first >= 6) line.rap[0] = RapAt(e, first - 6, RapSet::Side);
    if (HasCentreRap(columns)) line.rap[1] = RapAt(e, BarStartNear(e, MicroCentreStart(columns)), RapSet::Centre);
    line.rap[2] = RapAt(e, BarStartNear(e, MicroRightStart(columns)), RapSet::Side);
    for (int32_t c = 0; c < columns; ++c) {
        CodewordRead read;
        if (ReadCodewordNear(e, MicroColumnStart(columns, c), kTolerance, 1.0, -1, &read)) {
            line.table[c] = read.table;
            line.value[c] = read.value;
        }
    }
    return line;
}

// The rows of version v a line's patterns stand for (-1 where a pattern
// is unread); false where a read pattern fits no row of v or the rows lie
// more than two apart (the line then crosses too many rows to trust).
bool RowsOf(const MicroVersion& v, const LineRead& line, int32_t rows[3]) {
    int32_t low = kMicroMaxRows, high = -1;
    for (int32_t place = 0; place < 3; ++place) {
        rows[place] = -1;
        if (line.rap[place] == 0) continue;
        rows[place] = RowOfRap(v, place, line.rap[place]);
        if (rows[place] < 0) return false;
        low = std::min(low, rows[place]);
        high = std::max(high, rows[place]);
    }
    return high >= 0 && high - low <= 2;
}

// The row a codeword of cluster table t on the line belongs to: the row
// of one of the line's patterns with that table (rows up to two apart
// have three different tables); -1 where none.
int32_t RowOfCodeword(const MicroVersion& v, const int32_t rows[3], int32_t table) {
    for (int32_t place = 0; place < 3; ++place)
        if (rows[place] >= 0 && TableBelow(v.firstTable, rows[place]) == table) return rows[place];
    return -1;
}

// How many lines fit version v.
int32_t Score(const MicroVersion& v, const std::vector<LineRead>& lines) {
    int32_t score = 0;
    for (const LineRead& line : lines) {
        int32_t rows[3];
        if (!RowsOf(v, line, rows)) continue;
        bool fits = false;
        for (int32_t c = 0; c < v.columns; ++c)
            if (line.table[c] >= 0 && RowOfCodeword(v, rows, line.table[c]) >= 0) fits = true;
        score += fits ? 1 : 0;
    }
    return score;
}

// The codewords of version v by vote over the lines: each row and column
// takes the value most lines read there, an erasure where none did or two
// values tie.
std::vector<uint32_t> Vote(const MicroVersion& v, const std::vector<LineRead>& lines) {
    const std::size_t cells = static_cast<std::size_t>(v.rows) * static_cast<std::size_t>(v.columns);
    std::vector<std::map<int32_t, int32_t>> votes(cells);
    for (const LineRead& line : lines) {
        int32_t rows[3];
        if (!RowsOf(v, line, rows)) continue;
        for (int32_t c = 0; c < v.columns; ++c) {
            if (line.table[c] < 0) continue;
            const int32_t row = RowOfCodeword(v, rows, line.table[c]);
            if (row < 0) continue;
            ++votes[static_cast<std::size_t>(row) * static_cast<std::size_t>(v.columns) + static_cast<std::size_t>(c)]
                   [line.value[c]];
        }
    }
    std::vector<uint32_t> codewords(cells, static_cast<uint32_t>(kUnreadableCodeword));
    for (std::size_t k = 0; k < cells; ++k) {
        int32_t best = 0, second = 0, value = 0;
        for (const auto& entry : votes[k]) {
            if (entry.second > best) {
                second = best;
                best = entry.second;
                value = entry.first;
            } else if (entry.second > second) {
                second = entry.second;
            }
        }
        if (best > second) codewords[k] = static_cast<uint32_t>(value);
    }
    return codewords;
}

// Whether the rows the lines' patterns stand for fall as the lines go down
// the frame (line i lies below line i - 1).
bool RowsRunUp(const MicroVersion& v, const std::vector<LineRead>& lines) {
    double n = 0.0, si = 0.0, sr = 0.0, sir = 0.0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int32_t rows[3];
        if (!RowsOf(v, lines[i], rows)) continue;
        const int32_t row = std::max(rows[0], std::max(rows[1], rows[2]));
        n += 1.0;
        si += static_cast<double>(i);
        sr += row;
        sir += static_cast<double>(i) * row;
    }
    return n > 1.0 && sir - si * sr / n < 0.0;
}

bool Decode(const MicroVersion& v, const std::vector<LineRead>& lines, bzreader::ReadResult* result) {
    std::vector<uint32_t> codewords = Vote(v, lines);
    int32_t marks = 0;
    for (const uint32_t c : codewords) marks += c == static_cast<uint32_t>(kUnreadableCodeword) ? 1 : 0;
    // The corrector keeps two check codewords back; more marks cannot pass.
    if (marks > v.checks - 2) return false;
    PayloadDestination to;
    CorrectionCounts counts;
    if (DecodeSequenceWithoutDescriptor(codewords.data(), static_cast<int32_t>(codewords.size()), v.checks,
                                        CorrectMarkedErasures, to.Output(), &counts) != Status::Ok)
        return false;
    Payload payload = to.Finish();
    result->status = bzreader::Status::Ok;
    result->path = bzreader::ReadPath::Engine;
    result->format = bzreader::Format::MicroPdf417;
    result->payload = std::move(payload.bytes);
    result->eci = std::move(payload.eci);
    result->macro = std::move(payload.macro);
    result->rows = v.rows;
    result->dataColumns = v.columns;
    result->ecLevel = -1;
    result->codewordsCorrected = counts.errors;
    result->erasures = counts.erasures;
    return true;
}

}  // namespace

bool ReadMicroFrame(GreyView picture, const BinaryImage& binary, const MicroFrame& frame, bool lightOnDark,
                    const Budget& budget, bzreader::ReadResult* result) {
    if (frame.columns < 1 || frame.columns > kMicroMaxColumns || frame.version < 0 ||
        frame.version >= kMicroVersionCount || !(frame.moduleWidth > 0.0))
        return false;
    Homography map;
    if (!HomographyFromUnitSquare(frame.corners, &map)) return false;
    const int32_t columns = frame.columns;
    const double width = MicroRowModules(columns);
    const Quad& q = frame.corners;
    const double widthPx = std::max(PortableHypot(q.topRight.x - q.topLeft.x, q.topRight.y - q.topLeft.y),
                                    PortableHypot(q.bottomRight.x - q.bottomLeft.x, q.bottomRight.y - q.bottomLeft.y));
    const double heightPx = std::max(PortableHypot(q.bottomLeft.x - q.topLeft.x, q.bottomLeft.y - q.topLeft.y),
                                     PortableHypot(q.bottomRight.x - q.topRight.x, q.bottomRight.y - q.topRight.y));
    // No outline of a real symbol is this large; a frame of noise may be.
    if (!(widthPx > 0.0) || !(heightPx > 0.0) || widthPx > 1e5 || heightPx > 1e5) return false;
    const int32_t rows = kMicroVersions[frame.version].rows;
    // A line every pixel down the symbol, and a margin of rows beyond.
    const double margin = kMarginRows / rows;
    const int32_t lineCount = static_cast<int32_t>(std::ceil(heightPx * (1.0 + 2.0 * margin))) + 1;
    if (lineCount > 20000) return false;
    ScanLineSampling sampling;
    const double extra = 3.0 / width;  // modules beyond either end
    sampling.uFrom = -extra;
    sampling.uTo = 1.0 + extra;
    sampling.sampleCount = static_cast<int32_t>(std::ceil(2.0 * widthPx * (1.0 + 2.0 * extra))) + 2;
    sampling.darkBars = !lightOnDark;
    // A threshold block of about eight modules, as the grid reader's.
    const double samplesPerModule = sampling.sampleCount / (width * (1.0 + 2.0 * extra));
    sampling.blockSamples = std::max<int32_t>(16, static_cast<int32_t>(8.0 * samplesPerModule));
    std::vector<LineRead> lines;
    std::vector<double> edges;
    std::vector<float> scratch;
    auto readAt = [&](int32_t i) {
        const double v = -margin + (1.0 + 2.0 * margin) * i / std::max(1, lineCount - 1);
        edges.clear();
        SampleScanLine(picture, binary, map, v, sampling, &edges, &scratch);
        for (double& e : edges) e *= width;
        return ReadLine(edges, columns);
    };
    // A few lines first: a frame that chance row ends fitted in a busy
    // picture has lines whose patterns fit no version; a symbol's fit on
    // most lines within it.
    if (lineCount > 2 * kProbeLines) {
        for (int32_t k = 0; k < kProbeLines; ++k) lines.push_back(readAt((2 * k + 1) * lineCount / (2 * kProbeLines)));
        int32_t best = 0;
        for (int32_t k = 0; k < kMicroVersionCount; ++k)
            if (kMicroVersions[k].columns == columns) best = std::max(best, Score(kMicroVersions[k], lines));
        if (best < kProbeFits) return false;
        lines.clear();
    }
    for (int32_t i = 0; i < lineCount; ++i) {
        if (i % 16 == 0 && budget.Spent()) return false;
        lines.push_back(readAt(i));
    }
    // The version the lines fit best among those of this column count, the
    // locator's first where they tie; the next best where that one does
    // not pass the correction.
    std::vector<std::pair<int32_t, int32_t>> ranked;  // score, version
    for (int32_t k = 0; k < kMicroVersionCount; ++k) {
        if (kMicroVersions[k].columns != columns) continue;
        const int32_t score = Score(kMicroVersions[k], lines);
        if (score > 0) ranked.emplace_back(score * 2 + (k == frame.version ? 1 : 0), k);
    }
    std::sort(ranked.begin(), ranked.end(), [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
        return a.first > b.first;
    });
    for (std::size_t r = 0; r < ranked.size() && r < 2; ++r) {
        if (!Decode(kMicroVersions[ranked[r].second], lines, result)) continue;
        // Row 0 is where the patterns say it is: at the frame's bottom
        // where they count up the frame (a symbol whose rows the locator
        // took the wrong way round, as it may a mirrored one's), and the
        // corners follow. Reading order turning the other way round from
        // the picture's is a mirrored symbol.
        const bool upward = RowsRunUp(kMicroVersions[ranked[r].second], lines);
        const Point corners[4] = {upward ? q.bottomLeft : q.topLeft, upward ? q.bottomRight : q.topRight,
                                  upward ? q.topRight : q.bottomRight, upward ? q.topLeft : q.bottomLeft};
        for (int k = 0; k < 4; ++k) result->corners[k] = bzreader::Point{corners[k].x, corners[k].y};
        const double turn = (corners[1].x - corners[0].x) * (corners[3].y - corners[0].y) -
                            (corners[1].y - corners[0].y) * (corners[3].x - corners[0].x);
        result->mirrored = turn < 0.0;
        return true;
    }
    return false;
}

}  // namespace engine
}  // namespace bz
