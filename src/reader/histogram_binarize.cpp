// The split of the histogram that maximises the variance between the two
// classes, w0 w1 (m1 - m0)^2 (Otsu's criterion), over every level 0 ... 254
// in one pass with running sums.
#include "reader/histogram_binarize.h"

#include <cstddef>
#include <cstdint>

namespace bz {
namespace engine {

BlockThresholds ComputeHistogramThreshold(GreyView picture) {
    if (picture.size() == 0) return BlockThresholds();
    uint64_t count[256] = {};
    const std::size_t width = static_cast<std::size_t>(picture.width);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.row(y);
        for (std::size_t x = 0; x < width; ++x) ++count[row[x]];
    }
    const double all = static_cast<double>(picture.size());
    double greySum = 0;
    for (int level = 0; level < 256; ++level)
        greySum += static_cast<double>(level) * static_cast<double>(count[level]);

    int best = -1;
    double bestSpread = 0, bestDark = 0, bestLight = 0;
    double darkCount = 0, darkSum = 0;
    for (int level = 0; level < 255; ++level) {
        darkCount += static_cast<double>(count[level]);
        darkSum += static_cast<double>(level) * static_cast<double>(count[level]);
        const double lightCount = all - darkCount;
        if (darkCount == 0 || lightCount == 0) continue;
        const double darkMean = darkSum / darkCount, lightMean = (greySum - darkSum) / lightCount;
        const double gap = lightMean - darkMean;
        const double spread = darkCount * lightCount * gap * gap;
        if (spread > bestSpread) {
            best = level;
            bestSpread = spread;
            bestDark = darkMean;
            bestLight = lightMean;
        }
    }
    if (best < 0 || bestLight - bestDark < kMinThresholdContrast) return BlockThresholds();
    // 2 x grey < 2 x best + 1 is a grey at or below best: dark. The odd
    // value is never met, so the light-on-dark view is the exact inverse.
    return UniformThresholds(picture, static_cast<int16_t>(2 * best + 1));
}

}  // namespace engine
}  // namespace bz
