// The scans that look for the first dark run along rows and down or up
// every column, and for the first and last dark pixel of a line. They read
// the picture in row order and skip blocks of pixels with no dark one (the
// bulk of a picture is light ground): the run test runs only at dark
// pixels, which are the only places it can hold, so every scan finds
// exactly the pixel the pixel-by-pixel walk would.
#include "geometry/dark_run_scans.h"

#include <algorithm>
#include <cstddef>

#include "geometry/dark_run.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_SCAN_SSE2 1
#endif

namespace bz {

namespace {

// Pixels judged together: a light block costs a few vector instructions.
constexpr int32_t kBlockPixels = 64;
// Columns swept together down (or up) the picture; their flags live on the
// stack, and each row's part of the strip is read as one contiguous piece.
constexpr int32_t kStripColumns = 8192;
// Blocks the backward line scan reads backwards before it reads the rest
// of the line forwards.
constexpr int32_t kBackwardBlocks = 4;
// Rows read together before any of their run tests.
constexpr int32_t kGroupRows = 16;

// Written without early exit so that the compiler turns it into a few
// vector comparisons.
bool HasDarkPixel(const uint8_t* pixels, int32_t count) {
    uint8_t dark = 0;
    for (int32_t i = 0; i < count; ++i) dark |= static_cast<uint8_t>(pixels[i] < kDarkLimit);
    return dark != 0;
}

// Some pixel is dark where its flag is 1.
bool HasFlaggedDarkPixel(const uint8_t* pixels, const uint8_t* flags, int32_t count) {
    uint8_t found = 0;
    for (int32_t i = 0; i < count; ++i)
        found |= static_cast<uint8_t>(static_cast<uint8_t>(pixels[i] < kDarkLimit) & flags[i]);
    return found != 0;
}

#ifdef BZDECODE_SCAN_SSE2
// Bit i set where pixels[i] (of 16) is dark: v < 155 exactly when
// min(v, 154) == v, as bytes compare unsigned only through the minimum.
int DarkMask16(const uint8_t* pixels) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(kDarkLimit - 1));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v));
}

// Lowest and highest set bit of a non-zero 16-bit mask; once per scan, so
// a plain walk serves every compiler.
int32_t LowestBit(int mask) {
    int32_t i = 0;
    while (((mask >> i) & 1) == 0) ++i;
    return i;
}
int32_t HighestBit(int mask) {
    int32_t i = 15;
    while (((mask >> i) & 1) == 0) --i;
    return i;
}
#endif

// First dark x in [from, to), or to; sixteen pixels a step where they fit.
int32_t FirstDarkInRange(const uint8_t* line, int32_t from, int32_t to) {
    int32_t x = from;
#ifdef BZDECODE_SCAN_SSE2
    for (; to - x >= 16; x += 16) {
        const int mask = DarkMask16(line + x);
        if (mask != 0) return x + LowestBit(mask);
    }
#endif
    for (; x < to; ++x) {
        if (line[x] < kDarkLimit) return x;
    }
    return to;
}

// Last dark x in [from, to), or from - 1; sixteen pixels a step where they
// fit, from the end.
int32_t LastDarkInRange(const uint8_t* line, int32_t from, int32_t to) {
    int32_t x = to;
#ifdef BZDECODE_SCAN_SSE2
    for (; x - from >= 16; x -= 16) {
        const int mask = DarkMask16(line + x - 16);
        if (mask != 0) return x - 16 + HighestBit(mask);
    }
#endif
    for (--x; x >= from; --x) {
        if (line[x] < kDarkLimit) return x;
    }
    return from - 1;
}

using RunTest = bool (*)(GreyView picture, int32_t x, int32_t y);

// The rows a column walk visits that can start a run, in walk order:
// `count` rows from `first`, `step` apart.
struct RowWalk {
    int32_t first;
    int32_t step;
    int32_t count;
};

// Runs the pixel tests of one block of columns over `rows` rows of the
// walk from walk row r0, in walk order; returns how many of the block's
// columns found their run.
int32_t SweepBlock(GreyView picture, int32_t x0, int32_t from, int32_t n, RowWalk walk,
                   int32_t r0, int32_t rows, RunTest isRun, uint8_t* pending, int32_t* profile) {
    int32_t found = 0;
    for (int32_t r = r0; r < r0 + rows; ++r) {
        const int32_t y = walk.first + r * walk.step;
        const uint8_t* line = picture.row(y) + x0;
        if (!HasFlaggedDarkPixel(line + from, pending + from, n)) continue;
        for (int32_t i = from; i < from + n; ++i) {
            if (pending[i] == 0 || line[i] >= kDarkLimit) continue;
            if (!isRun(picture, x0 + i, y)) continue;
            profile[x0 + i] = y;
            pending[i] = 0;
            ++found;
        }
    }
    return found;
}

// Columns [x0, x0 + columns) of the profile, swept in the walk's order a
// block of kBlockPixels columns at a time. A column keeps its flag until
// its first run is found; a block whose columns all have their run is
// dropped and its pixels are not read again, so that past a symbol's edge
// only the light columns beside it are read on. The rows are taken in
// groups of kGroupRows, each read top down first to find the blocks with a
// flagged dark pixel (reading memory backwards, as the upward walk would,
// costs about twice as much); only those blocks run their tests, in walk
// order, on rows that are then in the cache.
void SweepStrip(GreyView picture, int32_t x0, int32_t columns, RowWalk walk, RunTest isRun,
                int32_t* profile) {
    constexpr int32_t kStripBlocks = kStripColumns / kBlockPixels;
    uint8_t pending[kStripColumns];
    std::fill(pending, pending + columns, uint8_t{1});
    int32_t liveBlocks[kStripBlocks];  // blocks with a pending column, in order
    int32_t pendingInBlock[kStripBlocks];
    uint8_t dirty[kStripBlocks];       // per live block: a flagged dark pixel in the group
    int32_t liveCount = 0;
    for (int32_t b = 0; b * kBlockPixels < columns; ++b) {
        liveBlocks[liveCount++] = b;
        pendingInBlock[b] = std::min(kBlockPixels, columns - b * kBlockPixels);
    }
    for (int32_t r0 = 0; r0 < walk.count && liveCount > 0; r0 += kGroupRows) {
        const int32_t rows = std::min(kGroupRows, walk.count - r0);
        const int32_t yFirst = walk.first + r0 * walk.step;
        const int32_t yTop = walk.step > 0 ? yFirst : yFirst - (rows - 1);
        std::fill(dirty, dirty + liveCount, uint8_t{0});
        for (int32_t y = yTop; y < yTop + rows; ++y) {
            const uint8_t* line = picture.row(y) + x0;
            for (int32_t k = 0; k < liveCount; ++k) {
                const int32_t from = liveBlocks[k] * kBlockPixels;
                const int32_t n = std::min(kBlockPixels, columns - from);
                dirty[k] |= static_cast<uint8_t>(
                    n == kBlockPixels
                        ? HasFlaggedDarkPixel(line + from, pending + from, kBlockPixels)
                        : HasFlaggedDarkPixel(line + from, pending + from, n));
            }
        }
        int32_t kept = 0;
        for (int32_t k = 0; k < liveCount; ++k) {
            const int32_t block = liveBlocks[k];
            if (dirty[k] != 0) {
                const int32_t from = block * kBlockPixels;
                const int32_t n = std::min(kBlockPixels, columns - from);
                pendingInBlock[block] -= SweepBlock(picture, x0, from, n, walk, r0, rows, isRun,
                                                    pending, profile);
            }
            if (pendingInBlock[block] > 0) liveBlocks[kept++] = block;
        }
        liveCount = kept;
    }
}

void FirstRunsPerColumn(GreyView picture, RowWalk walk, RunTest isRun, int32_t* profile) {
    if (picture.width <= 0) return;
    std::fill(profile, profile + picture.width, -1);
    if (walk.count <= 0) return;
    for (int32_t x0 = 0, columns = 0; x0 < picture.width; x0 += columns) {
        columns = std::min(kStripColumns, picture.width - x0);
        SweepStrip(picture, x0, columns, walk, isRun, profile);
    }
}

// Positions along a line of `length` pixels where a run can start: those
// with at least 7 pixels of the line ahead, all but the last 6.
int32_t RunStartCount(int32_t length) { return std::max(0, length - (kRunMinimum - 1)); }

}  // namespace

int32_t FirstDarkPixel(const uint8_t* line, int32_t from, int32_t to) {
    int32_t x = from;
    while (x <= to - kBlockPixels && !HasDarkPixel(line + x, kBlockPixels)) x += kBlockPixels;
    return FirstDarkInRange(line, x, to);
}

int32_t LastDarkPixel(const uint8_t* line, int32_t from, int32_t to) {
    // A few blocks backwards from the end find a symbol that stands close
    // to it; past them the rest of the line is read forwards, remembering
    // the last block with a dark pixel, since reading memory backwards
    // costs about twice as much. [end, to) is known light.
    int32_t end = to;
    int32_t backward = 0;
    while (backward < kBackwardBlocks && end - from >= kBlockPixels &&
           !HasDarkPixel(line + end - kBlockPixels, kBlockPixels)) {
        end -= kBlockPixels;
        ++backward;
    }
    if (backward == kBackwardBlocks) {
        const int32_t start = end - (end - from) / kBlockPixels * kBlockPixels;
        int32_t dirtyEnd = start;
        for (int32_t b = start; b < end; b += kBlockPixels) {
            if (HasDarkPixel(line + b, kBlockPixels)) dirtyEnd = b + kBlockPixels;
        }
        end = dirtyEnd;
    }
    return LastDarkInRange(line, from, end);
}

int32_t FirstRunRightInRow(GreyView picture, int32_t y) {
    const uint8_t* line = picture.row(y);
    const int32_t end = RunStartCount(picture.width);
    for (int32_t x = FirstDarkPixel(line, 0, end); x < end; x = FirstDarkPixel(line, x + 1, end)) {
        if (IsDarkRunRight(picture, x, y)) return x;
    }
    return -1;
}

void FirstRunsDownPerColumn(GreyView picture, int32_t* profile) {
    FirstRunsPerColumn(picture, RowWalk{0, 1, RunStartCount(picture.height)}, IsDarkRunDown,
                       profile);
}

void FirstRunsUpPerColumn(GreyView picture, int32_t* profile) {
    FirstRunsPerColumn(picture, RowWalk{picture.height - 1, -1, RunStartCount(picture.height)},
                       IsDarkRunUp, profile);
}

void FirstRunsDownOfWhitenedEdges(GreyView picture, const int32_t* unturnedRuns,
                                  int32_t* profile) {
    const int32_t width = picture.width, height = picture.height;
    // A run test from row y reads rows y ... y + 9: below the last ten rows
    // it never reaches the whitened last row, so on every column but the
    // last it answers as on the unturned picture. A column's first run
    // above those rows therefore stays; any other column has failed every
    // test above them and is tested on in the bottom rows alone. The last
    // column has no run: one dark pixel at most, where a run needs 7.
    const int32_t bottomRows = std::max(0, height - 10);
    const int32_t lastStart = RunStartCount(height);  // rows 0 ... lastStart - 1 can start one
    for (int32_t x = 0; x < width; ++x) {
        const int32_t unturned = unturnedRuns[x];
        profile[x] = -1;
        if (x == width - 1) break;
        if (unturned >= 0 && unturned < bottomRows) {
            profile[x] = unturned;
            continue;
        }
        for (int32_t y = bottomRows; y < lastStart; ++y) {
            if (IsDarkRunDown(picture, x, y)) {
                profile[x] = y;
                break;
            }
        }
    }
}

}  // namespace bz
