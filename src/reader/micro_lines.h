// Straight scan lines across a binary view for the MicroPDF417 scans: a
// line clipped to the picture and, where one is given, to a window (a
// rectangle turned to any angle), and the runs of equal samples along it,
// one sample a pixel.
#ifndef BZDECODE_READER_MICRO_LINES_H
#define BZDECODE_READER_MICRO_LINES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/binarize.h"
#include "reader/geometry_types.h"

namespace bz {
namespace engine {

// The points p with lo[k] <= (p - origin) . axis[k] <= hi[k] for both
// axes (unit vectors at right angles): a turned rectangle.
struct LineWindow {
    Point origin{0.0, 0.0};
    Point axis[2] = {{1.0, 0.0}, {0.0, 1.0}};
    double lo[2] = {0.0, 0.0};
    double hi[2] = {0.0, 0.0};
};

// Whether view's sizes are positive and its bytes are width x height: the
// MicroPDF417 scans look at a view only then, whatever made it.
inline bool IsWholeView(const BinaryImage& view) {
    return view.width > 0 && view.height > 0 &&
           view.bar.size() == static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
}

// The part of the line origin + t dir (dir a unit vector) that lies inside
// the picture of width x height pixels and inside window (unless null):
// [*t0, *t1]. False where the line misses them.
bool ClipLine(Point origin, Point dir, int32_t width, int32_t height, const LineWindow* window, double* t0,
              double* t1);

// The samples of a line: sample i is the pixel under origin + (t0 +
// skipped + i + 0.5) dir, i = 0 ... count - 1, for the part [t0, t1]
// ClipLine gave.
// Whether a sample is a bar: its byte in view equals barValue (1 for the
// view's own bars, 0 to take its spaces as the bars: the other polarity).
struct LineRuns {
    int32_t count = 0;      // samples
    int32_t skipped = 0;    // samples left out at the start: sample i lies at t0 + skipped + i + 0.5
    uint8_t firstBar = 0;   // whether sample 0 is a bar
    // Run k covers samples change[k] ... change[k + 1] - 1 for k below
    // runs(); change[runs()] is count. The vector keeps the size of the
    // longest line walked (entries past runs() mean nothing), so that a
    // line does not clear it afresh.
    std::vector<int32_t> change;
    int32_t runCount = 0;
    int32_t runs() const { return runCount; }
    bool IsBar(int32_t run) const { return ((firstBar ^ static_cast<uint8_t>(run & 1)) & 1) != 0; }
};

// Walks the line's samples into *runs (its vectors reused); samples is
// scratch. Samples that would fall outside the picture (rounding at its
// edges) are left out at either end.
void WalkLine(const BinaryImage& view, uint8_t barValue, Point origin, Point dir, double t0, double t1,
              std::vector<uint8_t>* samples, LineRuns* runs);

}  // namespace engine
}  // namespace bz

#endif
