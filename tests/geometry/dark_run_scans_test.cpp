// The row-order scans against the pixel-by-pixel walks, on seeded pictures
// of every kind and edge-case size (the libzint renders are compared with
// the border tests), and the line scans for every dark position.
#include "geometry/dark_run_scans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <random>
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

// Columns of short dark strokes, 3 to 9 pixels long (with a light pixel
// inside some), between light gaps of 1 to 4: runs of seven just made or
// just missed, many tests per column before its first run, and some
// columns left wholly light, which stay without a run to the last row. A
// dense picture darkens most gaps too.
bztest::GreyPicture StrokePicture(uint32_t seed, int32_t width, int32_t height, bool dense) {
    std::mt19937 engine(seed);
    bztest::GreyPicture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    for (int32_t x = 0; x < width; ++x) {
        if (engine() % 8 == 0) continue;
        for (int32_t y = static_cast<int32_t>(engine() % 5); y < height;) {
            const int32_t length = 3 + static_cast<int32_t>(engine() % 7);
            const int32_t hole = engine() % 3 == 0 ? static_cast<int32_t>(engine() % 9) : -1;
            for (int32_t k = 0; k < length && y + k < height; ++k) {
                if (k != hole)
                    p.pixels[static_cast<size_t>(y + k) * width + x] =
                        static_cast<uint8_t>(engine() % 155);
            }
            y += length;
            const int32_t gap = 1 + static_cast<int32_t>(engine() % 4);
            for (int32_t k = 0; k < gap && y + k < height; ++k) {
                if (dense && engine() % 4 != 0)
                    p.pixels[static_cast<size_t>(y + k) * width + x] =
                        static_cast<uint8_t>(engine() % 155);
            }
            y += gap;
        }
    }
    return p;
}

// The column sweeps against the pixel-by-pixel walks on stroke pictures,
// for widths on both sides of the sweeps' 16- and 64-column blocks (a last
// block narrower than 16, or than 64 in a picture narrower than 64, and a
// strip of 8192 columns and a bit), and heights on both sides of their
// groups of 16 rows and of the ten-pixel window, single rows and columns
// among them.
TEST(DarkRunScans, StrokePicturesGiveThePixelByPixelProfiles) {
    uint32_t seed = 900;
    for (int32_t width : {1, 5, 15, 16, 17, 63, 64, 65, 79, 100, 128, 143, 200, 8200}) {
        for (int32_t height : {1, 6, 7, 10, 11, 16, 17, 31, 33, 70}) {
            for (bool dense : {false, true}) {
                if (width > 1000 && height > 17) continue;  // the wide strip needs few rows
                const bztest::GreyPicture p = StrokePicture(++seed, width, height, dense);
                const bz::GreyView view{p.pixels.data(), p.width, p.height};
                EXPECT_TRUE(bztest::LibraryLineProfiles(view) ==
                            bztest::ReferenceLineProfiles(view))
                    << "seed " << seed << " size " << width << "x" << height;
            }
        }
    }
}

// Pictures narrower than a block, whose column walks take groups of rows
// (512 bytes and more) as one stretch of memory: tall stroke pictures, and
// light ones with a single run just before, across and just after a
// group's end, or in the last rows a run can start in, or none at all.
TEST(DarkRunScans, NarrowPicturesGiveThePixelByPixelProfiles) {
    uint32_t seed = 4200;
    for (int32_t width : {1, 2, 5, 31, 63}) {
        for (int32_t height : {500, 513, 1030, 3000}) {
            for (bool dense : {false, true}) {
                const bztest::GreyPicture p = StrokePicture(++seed, width, height, dense);
                const bz::GreyView view{p.pixels.data(), p.width, p.height};
                EXPECT_TRUE(bztest::LibraryLineProfiles(view) == bztest::ReferenceLineProfiles(view))
                    << "seed " << seed << " size " << width << "x" << height;
            }
            const int32_t groupRows = std::max(16, 512 / width);
            for (int32_t at : {groupRows - 9, groupRows - 3, groupRows, height - 16, height - 7,
                               height - 6, -1}) {
                bztest::GreyPicture p;
                p.width = width;
                p.height = height;
                p.pixels.assign(static_cast<size_t>(width) * height, 255);
                for (int32_t y = at; at >= 0 && y < std::min(height, at + 7); ++y)
                    p.pixels[static_cast<size_t>(y) * width + width / 2] = 30;
                const bz::GreyView view{p.pixels.data(), p.width, p.height};
                EXPECT_TRUE(bztest::LibraryLineProfiles(view) == bztest::ReferenceLineProfiles(view))
                    << "run at " << at << " size " << width << "x" << height;
            }
        }
    }
}

// The column walks of a few columns of a picture alone give those columns'
// entries of the whole walk.
TEST(DarkRunScans, ColumnRangesGiveTheirEntriesOfTheWholeWalk) {
    uint32_t seed = 4300;
    for (const bztest::PictureSize size : {bztest::PictureSize{40, 300}, {300, 40}, {8200, 12}}) {
        const bztest::GreyPicture p = StrokePicture(++seed, size.width, size.height, true);
        const bz::GreyView view{p.pixels.data(), p.width, p.height};
        const std::vector<int32_t> down = bztest::ReferenceFirstRunsDown(view);
        const std::vector<int32_t> up = bztest::ReferenceFirstRunsUp(view);
        for (const auto& range : {std::pair<int32_t, int32_t>{0, size.width}, {3, 17}, {size.width - 1, 1},
                                  {size.width / 2, size.width - size.width / 2}}) {
            std::vector<int32_t> got(static_cast<size_t>(range.second) + 1, -7);
            bz::FirstRunsDownInColumns(view, range.first, range.second, got.data());
            EXPECT_EQ(std::vector<int32_t>(got.begin(), got.end() - 1),
                      std::vector<int32_t>(down.begin() + range.first,
                                           down.begin() + range.first + range.second));
            EXPECT_EQ(got.back(), -7);
            bz::FirstRunsUpInColumns(view, range.first, range.second, got.data());
            EXPECT_EQ(std::vector<int32_t>(got.begin(), got.end() - 1),
                      std::vector<int32_t>(up.begin() + range.first,
                                           up.begin() + range.first + range.second));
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
