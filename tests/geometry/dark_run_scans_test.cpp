// The row-order scans against the pixel-by-pixel walks, on seeded pictures
// of every kind and edge-case size (the libzint renders are compared with
// the border tests), and the line scans for every dark position.
#include "geometry/dark_run_scans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/reference_border_search.h"
#include "support/random_picture.h"

namespace {

TEST(DarkRunScans, SeededPicturesGiveThePixelByPixelProfiles) {
    uint32_t seed = 1;
    for (const bztest::PictureSize& size : bztest::EdgeCaseSizes()) {
        for (bztest::PictureKind kind : bztest::kPictureKinds) {
            for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
                const bztest::GreyPicture p =
                    bztest::RandomPicture(seed, kind, size.width, size.height);
                const bz::GreyView view{p.pixels.data(), p.width, p.height};
                EXPECT_TRUE(bztest::LibraryLineProfiles(view) ==
                            bztest::ReferenceLineProfiles(view))
                    << "seed " << seed << " size " << size.width << "x" << size.height;
            }
        }
    }
}

// The picture a turn by exactly 0 leaves: the last row and column white
// but for the bottom-right pixel.
std::vector<uint8_t> WhitenedEdges(const bztest::GreyPicture& p) {
    std::vector<uint8_t> out = p.pixels;
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            const bool lastRow = y == p.height - 1, lastColumn = x == p.width - 1;
            if ((lastRow || lastColumn) && !(lastRow && lastColumn))
                out[static_cast<size_t>(y) * p.width + x] = 255;
        }
    }
    return out;
}

// The top runs of the whitened picture from those of the unturned one, on
// seeded pictures of every kind and edge-case size (heights of ten rows
// and fewer, single columns among them), and on pictures dark in their
// last rows and column, where the whitening moves or removes runs.
TEST(DarkRunScans, WhitenedEdgesGiveThePixelByPixelTopRuns) {
    uint32_t seed = 500;
    std::vector<bztest::PictureSize> sizes = bztest::EdgeCaseSizes();
    for (int32_t h : {7, 10, 11, 17}) sizes.push_back({23, h});
    for (const bztest::PictureSize& size : sizes) {
        for (bztest::PictureKind kind : bztest::kPictureKinds) {
            for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
                bztest::GreyPicture p = bztest::RandomPicture(seed, kind, size.width, size.height);
                if (repeat == 2) {
                    // Dark bottom band and last column, broken by light pixels.
                    for (int32_t y = 0; y < p.height; ++y)
                        for (int32_t x = 0; x < p.width; ++x)
                            if ((y >= p.height - 12 || x == p.width - 1) && (x * 7 + y) % 9 != 0)
                                p.pixels[static_cast<size_t>(y) * p.width + x] = 20;
                }
                const bz::GreyView unturned{p.pixels.data(), p.width, p.height};
                const std::vector<int32_t> unturnedRuns = bztest::ReferenceFirstRunsDown(unturned);
                std::vector<uint8_t> whitened = WhitenedEdges(p);
                const bz::GreyView view{whitened.data(), p.width, p.height};
                std::vector<int32_t> got(static_cast<size_t>(p.width), -7);
                bz::FirstRunsDownOfWhitenedEdges(view, unturnedRuns.data(), got.data());
                EXPECT_EQ(got, bztest::ReferenceFirstRunsDown(view))
                    << "seed " << seed << " size " << size.width << "x" << size.height;
            }
        }
    }
}

// One dark pixel anywhere on a white line, for ranges of every alignment
// to the scans' blocks: it is found exactly when it lies in [from, to).
// A second dark pixel just outside the range must not be found instead.
TEST(DarkRunScans, LineScansFindTheirPixelWithinTheRangeOnly) {
    for (int32_t length : {1, 63, 64, 65, 300, 1000}) {
        for (int32_t from : {0, 1, 37}) {
            for (int32_t to : {length, length - 1, length - 40}) {
                for (int32_t dark = 0; dark < length; ++dark) {
                    std::vector<uint8_t> line(static_cast<size_t>(length), 255);
                    line[static_cast<size_t>(dark)] = 154;
                    for (int32_t outside : {from - 1, to}) {
                        if (outside >= 0 && outside < length && outside != dark)
                            line[static_cast<size_t>(outside)] = 0;
                    }
                    const bool inside = dark >= from && dark < to;
                    EXPECT_EQ(bz::FirstDarkPixel(line.data(), from, to), inside ? dark : to)
                        << length << " " << from << ".." << to << " dark " << dark;
                    EXPECT_EQ(bz::LastDarkPixel(line.data(), from, to), inside ? dark : from - 1)
                        << length << " " << from << ".." << to << " dark " << dark;
                }
            }
        }
    }
}

}  // namespace
