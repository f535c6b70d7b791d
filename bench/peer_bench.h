// bzdecode_peer_bench: BzDecode's decoder beside zxing-cpp on the same
// pictures, in one run. Each section prints one markdown table.
#ifndef BZDECODE_BENCH_PEER_BENCH_H
#define BZDECODE_BENCH_PEER_BENCH_H

#include <cstdint>
#include <string>
#include <vector>

#include "peer_pictures.h"
#include "peer_readers.h"

namespace bzbench {

struct BenchOptions {
    uint32_t seed = 1;
    bool quick = false;
    int repeats = 5;         // decodes of each picture; the median counts
    int uprightCount = 21;
    int tiltedCount = 21;
    int largeCount = 8;
    std::vector<double> scalingMegapixels = {0.3, 1.0, 4.0, 16.0};
    // Few errors cost the most where the error locator is tried from the
    // capacity down; at and beyond the capacity is what the target names.
    std::vector<int> worstErrors = {0,   1,   16,  64, 128, 192, kLevelEightCapacity,
                                    kLevelEightCapacity + 1, 320};
    double throughputSeconds = 2.0;  // per run
    int throughputRuns = 3;          // per reader and thread count; the median counts
    // The engine section: pictures per read-rate category, reads of each
    // (the median counts; the worst of a set is re-timed over more), and
    // the large photos' sizes and pictures per size.
    int engineCount = 40;
    int engineRepeats = 3;
    int engineWorstRepeats = 5;
    std::vector<double> largeMegapixels = {4.0, 9.0, 16.0, 24.0};
    int largePerSize = 4;
    // Only these sets (names as printed, comma-separated; empty: every
    // one), and a line per picture after the tables.
    std::string engineSets;
    bool enginePerPicture = false;
    std::vector<int> cores;  // the cores this process may run on; the first is the single one
    std::string heapCounter;  // path of the interposer library
};

// Median of the repeated reads of one picture; read is the first read's.
ReadOutcome TimedRead(const Reader& reader, const BenchPicture& picture, int repeats);
double Median(std::vector<double> values);  // -1 for none
// value with `decimals` decimals, "-" for a negative one (no figure).
std::string Figure(double value, int decimals = 2);
// The head of a markdown table: the leading columns, then for each reader
// its name before the first of perReader and the rest as they are.
void PrintTableHead(const std::vector<const char*>& leading, const std::vector<const char*>& perReader);

void PrintMedians(const BenchOptions& options);
void PrintScaling(const BenchOptions& options);
// Runs the heap section in a process of its own under the interposer, or
// here when this process already runs under it. False when it could not.
bool PrintHeap(const BenchOptions& options);
// The heap section itself; only under the interposer.
bool PrintHeapHere(const BenchOptions& options);
void PrintWorstCase(const BenchOptions& options);
void PrintThroughput(const BenchOptions& options);
// The throughput table for the given readers (Readers() for the section above).
void PrintThroughputOf(const BenchOptions& options, const std::vector<Reader>& readers);
// The reader engine beside zxing-cpp's default and fast settings
// (peer_engine.cpp).
void PrintEngine(const BenchOptions& options);
// Reads picture `index` of the engine section's set `set` (a category's
// name or large-<N>mp) once with the engine, for a profiler; 0 when made.
int ReadOnePicture(const BenchOptions& options, const std::string& set, int index, bool withBudget = true);

}  // namespace bzbench

#endif
