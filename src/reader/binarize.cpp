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
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_BINARIZE_SSE2 1
#endif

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

// The darkest, lightest and total grey of the band's blocks (rows y0 to
// y1 - 1) for as many whole pairs of blocks as the row holds, 16 columns
// at a time; how many blocks it did (0 without SSE2). The totals of 8
// bytes come from SAD against zero, which sums them exactly.
std::size_t VectorBlockStats(GreyView picture, int32_t y0, int32_t y1, uint8_t* lo, uint8_t* hi,
                             uint32_t* sum) {
#if defined(BZDECODE_BINARIZE_SSE2)
    const std::size_t pairs = static_cast<std::size_t>(picture.width) / 16;
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t p = 0; p < pairs; ++p) {
        const std::size_t x = 16 * p;
        __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture.row(y0) + x));
        __m128i h = l;
        __m128i total = _mm_sad_epu8(l, zero);
        for (int32_t y = y0 + 1; y < y1; ++y) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture.row(y) + x));
            l = _mm_min_epu8(l, v);
            h = _mm_max_epu8(h, v);
            total = _mm_add_epi64(total, _mm_sad_epu8(v, zero));
        }
        // Fold each 8-byte half onto its lowest byte.
        l = _mm_min_epu8(l, _mm_srli_epi64(l, 32));
        l = _mm_min_epu8(l, _mm_srli_epi64(l, 16));
        l = _mm_min_epu8(l, _mm_srli_epi64(l, 8));
        h = _mm_max_epu8(h, _mm_srli_epi64(h, 32));
        h = _mm_max_epu8(h, _mm_srli_epi64(h, 16));
        h = _mm_max_epu8(h, _mm_srli_epi64(h, 8));
        const int32_t lows = _mm_extract_epi16(l, 0) & 0xFF, lowsHigh = _mm_extract_epi16(l, 4) & 0xFF;
        const int32_t highs = _mm_extract_epi16(h, 0) & 0xFF, highsHigh = _mm_extract_epi16(h, 4) & 0xFF;
        lo[2 * p] = static_cast<uint8_t>(lows);
        lo[2 * p + 1] = static_cast<uint8_t>(lowsHigh);
        hi[2 * p] = static_cast<uint8_t>(highs);
        hi[2 * p + 1] = static_cast<uint8_t>(highsHigh);
        sum[2 * p] = static_cast<uint32_t>(_mm_cvtsi128_si32(total));
        sum[2 * p + 1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
    }
    return 2 * pairs;
#else
    (void)picture, (void)y0, (void)y1, (void)lo, (void)hi, (void)sum;
    return 0;
#endif
}

// For grey g and twice the threshold t in 0 ... 510, 2g < t is g < c with
// c = (t + 1) / 2, and 2g > t is g > c with c = t / 2, both c in 0 ... 255:
// one byte per column, so that a row is compared 16 pixels at a time.
// Spreads a band's block thresholds `thr` (bw of them) to one per column
// of `threshold`, and their bytes to `level`; returns the columns [0, n)
// whose bytes it filled, n a multiple of 16: up to the first column whose
// t lies outside that range (a binarizer's own thresholds may), or 0
// without SSE2; the rest is compared as it is. Block by block, each
// value worked out once for its 8 columns.
// Only the columns compared as they are get a threshold: the rest of
// `threshold` is left as it was.
std::size_t BandLevels(const int16_t* thr, int32_t bw, std::size_t width, bool lightOnDark, int16_t* threshold,
                       uint8_t* level) {
    std::size_t levels = width;  // the first column without a byte
    int32_t bx = 0;
    for (; bx < bw; ++bx) {
        const std::size_t x0 = static_cast<std::size_t>(bx) << kBlockShift;
        const std::size_t n = std::min<std::size_t>(kBlock, width - x0);
        const int16_t t = thr[bx];
        if (t < 0 || t > 510) {
            levels = x0;
            break;
        }
        const uint8_t c = static_cast<uint8_t>(lightOnDark ? t / 2 : (t + 1) / 2);
        if (n == kBlock) {
            // A whole block's bytes in one store.
            const uint64_t bytes = c * uint64_t{0x0101010101010101u};
            std::memcpy(level + x0, &bytes, sizeof bytes);
        } else {
            std::fill_n(level + x0, n, c);
        }
    }
#if defined(BZDECODE_BINARIZE_SSE2)
    const std::size_t compared = levels & ~std::size_t{15};
#else
    const std::size_t compared = 0;
#endif
    for (bx = static_cast<int32_t>(compared >> kBlockShift); bx < bw; ++bx) {
        const std::size_t x0 = static_cast<std::size_t>(bx) << kBlockShift;
        std::fill_n(threshold + x0, std::min<std::size_t>(kBlock, width - x0), thr[bx]);
    }
    return compared;
}

// dst[x] = row[x] < level[x] (row[x] > level[x] when lightOnDark), as 0 or
// 1, for x in [0, n), n a multiple of 16: the saturating difference is
// not 0 exactly where the comparison holds.
void CompareLevels(const uint8_t* row, const uint8_t* level, std::size_t n, bool lightOnDark, uint8_t* dst) {
#if defined(BZDECODE_BINARIZE_SSE2)
    const __m128i one = _mm_set1_epi8(1);
    for (std::size_t x = 0; x < n; x += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + x));
        const __m128i d = lightOnDark ? _mm_subs_epu8(g, c) : _mm_subs_epu8(c, g);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_min_epu8(d, one));
    }
#else
    (void)row, (void)level, (void)n, (void)lightOnDark, (void)dst;
#endif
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
    // Per band of 8 rows, the darkest, lightest and total grey of each
    // block: two blocks at a time in vector registers where the processor
    // has SSE2 (a band's 8 rows of 16 columns, then each register half's
    // 8 bytes folded into one), the rest column by column.
    const std::size_t width = static_cast<std::size_t>(picture.width);
    std::vector<uint8_t> columnLo(width), columnHi(width);
    std::vector<uint16_t> columnSum(width);
    for (int32_t by = 0; by < bh; ++by) {
        const int32_t y0 = by << kBlockShift;
        const int32_t y1 = std::min(y0 + kBlock, picture.height);
        const std::size_t base = static_cast<std::size_t>(by) * static_cast<std::size_t>(bw);
        const std::size_t vectorBlocks = VectorBlockStats(picture, y0, y1, &lo[base], &hi[base], &sum[base]);
        const std::size_t from = vectorBlocks << kBlockShift;
        if (from >= width) continue;
        const uint8_t* first = picture.row(y0);
        for (std::size_t x = from; x < width; ++x) {
            columnLo[x] = first[x];
            columnHi[x] = first[x];
            columnSum[x] = first[x];
        }
        for (int32_t y = y0 + 1; y < y1; ++y) {
            const uint8_t* row = picture.row(y);
            for (std::size_t x = from; x < width; ++x) {
                columnLo[x] = std::min(columnLo[x], row[x]);
                columnHi[x] = std::max(columnHi[x], row[x]);
                columnSum[x] = static_cast<uint16_t>(columnSum[x] + row[x]);
            }
        }
        for (int32_t bx = static_cast<int32_t>(vectorBlocks); bx < bw; ++bx) {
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
        const auto alongRow = [&](int32_t bx) {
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
        };
        int32_t bx = 0;
        for (; bx < std::min(bw, kReach); ++bx) alongRow(bx);
#if defined(BZDECODE_BINARIZE_SSE2)
        // Sixteen blocks whose whole neighbourhood lies in the row at a
        // time: the extremes of the five loads shifted by -2 ... 2.
        for (; bx + 16 + kReach <= bw; bx += 16) {
            const std::size_t at = base + static_cast<std::size_t>(bx);
            const auto extremes = [at](const std::vector<uint8_t>& v, bool highest) {
                const uint8_t* p = v.data() + at - kReach;
                __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                for (int32_t d = 1; d <= 2 * kReach; ++d) {
                    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + d));
                    e = highest ? _mm_max_epu8(e, x) : _mm_min_epu8(e, x);
                }
                return e;
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rowLo.data() + at), extremes(lo, false));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rowHi.data() + at), extremes(hi, true));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rowMeanLo.data() + at), extremes(mean, false));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rowMeanHi.data() + at), extremes(mean, true));
        }
#endif
        for (; bx < bw; ++bx) alongRow(bx);
    }
    // Twice the threshold (lo + hi of the neighbourhood), -1 where unknown.
    std::vector<int16_t> twice(blocks, -1);
    std::vector<int32_t> queue;
    queue.reserve(blocks);
    // Down the columns a whole block row at a time, so that the inner
    // loops run along memory (and the compiler makes vector code of them).
    const std::size_t rowBlocks = static_cast<std::size_t>(bw);
    std::vector<uint8_t> l(rowBlocks), h(rowBlocks), meanLo(rowBlocks), meanHi(rowBlocks);
    for (int32_t by = 0; by < bh; ++by) {
        std::fill(l.begin(), l.end(), uint8_t{255});
        std::fill(h.begin(), h.end(), uint8_t{0});
        std::fill(meanLo.begin(), meanLo.end(), uint8_t{255});
        std::fill(meanHi.begin(), meanHi.end(), uint8_t{0});
        for (int32_t ny = std::max(0, by - kReach); ny <= std::min(bh - 1, by + kReach); ++ny) {
            const std::size_t base = static_cast<std::size_t>(ny) * rowBlocks;
            std::size_t bx = 0;
#if defined(BZDECODE_BINARIZE_SSE2)
            for (; bx + 16 <= rowBlocks; bx += 16) {
                const auto at = [](const std::vector<uint8_t>& v, std::size_t i) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data() + i));
                };
                const auto put = [](std::vector<uint8_t>& v, std::size_t i, __m128i x) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(v.data() + i), x);
                };
                put(l, bx, _mm_min_epu8(at(l, bx), at(rowLo, base + bx)));
                put(h, bx, _mm_max_epu8(at(h, bx), at(rowHi, base + bx)));
                put(meanLo, bx, _mm_min_epu8(at(meanLo, bx), at(rowMeanLo, base + bx)));
                put(meanHi, bx, _mm_max_epu8(at(meanHi, bx), at(rowMeanHi, base + bx)));
            }
#endif
            for (; bx < rowBlocks; ++bx) {
                l[bx] = std::min(l[bx], rowLo[base + bx]);
                h[bx] = std::max(h[bx], rowHi[base + bx]);
                meanLo[bx] = std::min(meanLo[bx], rowMeanLo[base + bx]);
                meanHi[bx] = std::max(meanHi[bx], rowMeanHi[base + bx]);
            }
        }
        for (int32_t bx = 0; bx < bw; ++bx) {
            if (meanHi[static_cast<std::size_t>(bx)] - meanLo[static_cast<std::size_t>(bx)] >= kMinContrast) {
                twice[static_cast<std::size_t>(by) * bw + bx] =
                    static_cast<int16_t>(l[static_cast<std::size_t>(bx)] + h[static_cast<std::size_t>(bx)]);
                queue.push_back(by * bw + bx);
            }
        }
    }
    if (queue.empty()) return out;  // no contrast anywhere: nothing is a bar

    // Spread known thresholds into the flat blocks, breadth first: each
    // flat block takes the mean of its neighbours that were known before it.
    // Once none is left unknown the rest of the queue would change nothing.
    std::size_t unknown = blocks - queue.size();
    for (std::size_t head = 0; head < queue.size() && unknown > 0; ++head) {
        const int32_t bx = queue[head] % bw, by = queue[head] / bw;
        // Most blocks lie inside the picture with all eight neighbours
        // known: nothing to do there.
        if (bx > 0 && by > 0 && bx + 1 < bw && by + 1 < bh) {
            const int16_t* t = twice.data() + static_cast<std::size_t>(queue[head]);
            const std::ptrdiff_t up = -static_cast<std::ptrdiff_t>(bw), down = bw;
            if ((t[up - 1] | t[up] | t[up + 1] | t[-1] | t[1] | t[down - 1] | t[down] | t[down + 1]) >= 0) continue;
        }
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
                --unknown;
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
    std::vector<uint8_t> rowLevel(width);
    std::size_t vectorWidth = 0;  // columns the band compares as bytes
    for (int32_t y = 0; y < picture.height; ++y) {
        if ((y & (kBlock - 1)) == 0) {
            const int16_t* thr = thresholds.twice.data() + static_cast<std::size_t>(y >> kBlockShift) * bw;
            vectorWidth = BandLevels(thr, bw, width, lightOnDark, rowThreshold.data(), rowLevel.data());
        }
        const uint8_t* row = picture.row(y);
        uint8_t* dst = out.bar.data() + static_cast<std::size_t>(y) * width;
        CompareLevels(row, rowLevel.data(), vectorWidth, lightOnDark, dst);
        const int16_t* t = rowThreshold.data();
        if (lightOnDark) {
            for (std::size_t x = vectorWidth; x < width; ++x) dst[x] = 2 * row[x] > t[x];
        } else {
            for (std::size_t x = vectorWidth; x < width; ++x) dst[x] = 2 * row[x] < t[x];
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
