// Test build only: the grid reader's scan-line sampler in its plain form,
// one sample at a time with every check in line, to hold the library's
// faster sampler to the same edges bit for bit.
#ifndef BZDECODE_TESTS_READER_REFERENCE_SCAN_LINE_H
#define BZDECODE_TESTS_READER_REFERENCE_SCAN_LINE_H

#include <vector>

#include "reader/grid_scan.h"

namespace bztest {

// What bz::engine::SampleScanLine is defined to give: the same arguments,
// the same edges appended to *edges.
void ReferenceSampleScanLine(bz::GreyView picture, const bz::engine::BinaryImage& binary,
                             const bz::engine::Homography& map, double v,
                             const bz::engine::ScanLineSampling& sampling, std::vector<double>* edges);

}  // namespace bztest

#endif
