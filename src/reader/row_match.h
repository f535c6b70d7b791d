// Reads a codeword from a row's averaged grey samples by comparing them
// with every codeword of the row's cluster laid on the module grid, where
// measuring the widths between edges is too coarse: modules of about a
// pixel and a half in a 1-bit or noisy picture, where each edge may be off
// by a third of a module or more and widths are off by twice that.
#ifndef BZDECODE_READER_ROW_MATCH_H
#define BZDECODE_READER_ROW_MATCH_H

#include <cstdint>

namespace bz {
namespace engine {

// A row's samples: count grey values (bars low) at equal steps along the
// row, sample i at module position firstModule + i * modulesPerSample.
struct RowSamples {
    const float* grey = nullptr;
    int32_t count = 0;
    double firstModule = 0.0;
    double modulesPerSample = 1.0;
};

// The codeword of cluster table `table` (0, 1, 2) whose bars best match
// the samples over the 17 modules from `start` (shifted by up to
// kMatchShiftModules either way in eighths of a module, the best shift
// taken), or -1 where the
// match is not sure: the codeword's modules differ from the samples by
// more than a quarter of the contrast on average, the next best codeword of
// the table (which differs from it in two modules at least) fits nearly
// as well, or the samples there have no contrast. Samples outside the
// row count as missing: a codeword not wholly within them gives -1.
// *matchedStart (when given) is where the match puts the codeword's start;
// *likeliest (when given) the best fitting codeword, sure or not (-1 where
// the samples hold none).
int32_t MatchCodeword(const RowSamples& row, double start, int32_t table, double* matchedStart = nullptr,
                      int32_t* likeliest = nullptr);

// How far (in modules) MatchCodeword looks either side of start.
constexpr double kMatchShiftModules = 1.0;

}  // namespace engine
}  // namespace bz

#endif
