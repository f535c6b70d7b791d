// Picture to binary view without a fixed grey level.
#ifndef BZDECODE_READER_BINARIZE_H
#define BZDECODE_READER_BINARIZE_H

#include <cstdint>
#include <vector>

#include "core/grey_view.h"

namespace bz {
namespace engine {

// One byte per pixel, 1 for a bar (dark, or light when the symbol is
// printed light on dark), 0 for a space; row-major, no padding.
struct BinaryImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bar;

    bool IsBar(int32_t x, int32_t y) const {
        return bar[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] != 0;
    }
};

// The side of a threshold block, in pixels.
constexpr int32_t kThresholdBlock = 8;
// Grey levels a picture's dark and light must be apart for a threshold
// between them to mean anything: a binarizer that sees less gives no
// thresholds (all spaces) rather than a view of noise.
constexpr int32_t kMinThresholdContrast = 20;

// A grey level per 8 x 8 block: a pixel darker than its block's is a bar
// (lighter, for a symbol printed light on dark). Twice the threshold per
// block, row-major, blocksWide to a row and as many rows as the picture
// has blocks down; empty when the picture has no contrast anywhere.
struct BlockThresholds {
    int32_t blocksWide = 0;
    std::vector<int16_t> twice;
};

// Block-adaptive thresholds: each block's lies between the darkest and the
// lightest grey of its neighbourhood, so uneven light and any grey level
// of ink work.
BlockThresholds ComputeThresholds(GreyView picture);

// The binary view the thresholds give: 2 x grey below the block's `twice`
// is a bar, or above it when lightOnDark (so both polarities share one set
// of thresholds). All spaces when the thresholds are empty or do not have
// the picture's count of blocks (made for another picture).
BinaryImage ApplyThresholds(GreyView picture, const BlockThresholds& thresholds, bool lightOnDark);

// How a picture becomes binary views, in the two steps above: the engine
// computes the thresholds once and applies them for each polarity. A
// binarizer is a pair of plain functions, chosen by whoever makes the
// views; both must be set.
struct Binarizer {
    BlockThresholds (*thresholds)(GreyView picture);
    BinaryImage (*apply)(GreyView picture, const BlockThresholds& thresholds, bool lightOnDark);
};

// One threshold for the whole picture, as blocks: 2 x grey below `twice`
// (0 ... 511) is a bar. Empty for an empty picture.
BlockThresholds UniformThresholds(GreyView picture, int16_t twice);

// The block-adaptive binarizer above, the engine's.
inline constexpr Binarizer kBlockBinarizer{&ComputeThresholds, &ApplyThresholds};

// Both steps at once; lightOnDark swaps bars and spaces.
BinaryImage Binarize(GreyView picture, bool lightOnDark, const Binarizer& binarizer = kBlockBinarizer);

}  // namespace engine
}  // namespace bz

#endif
