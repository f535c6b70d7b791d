// The pieces of the grid reader that work on one scan line: sampling a
// line of the rectified frame into bar edges, and reading codewords from
// those edges.
#ifndef BZDECODE_READER_GRID_SCAN_H
#define BZDECODE_READER_GRID_SCAN_H

#include <cstdint>
#include <vector>

#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/homography.h"

namespace bz {
namespace engine {

// How a scan line is sampled: from u = uFrom to u = uTo in sampleCount
// equal steps of u (equal steps in the symbol's own frame, whatever the
// perspective). darkBars false means the bars are the light ink.
struct ScanLineSampling {
    double uFrom = 0.0;
    double uTo = 1.0;
    int32_t sampleCount = 0;
    bool darkBars = true;
    int32_t blockSamples = 32;  // samples per threshold block, about eight modules
};

// Samples the line v of the frame that map describes and appends the u of
// every bar edge to *edges, sub-sample exact where the grey picture allows.
// Edges alternate bar start, bar end, bar start ...; the first is always a
// bar start. Grey samples are interpolated between pixel centres; a picture
// without pixels (data null) falls back to the binary view. Samples off the
// picture count as space.
void SampleScanLine(GreyView picture, const BinaryImage& binary, const Homography& map, double v,
                    const ScanLineSampling& sampling, std::vector<double>* edges,
                    std::vector<float>* scratch);

// A band along a row of the frame: lines from (uFrom, vStart + t) to
// (uTo, vEnd + t) for `lines` values of t evenly from -halfHeight to
// halfHeight (t = 0 alone where lines is 1). vStart and vEnd differ where
// the frame's top runs a little aslant of the rows.
struct RowBand {
    double vStart = 0.0;
    double vEnd = 0.0;
    double halfHeight = 0.0;
    int32_t lines = 1;
};

// The band's lines sampled as SampleScanLine samples one (bars low) and
// averaged sample by sample into *samples (sampleCount of them; none where
// the picture and the binary view are both empty).
void AverageBand(GreyView picture, const BinaryImage& binary, const Homography& map, const RowBand& band,
                 const ScanLineSampling& sampling, std::vector<float>* samples, std::vector<float>* scratch);

// The edges (as SampleScanLine finds them) of averaged, a band's samples
// as AverageBand gives them; none where it does not hold sampleCount.
void EdgesOfBand(const std::vector<float>& averaged, const ScanLineSampling& sampling, std::vector<double>* edges,
                 std::vector<float>* scratch);

// SampleScanLine for a band: the edges of its averaged samples. Along a
// row the bars are the same on every line while noise, specks and a 1-bit
// picture's edges jittering by a pixel are not: averaged, an edge lies
// where the lines place it on the whole, and a speck of one line no
// longer makes an edge.
void SampleBandLine(GreyView picture, const BinaryImage& binary, const Homography& map, const RowBand& band,
                    const ScanLineSampling& sampling, std::vector<double>* edges, std::vector<float>* scratch);

// The pattern number of eight element widths (bar, space, ... space) in any
// unit: the widths scaled to a 17-module total, each rounded to 1 ... 6
// modules with the total kept at 17. 0 when the widths cannot be one
// codeword (an element under half or over seven modules).
int32_t PatternFromWidths(const double widths[8]);

// A codeword read off a scan line: its cluster table (0, 1, 2 for clusters
// 0, 3, 6), its value, and where its first bar starts and its last space
// ends, in modules.
struct CodewordRead {
    int32_t table = -1;
    int32_t value = 0;
    double start = 0.0;
    double end = 0.0;
    bool endOnEdge = false;  // end is the next bar's start, not 17 modules taken on trust
};

// Reads the codeword whose first bar starts within tolerance modules of
// predicted. edges are in modules (u times the symbol's width in modules),
// ascending, and alternate as SampleScanLine gives them with uFrom below
// uTo (the pattern finders below take them alike); scale is the local
// size of a module in those units (a codeword spans 17 x scale). wantTable -1
// accepts any cluster; otherwise only that one. Bar starts are tried
// nearest first. onModuleGrid: where the rounded widths are no codeword,
// the edges are also tried on the whole modules of the frame (edges
// moved by up to half a pixel, as in a 1-bit picture of fine modules).
bool ReadCodewordNear(const std::vector<double>& edges, double predicted, double tolerance,
                      double scale, int32_t wantTable, CodewordRead* read, bool onModuleGrid = false);

// The start pattern's first bar near predicted (within tolerance): on
// success *indicatorStart is where the left row indicator's first bar
// starts and *scale the module size the pattern measured.
bool FindStartPattern(const std::vector<double>& edges, double predicted, double tolerance,
                      double* indicatorStart, double* scale);

// The stop pattern's first bar near predicted (within tolerance), read
// from the start side: on success *stopStart is where that bar starts (the
// right row indicator ends there) and *scale the module size the pattern
// measured.
bool FindStopPattern(const std::vector<double>& edges, double predicted, double tolerance,
                     double* stopStart, double* scale);

}  // namespace engine
}  // namespace bz

#endif
