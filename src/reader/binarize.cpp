// Block-adaptive threshold. The picture is cut into 8 x 8 blocks; each
// block's threshold is the midpoint between the darkest and the lightest
// grey of the 5 x 5 blocks around it (40 x 40 pixels), which follows uneven
// light and does not depend on how much of the neighbourhood is ink.
// Whether a neighbourhood has contrast at all is judged by its blocks'
// mean greys, which sensor noise barely moves (the darkest and lightest
// pixel of plain paper can be 80 levels apart in a noisy picture). Where
// there is no contrast (paper, or the inside of a bar wider than the
// neighbourhood) the block takes its neighbours' threshold, spread
// outwards from the blocks that do see contrast, so flat areas keep the
// grey level's meaning instead of turning into noise. A picture with no
// contrast anywhere is all spaces.
#include "reader/binarize.h"

#include <algorithm>
#include <cstddef>

namespace bz {
namespace engine {
namespace {

constexpr int32_t kBlockShift = 3;  // 8-pixel blocks
constexpr int32_t kBlock = 1 << kBlockShift;
constexpr int32_t kReach = 2;        // blocks either side in the neighbourhood
constexpr int32_t kMinContrast = 20; // block means this far apart let a neighbourhood set its own threshold

}  // namespace

BlockThresholds ComputeThresholds(GreyView picture) {
    BlockThresholds out;
    if (picture.size() == 0) return out;
    const int32_t bw = (picture.width + kBlock - 1) >> kBlockShift;
    const int32_t bh = (picture.height + kBlock - 1) >> kBlockShift;
    const std::size_t blocks = static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh);
    std::vector<uint8_t> lo(blocks, 255), hi(blocks, 0);
    std::vector<uint32_t> sum(blocks, 0);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.row(y);
        const std::size_t base = static_cast<std::size_t>(y >> kBlockShift) * static_cast<std::size_t>(bw);
        for (int32_t bx = 0; bx < bw; ++bx) {
            const int32_t x0 = bx << kBlockShift;
            const int32_t x1 = std::min(x0 + kBlock, picture.width);
            uint8_t l = lo[base + bx], h = hi[base + bx];
            uint32_t total = 0;
            for (int32_t x = x0; x < x1; ++x) {
                l = std::min(l, row[x]);
                h = std::max(h, row[x]);
                total += row[x];
            }
            lo[base + bx] = l;
            hi[base + bx] = h;
            sum[base + bx] += total;
        }
    }

    std::vector<uint8_t> mean(blocks);
    for (int32_t by = 0; by < bh; ++by) {
        const int32_t rows = std::min(kBlock, picture.height - (by << kBlockShift));
        for (int32_t bx = 0; bx < bw; ++bx) {
            const int32_t cols = std::min(kBlock, picture.width - (bx << kBlockShift));
            const std::size_t i = static_cast<std::size_t>(by) * bw + bx;
            mean[i] = static_cast<uint8_t>(sum[i] / static_cast<uint32_t>(rows * cols));
        }
    }

    // Twice the threshold (lo + hi of the neighbourhood), -1 where unknown.
    std::vector<int16_t> twice(blocks, -1);
    std::vector<int32_t> queue;
    queue.reserve(blocks);
    for (int32_t by = 0; by < bh; ++by) {
        for (int32_t bx = 0; bx < bw; ++bx) {
            int32_t l = 255, h = 0, meanLo = 255, meanHi = 0;
            for (int32_t ny = std::max(0, by - kReach); ny <= std::min(bh - 1, by + kReach); ++ny) {
                for (int32_t nx = std::max(0, bx - kReach); nx <= std::min(bw - 1, bx + kReach); ++nx) {
                    const std::size_t i = static_cast<std::size_t>(ny) * bw + nx;
                    l = std::min<int32_t>(l, lo[i]);
                    h = std::max<int32_t>(h, hi[i]);
                    meanLo = std::min<int32_t>(meanLo, mean[i]);
                    meanHi = std::max<int32_t>(meanHi, mean[i]);
                }
            }
            if (meanHi - meanLo >= kMinContrast) {
                twice[static_cast<std::size_t>(by) * bw + bx] = static_cast<int16_t>(l + h);
                queue.push_back(by * bw + bx);
            }
        }
    }
    if (queue.empty()) return out;  // no contrast anywhere: nothing is a bar

    // Spread known thresholds into the flat blocks, breadth first: each
    // flat block takes the mean of its neighbours that were known before it.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int32_t bx = queue[head] % bw, by = queue[head] / bw;
        for (int32_t ny = std::max(0, by - 1); ny <= std::min(bh - 1, by + 1); ++ny) {
            for (int32_t nx = std::max(0, bx - 1); nx <= std::min(bw - 1, bx + 1); ++nx) {
                const std::size_t i = static_cast<std::size_t>(ny) * bw + nx;
                if (twice[i] >= 0) continue;
                int32_t sum = 0, count = 0;
                for (int32_t my = std::max(0, ny - 1); my <= std::min(bh - 1, ny + 1); ++my) {
                    for (int32_t mx = std::max(0, nx - 1); mx <= std::min(bw - 1, nx + 1); ++mx) {
                        const int16_t t = twice[static_cast<std::size_t>(my) * bw + mx];
                        if (t >= 0) {
                            sum += t;
                            ++count;
                        }
                    }
                }
                twice[i] = static_cast<int16_t>(sum / count);
                queue.push_back(ny * bw + nx);
            }
        }
    }

    out.blocksWide = bw;
    out.twice.swap(twice);
    return out;
}

BinaryImage ApplyThresholds(GreyView picture, const BlockThresholds& thresholds, bool lightOnDark) {
    BinaryImage out;
    if (picture.size() == 0) return out;
    out.width = picture.width;
    out.height = picture.height;
    out.bar.assign(picture.size(), 0);
    if (thresholds.twice.empty()) return out;
    const int32_t bw = thresholds.blocksWide;
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.row(y);
        uint8_t* dst = out.bar.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
        const int16_t* thr = thresholds.twice.data() + static_cast<std::size_t>(y >> kBlockShift) * bw;
        for (int32_t x = 0; x < picture.width; ++x) {
            const int32_t t = thr[x >> kBlockShift];
            const int32_t v2 = 2 * row[x];
            dst[x] = lightOnDark ? (v2 > t) : (v2 < t);
        }
    }
    return out;
}

BinaryImage Binarize(GreyView picture, bool lightOnDark) {
    return ApplyThresholds(picture, ComputeThresholds(picture), lightOnDark);
}

}  // namespace engine
}  // namespace bz
