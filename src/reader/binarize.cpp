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
static_assert(kBlock == kThresholdBlock, "the blocks are as the header says");
constexpr int32_t kReach = 2;        // blocks either side in the neighbourhood
// Block means this far apart let a neighbourhood set its own threshold.
constexpr int32_t kMinContrast = kMinThresholdContrast;

std::size_t BlockCount(GreyView picture) {
    return static_cast<std::size_t>((picture.width + kBlock - 1) >> kBlockShift) *
           static_cast<std::size_t>((picture.height + kBlock - 1) >> kBlockShift);
}

}  // namespace

BlockThresholds ComputeThresholds(GreyView picture) {
    BlockThresholds out;
    if (picture.size() == 0) return out;
    const int32_t bw = (picture.width + kBlock - 1) >> kBlockShift;
    const int32_t bh = (picture.height + kBlock - 1) >> kBlockShift;
    const std::size_t blocks = static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh);
    std::vector<uint8_t> lo(blocks, 255), hi(blocks, 0);
    std::vector<uint32_t> sum(blocks, 0);
    // Per band of 8 rows, each column's darkest, lightest and total over
    // the band first (loops along whole rows, which the compiler turns
    // into vector code), then the 8 columns of every block.
    const std::size_t width = static_cast<std::size_t>(picture.width);
    std::vector<uint8_t> columnLo(width), columnHi(width);
    std::vector<uint16_t> columnSum(width);
    for (int32_t by = 0; by < bh; ++by) {
        const int32_t y0 = by << kBlockShift;
        const int32_t y1 = std::min(y0 + kBlock, picture.height);
        const uint8_t* first = picture.row(y0);
        for (std::size_t x = 0; x < width; ++x) {
            columnLo[x] = first[x];
            columnHi[x] = first[x];
            columnSum[x] = first[x];
        }
        for (int32_t y = y0 + 1; y < y1; ++y) {
            const uint8_t* row = picture.row(y);
            for (std::size_t x = 0; x < width; ++x) {
                columnLo[x] = std::min(columnLo[x], row[x]);
                columnHi[x] = std::max(columnHi[x], row[x]);
                columnSum[x] = static_cast<uint16_t>(columnSum[x] + row[x]);
            }
        }
        const std::size_t base = static_cast<std::size_t>(by) * static_cast<std::size_t>(bw);
        for (int32_t bx = 0; bx < bw; ++bx) {
            const std::size_t x0 = static_cast<std::size_t>(bx) << kBlockShift;
            const std::size_t x1 = std::min(x0 + kBlock, width);
            uint8_t l = 255, h = 0;
            uint32_t total = 0;
            for (std::size_t x = x0; x < x1; ++x) {
                l = std::min(l, columnLo[x]);
                h = std::max(h, columnHi[x]);
                total += columnSum[x];
            }
            lo[base + bx] = l;
            hi[base + bx] = h;
            sum[base + bx] = total;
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

    // The neighbourhood's extremes in two passes, along the block rows
    // then down the columns (a 5 x 5 square is a row of 5 then a column of
    // 5): four values per block from ten looks instead of twenty-five.
    std::vector<uint8_t> rowLo(blocks), rowHi(blocks), rowMeanLo(blocks), rowMeanHi(blocks);
    for (int32_t by = 0; by < bh; ++by) {
        const std::size_t base = static_cast<std::size_t>(by) * bw;
        for (int32_t bx = 0; bx < bw; ++bx) {
            uint8_t l = 255, h = 0, meanLo = 255, meanHi = 0;
            for (int32_t nx = std::max(0, bx - kReach); nx <= std::min(bw - 1, bx + kReach); ++nx) {
                l = std::min(l, lo[base + nx]);
                h = std::max(h, hi[base + nx]);
                meanLo = std::min(meanLo, mean[base + nx]);
                meanHi = std::max(meanHi, mean[base + nx]);
            }
            rowLo[base + bx] = l;
            rowHi[base + bx] = h;
            rowMeanLo[base + bx] = meanLo;
            rowMeanHi[base + bx] = meanHi;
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
                const std::size_t i = static_cast<std::size_t>(ny) * bw + bx;
                l = std::min<int32_t>(l, rowLo[i]);
                h = std::max<int32_t>(h, rowHi[i]);
                meanLo = std::min<int32_t>(meanLo, rowMeanLo[i]);
                meanHi = std::max<int32_t>(meanHi, rowMeanHi[i]);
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
    const int32_t bw = thresholds.blocksWide;
    if (bw != (picture.width + kBlock - 1) >> kBlockShift || thresholds.twice.size() != BlockCount(picture))
        return out;  // none (no contrast), or not this picture's blocks
    // Each band of 8 rows shares its blocks' thresholds: spread them to
    // one per pixel once per band, so that the rows are compared pixel
    // for pixel in loops the compiler turns into vector code.
    const std::size_t width = static_cast<std::size_t>(picture.width);
    std::vector<int16_t> rowThreshold(width);
    for (int32_t y = 0; y < picture.height; ++y) {
        if ((y & (kBlock - 1)) == 0) {
            const int16_t* thr = thresholds.twice.data() + static_cast<std::size_t>(y >> kBlockShift) * bw;
            for (std::size_t x = 0; x < width; ++x) rowThreshold[x] = thr[x >> kBlockShift];
        }
        const uint8_t* row = picture.row(y);
        uint8_t* dst = out.bar.data() + static_cast<std::size_t>(y) * width;
        const int16_t* t = rowThreshold.data();
        if (lightOnDark) {
            for (std::size_t x = 0; x < width; ++x) dst[x] = 2 * row[x] > t[x];
        } else {
            for (std::size_t x = 0; x < width; ++x) dst[x] = 2 * row[x] < t[x];
        }
    }
    return out;
}

BlockThresholds UniformThresholds(GreyView picture, int16_t twice) {
    BlockThresholds out;
    if (picture.size() == 0) return out;
    out.blocksWide = (picture.width + kBlock - 1) >> kBlockShift;
    out.twice.assign(BlockCount(picture), twice);
    return out;
}

BinaryImage Binarize(GreyView picture, bool lightOnDark, const Binarizer& binarizer) {
    return binarizer.apply(picture, binarizer.thresholds(picture), lightOnDark);
}

}  // namespace engine
}  // namespace bz
