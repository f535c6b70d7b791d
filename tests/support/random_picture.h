// Test support: seeded random grey pictures for comparing a stage with its
// plain form. Kinds cover the cases a scan can take a shortcut on: light
// ground, dark blocks, noise of every density, and flat pictures.
#ifndef BZDECODE_TESTS_SUPPORT_RANDOM_PICTURE_H
#define BZDECODE_TESTS_SUPPORT_RANDOM_PICTURE_H

#include <cstdint>
#include <vector>

#include "support/grey_picture.h"

namespace bztest {

enum class PictureKind {
    Noise,         // every grey level equally likely
    SparseDark,    // light ground, a few dark pixels and short strokes
    Blocks,        // dark rectangles (some striped) on light ground, with noise
    CleanBlocks,   // dark rectangles on white ground: clean edges, as a symbol's
    NearLimit,     // greys 150 ... 159 only, on both sides of the dark limit
    AllBlack,
    AllWhite,
};

constexpr PictureKind kPictureKinds[] = {
    PictureKind::Noise,     PictureKind::SparseDark, PictureKind::Blocks,  PictureKind::CleanBlocks,
    PictureKind::NearLimit, PictureKind::AllBlack,   PictureKind::AllWhite};

// The same seed, kind and size give the same picture on every standard
// library (std::mt19937 draws, no library distributions).
GreyPicture RandomPicture(uint32_t seed, PictureKind kind, int32_t width, int32_t height);

struct PictureSize {
    int32_t width, height;
};
// Sizes that reach every edge case of the scans: 1 x 1, single rows and
// columns, fewer than seven lines, odd sizes around the scans' block
// lengths, one wider than the 8192 columns the column sweeps take at a
// time, and one taller than the 257 lines whose sums 16 bits hold.
std::vector<PictureSize> EdgeCaseSizes();

// Row lengths that reach every tail of the row-wise vector loops: every
// width from 1 to 70, and those around multiples of 16 and 64 (the steps
// and blocks of the scans) up to a few hundred.
std::vector<int32_t> RowTailWidths();

}  // namespace bztest

#endif
