// The vector forms of the binary view and of the locator's scan against
// their straightforward forms: block thresholds and views on pictures
// whose widths fall on either side of 16 and 64 columns (and of the 20
// blocks a row's sixteen-block neighbourhoods need), thresholds at and
// beyond the ends of their range, and a large view (scanned through its
// packed copy) located exactly as the same view whose bars are 2s (which
// the scan reads byte by byte).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "reader/binarize.h"
#include "reader/locate.h"
#include "support/scene_render.h"

namespace {

using bz::GreyView;
using bz::engine::BinaryImage;
using bz::engine::BlockThresholds;

bztest::GreyPicture RandomPicture(int width, int height, std::mt19937& random) {
    bztest::GreyPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    // Flat stretches, steps and noise, so that blocks of every kind occur.
    std::uniform_int_distribution<int> grey(0, 255), kind(0, 3);
    const int ground = grey(random);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const int k = kind(random);
        p.pixels[i] = static_cast<uint8_t>(k == 0 ? grey(random) : k == 1 ? ground : (i / 7) % 2 ? 30 : 220);
    }
    return p;
}

GreyView View(const bztest::GreyPicture& p) { return GreyView{p.pixels.data(), p.width, p.height}; }

// The block thresholds as their description reads, one block at a time.
BlockThresholds ReferenceThresholds(GreyView picture) {
    BlockThresholds out;
    const int bw = (picture.width + 7) / 8, bh = (picture.height + 7) / 8;
    std::vector<int> lo(static_cast<size_t>(bw) * bh), hi(lo.size()), mean(lo.size());
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            int l = 255, h = 0, sum = 0, n = 0;
            for (int y = 8 * by; y < std::min(8 * by + 8, picture.height); ++y)
                for (int x = 8 * bx; x < std::min(8 * bx + 8, picture.width); ++x, ++n) {
                    const int g = picture.row(y)[x];
                    l = std::min(l, g), h = std::max(h, g), sum += g;
                }
            const size_t i = static_cast<size_t>(by) * bw + bx;
            lo[i] = l, hi[i] = h, mean[i] = sum / n;
        }
    }
    std::vector<int16_t> twice(lo.size(), -1);
    std::vector<int> queue;
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            int l = 255, h = 0, ml = 255, mh = 0;
            for (int ny = std::max(0, by - 2); ny <= std::min(bh - 1, by + 2); ++ny)
                for (int nx = std::max(0, bx - 2); nx <= std::min(bw - 1, bx + 2); ++nx) {
                    const size_t i = static_cast<size_t>(ny) * bw + nx;
                    l = std::min(l, lo[i]), h = std::max(h, hi[i]);
                    ml = std::min(ml, mean[i]), mh = std::max(mh, mean[i]);
                }
            if (mh - ml >= bz::engine::kMinThresholdContrast) {
                twice[static_cast<size_t>(by) * bw + bx] = static_cast<int16_t>(l + h);
                queue.push_back(by * bw + bx);
            }
        }
    }
    if (queue.empty()) return out;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int bx = queue[head] % bw, by = queue[head] / bw;
        for (int ny = std::max(0, by - 1); ny <= std::min(bh - 1, by + 1); ++ny)
            for (int nx = std::max(0, bx - 1); nx <= std::min(bw - 1, bx + 1); ++nx) {
                const size_t i = static_cast<size_t>(ny) * bw + nx;
                if (twice[i] >= 0) continue;
                int sum = 0, count = 0;
                for (int my = std::max(0, ny - 1); my <= std::min(bh - 1, ny + 1); ++my)
                    for (int mx = std::max(0, nx - 1); mx <= std::min(bw - 1, nx + 1); ++mx) {
                        const int16_t t = twice[static_cast<size_t>(my) * bw + mx];
                        if (t >= 0) sum += t, ++count;
                    }
                twice[i] = static_cast<int16_t>(sum / count);
                queue.push_back(ny * bw + nx);
            }
    }
    out.blocksWide = bw;
    out.twice = twice;
    return out;
}

TEST(BinaryViewVector, ThresholdsAndViewsAsTheirStraightforwardForm) {
    std::mt19937 random(22);
    std::uniform_int_distribution<int> anyTwice(-3, 515);
    for (const int width : {1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 129, 144, 160, 167, 300}) {
        for (const int height : {1, 8, 9, 23}) {
            const bztest::GreyPicture p = RandomPicture(width, height, random);
            const BlockThresholds computed = bz::engine::ComputeThresholds(View(p));
            const BlockThresholds reference = ReferenceThresholds(View(p));
            ASSERT_EQ(computed.blocksWide, reference.blocksWide) << width << " x " << height;
            ASSERT_EQ(computed.twice, reference.twice) << width << " x " << height;
            // The engine's thresholds, uniform ones at the ends of their
            // range and past them, and any value per block.
            std::vector<BlockThresholds> sets = {reference};
            for (const int16_t t : {0, 1, 2, 509, 510, 511})
                sets.push_back(bz::engine::UniformThresholds(View(p), t));
            BlockThresholds mixed = bz::engine::UniformThresholds(View(p), 0);
            for (int16_t& t : mixed.twice) t = static_cast<int16_t>(anyTwice(random));
            sets.push_back(mixed);
            for (const BlockThresholds& t : sets) {
                if (t.twice.empty()) continue;
                for (const bool lightOnDark : {false, true}) {
                    const BinaryImage b = bz::engine::ApplyThresholds(View(p), t, lightOnDark);
                    ASSERT_EQ(b.bar.size(), p.pixels.size());
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x) {
                            const int g2 = 2 * p.pixels[static_cast<size_t>(y) * width + x];
                            const int tw = t.twice[static_cast<size_t>(y / 8) * t.blocksWide + x / 8];
                            ASSERT_EQ(b.IsBar(x, y), lightOnDark ? g2 > tw : g2 < tw)
                                << width << " x " << height << " at " << x << ", " << y << " t " << tw;
                        }
                }
            }
        }
    }
}

void ExpectSameFrames(const std::vector<bz::engine::SymbolFrame>& a, const std::vector<bz::engine::SymbolFrame>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].corners.topLeft.x, b[i].corners.topLeft.x);
        EXPECT_EQ(a[i].corners.topLeft.y, b[i].corners.topLeft.y);
        EXPECT_EQ(a[i].corners.bottomRight.x, b[i].corners.bottomRight.x);
        EXPECT_EQ(a[i].corners.bottomRight.y, b[i].corners.bottomRight.y);
        EXPECT_EQ(a[i].moduleWidth, b[i].moduleWidth);
    }
}

TEST(BinaryViewVector, LargeViewLocatedAsItsBytes) {
    // 3400 x 2500: over the size from which the scan reads a packed copy.
    int framesSeen = 0;
    for (const bool withSymbol : {true, false}) {
        const bztest::Scene scene = bztest::MakeLargePhotoScene(withSymbol ? 7u : 8u, 3400, 2500, withSymbol);
        ASSERT_FALSE(scene.picture.pixels.empty());
        const BinaryImage ones = bz::engine::Binarize(View(scene.picture), false);
        BinaryImage twos = ones;
        for (uint8_t& v : twos.bar) v = static_cast<uint8_t>(v * 2);
        for (const int32_t directions : {4, 8, 18}) {
            bz::engine::LocateOptions options;
            options.scanDirections = directions;
            options.lineSpacing = directions == 18 ? 2 : 4;
            std::vector<bz::engine::SymbolFrame> packed[2], bytes[2];
            bz::engine::LocateStats packedStats[2], bytesStats[2];
            bz::engine::LocateBothPolarities(ones, options, packed, packedStats);
            bz::engine::LocateBothPolarities(twos, options, bytes, bytesStats);
            for (int p = 0; p < 2; ++p) {
                EXPECT_EQ(packedStats[p].hits, bytesStats[p].hits) << directions;
                EXPECT_EQ(packedStats[p].edges, bytesStats[p].edges) << directions;
                ExpectSameFrames(packed[p], bytes[p]);
                framesSeen += static_cast<int>(packed[p].size());
            }
        }
    }
    EXPECT_GT(framesSeen, 0);  // the symbol was found, so frames were compared
}

}  // namespace
