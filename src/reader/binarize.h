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

// Block-adaptive threshold: each pixel is compared with the local mean of
// its neighbourhood, so uneven light and any grey level of ink work.
// lightOnDark swaps bars and spaces.
BinaryImage Binarize(GreyView picture, bool lightOnDark);

// The same in two steps, so that both polarities share one set of block
// thresholds: twice the threshold per 8 x 8 block, row-major; empty when
// the picture has no contrast anywhere.
struct BlockThresholds {
    int32_t blocksWide = 0;
    std::vector<int16_t> twice;
};
BlockThresholds ComputeThresholds(GreyView picture);
BinaryImage ApplyThresholds(GreyView picture, const BlockThresholds& thresholds, bool lightOnDark);

}  // namespace engine
}  // namespace bz

#endif
