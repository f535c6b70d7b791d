// The scans that look for the first dark run along rows and down or up
// every column, and for the first and last dark pixel of a line. They read
// the picture in row order and skip blocks of pixels with no dark one (the
// bulk of a picture is light ground): the run test runs only at dark
// pixels, which are the only places it can hold, so every scan finds
// exactly the pixel the pixel-by-pixel walk would.
#include "geometry/dark_run_scans.h"

#include <algorithm>
#include <cstddef>

#include "core/bits.h"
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

#ifdef BZDECODE_SCAN_SSE2
// Bit i set where pixels[i] (of 16) is dark: v < 155 exactly when
// min(v, 154) == v, as bytes compare unsigned only through the minimum.
int DarkMask16(const uint8_t* pixels) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(kDarkLimit - 1));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v));
}
#endif

// First dark x in [from, to), or to; sixteen pixels a step where they fit.
int32_t FirstDarkInRange(const uint8_t* line, int32_t from, int32_t to) {
    int32_t x = from;
#ifdef BZDECODE_SCAN_SSE2
    for (; to - x >= 16; x += 16) {
        const int mask = DarkMask16(line + x);
        if (mask != 0) return x + LowestBit(static_cast<uint32_t>(mask));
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
        if (mask != 0) return x - 16 + HighestBit(static_cast<uint32_t>(mask));
    }
#endif
    for (--x; x >= from; --x) {
        if (line[x] < kDarkLimit) return x;
    }
    return from - 1;
}

// The dark count of the run test from a pixel inside the picture, in the
// walk's direction (DarkCountDown or DarkCountUp).
using RunCount = int32_t (*)(GreyView picture, int32_t x, int32_t y);

// The rows a column walk visits that can start a run, in walk order:
// `count` rows from `first`, `step` apart.
struct RowWalk {
    int32_t first;
    int32_t step;
    int32_t count;
};

// Bit i set where p[i] is dark, for the 64 pixels of a whole block.
inline uint64_t DarkBits64(const uint8_t* p) {
#ifdef BZDECODE_SCAN_SSE2
    // Light ground first: no pixel of the 64 is dark exactly when their
    // minimum is not.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(kDarkLimit - 1));
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const __m128i low = _mm_min_epu8(_mm_min_epu8(v0, v1), _mm_min_epu8(v2, v3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, limit), low)) == 0) return 0;
    const auto mask = [&](__m128i v) {
        return static_cast<uint64_t>(
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v))));
    };
    return mask(v0) | mask(v1) << 16 | mask(v2) << 32 | mask(v3) << 48;
#else
    uint64_t bits = 0;
    for (int32_t i = 0; i < kBlockPixels; ++i) bits |= static_cast<uint64_t>(p[i] < kDarkLimit) << i;
    return bits;
#endif
}

// Bit i set where p[i] is dark, for i in [0, n): the last block of a
// picture narrower than a block.
uint64_t DarkBitsNarrow(const uint8_t* p, int32_t n) {
    uint64_t bits = 0;
    for (int32_t i = 0; i < n; ++i) bits |= static_cast<uint64_t>(p[i] < kDarkLimit) << i;
    return bits;
}

// Whether any of the 64 pixels from column x in rows [yTop, yTop + rows)
// is dark: one minimum over all of them, so that a block that is light
// throughout a group costs a few instructions a row.
bool AnyDarkIn64(GreyView picture, int32_t x, int32_t yTop, int32_t rows) {
#ifdef BZDECODE_SCAN_SSE2
    const auto load = [](const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    __m128i low = _mm_set1_epi8(static_cast<char>(0xFF));
    for (int32_t y = yTop; y < yTop + rows; ++y) {
        const uint8_t* p = picture.row(y) + x;
        const __m128i rowLow = _mm_min_epu8(_mm_min_epu8(load(p), load(p + 16)),
                                            _mm_min_epu8(load(p + 32), load(p + 48)));
        low = _mm_min_epu8(rowLow, low);
    }
    const __m128i limit = _mm_set1_epi8(static_cast<char>(kDarkLimit - 1));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, limit), low)) != 0;
#else
    for (int32_t y = yTop; y < yTop + rows; ++y) {
        if (HasDarkPixel(picture.row(y) + x, kBlockPixels)) return true;
    }
    return false;
#endif
}

// Runs the tests of one block of columns, starting at column x, over the
// `rows` rows of a group in walk order from walk row r0; dark[w] holds the
// block's pending dark pixels in the group's walk row w (and is changed).
// Column x + i's run goes to blockProfile[i]. Returns the columns still
// without a run (bits of `pending`). Rows go in walk order; within a row
// the columns go lowest first, which is no matter, as each column keeps
// its own first run.
//
// A failed test that counts c dark pixels tells that the next 7 - c starts
// along the column's walk fail as well: the window from walk row r + j
// (j >= 1) leaves out rows r ... r + j - 1 of the window from r, the first
// of which is dark (tests run at dark pixels only), and adds j rows at
// most (fewer at the picture's edge), so it counts at most c - 1 + j, less
// than 7 for j <= 7 - c. Those starts are taken out of the group's later
// rows; past the group they are tested again, to the same answer.
uint64_t SweepBlock(GreyView picture, int32_t x, uint64_t* dark, RowWalk walk, int32_t r0,
                    int32_t rows, RunCount countRun, uint64_t pending, int32_t* blockProfile) {
    for (int32_t w = 0; w < rows && pending != 0; ++w) {
        const int32_t y = walk.first + (r0 + w) * walk.step;
        for (uint64_t bits = dark[w] & pending; bits != 0; bits &= bits - 1) {
            const int32_t i = LowestBit(bits);
            const int32_t count = countRun(picture, x + i, y);
            if (count >= kRunMinimum) {
                blockProfile[i] = y;
                pending &= ~(uint64_t{1} << i);
                continue;
            }
            const uint64_t keep = ~(uint64_t{1} << i);
            const int32_t last = std::min(rows - 1, w + kRunMinimum - count);
            for (int32_t later = w + 1; later <= last; ++later) dark[later] &= keep;
        }
    }
    return pending;
}

// Columns [x0, x0 + columns), at most kStripColumns of them, swept in the
// walk's order a block of kBlockPixels columns at a time; column x0 + i's
// run goes to stripProfile[i]. A column keeps its pending bit until its
// first run is found; a block whose columns all have their run is dropped
// and its pixels are not read again, so that past a symbol's edge only the
// light columns beside it are read on. The rows are taken in
// groups of kGroupRows: a block first tests the whole group for a dark
// pixel at once, and only when it has one reads it top down (reading
// memory backwards, as the upward walk would, costs about twice as much)
// into masks of its pending dark pixels, which then run their tests in
// walk order.
void SweepStrip(GreyView picture, int32_t x0, int32_t columns, RowWalk walk, RunCount countRun,
                int32_t* stripProfile) {
    constexpr int32_t kStripBlocks = kStripColumns / kBlockPixels;
    // The live blocks, in order: first column, and bit i set while column
    // i has no run yet. Only the strip's last block can be part of one.
    int32_t liveFrom[kStripBlocks];
    uint64_t livePending[kStripBlocks];
    // Per live block: whether the last group it read row by row had a dark
    // pixel. Such a block (a symbol's start or stop pattern, with a few
    // columns of light space through every row) reads the next group row
    // by row straight away, as its group-wide test would rarely spare it.
    bool liveWasDark[kStripBlocks];
    int32_t liveCount = 0;
    for (int32_t from = 0; from < columns; from += kBlockPixels) {
        const int32_t n = std::min(kBlockPixels, columns - from);
        liveFrom[liveCount] = x0 + from;
        liveWasDark[liveCount] = false;
        livePending[liveCount++] = n == kBlockPixels ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    }
    const int32_t end = x0 + columns;
    // 64 bits: the walk may have up to 2^31 - 7 rows, and the last step
    // past it must not overflow.
    for (int64_t r0 = 0; r0 < walk.count && liveCount > 0; r0 += kGroupRows) {
        const int32_t rows = static_cast<int32_t>(std::min<int64_t>(kGroupRows, walk.count - r0));
        const int32_t yFirst = static_cast<int32_t>(walk.first + r0 * walk.step);
        const int32_t yTop = walk.step > 0 ? yFirst : yFirst - (rows - 1);
        int32_t kept = 0;
        for (int32_t k = 0; k < liveCount; ++k) {
            const int32_t from = liveFrom[k];
            const int32_t n = std::min(kBlockPixels, end - from);
            uint64_t pending = livePending[k];
            // A part block is read as the 64 pixels ending at its end, its
            // own the high n bits, where the row holds that many.
            const bool whole = n == kBlockPixels || end >= kBlockPixels;
            const int32_t at = n == kBlockPixels ? from : end - kBlockPixels;
            bool wasDark = false;
            if (!whole || liveWasDark[k] || AnyDarkIn64(picture, at, yTop, rows)) {
                uint64_t dark[kGroupRows];  // the pending dark pixels, in walk order
                uint64_t dirty = 0, anyDark = 0;
                for (int32_t t = 0; t < rows; ++t) {
                    const uint8_t* row = picture.row(yTop + t);
                    const uint64_t bits = whole ? DarkBits64(row + at) >> (kBlockPixels - n)
                                                : DarkBitsNarrow(row + from, n);
                    anyDark |= bits;
                    dark[walk.step > 0 ? t : rows - 1 - t] = bits & pending;
                    dirty |= bits & pending;
                }
                wasDark = anyDark != 0;
                if (dirty != 0)
                    pending = SweepBlock(picture, from, dark, walk, static_cast<int32_t>(r0), rows,
                                         countRun, pending, stripProfile + (from - x0));
            }
            if (pending != 0) {
                liveFrom[kept] = from;
                liveWasDark[kept] = wasDark;
                livePending[kept++] = pending;
            }
        }
        liveCount = kept;
    }
}

// Whether any of the n pixels from p is dark, a block at a time.
bool AnyDarkIn(const uint8_t* p, int64_t n) {
    int64_t i = 0;
    for (; n - i >= kBlockPixels; i += kBlockPixels) {
        if (HasDarkPixel(p + i, kBlockPixels)) return true;
    }
    return HasDarkPixel(p + i, static_cast<int32_t>(n - i));
}

// Bytes a narrow picture's group of rows takes at least: its light test
// costs a few block tests rather than a call for every row.
constexpr int64_t kNarrowGroupBytes = 512;

// Columns [x0, x0 + columns) of a picture narrower than a block, whose
// rows therefore follow one another in memory with less than a block
// between them: a group of rows is one stretch of bytes, tested for a dark
// pixel as a whole, so that light stretches cost no work per row however
// many rows there are (a column's walk is then as fast as a row's). The
// groups of a stretch with a dark pixel are read row by row in walk order,
// and their pending dark pixels tested; a failed test rules out the starts
// it proves to fail, as in SweepBlock. Column x0 + i's run goes to
// rangeProfile[i].
void SweepNarrow(GreyView picture, int32_t x0, int32_t columns, RowWalk walk, RunCount countRun,
                 int32_t* rangeProfile) {
    const int32_t width = picture.width;
    uint64_t pending = columns == kBlockPixels ? ~uint64_t{0} : (uint64_t{1} << columns) - 1;
    // The first walk row at which column x0 + i can start a run: a failed
    // test that counted c dark pixels rules out the next 7 - c starts.
    int64_t nextStart[kBlockPixels] = {};
    const int64_t groupRows = std::max<int64_t>(kGroupRows, kNarrowGroupBytes / width);
    for (int64_t r0 = 0; r0 < walk.count && pending != 0; r0 += groupRows) {
        const int64_t rows = std::min(groupRows, walk.count - r0);
        const int64_t yFirst = walk.first + r0 * walk.step;
        const int64_t yTop = walk.step > 0 ? yFirst : yFirst - (rows - 1);
        if (!AnyDarkIn(picture.row(static_cast<int32_t>(yTop)), rows * width)) continue;
        for (int64_t r = r0; r < r0 + rows && pending != 0; ++r) {
            const int32_t y = static_cast<int32_t>(walk.first + r * walk.step);
            for (uint64_t bits = DarkBitsNarrow(picture.row(y) + x0, columns) & pending; bits != 0;
                 bits &= bits - 1) {
                const int32_t i = LowestBit(bits);
                if (r < nextStart[i]) continue;
                const int32_t count = countRun(picture, x0 + i, y);
                if (count >= kRunMinimum) {
                    rangeProfile[i] = y;
                    pending &= ~(uint64_t{1} << i);
                } else {
                    nextStart[i] = r + (kRunMinimum - count) + 1;
                }
            }
        }
    }
}

// Columns [x0, x0 + columns) of the walk, into rangeProfile[0 ... columns - 1].
void FirstRunsInColumns(GreyView picture, int32_t x0, int32_t columns, RowWalk walk,
                        RunCount countRun, int32_t* rangeProfile) {
    if (columns <= 0) return;
    std::fill(rangeProfile, rangeProfile + columns, -1);
    if (walk.count <= 0) return;
    if (picture.width < kBlockPixels) {
        SweepNarrow(picture, x0, columns, walk, countRun, rangeProfile);
        return;
    }
    for (int32_t done = 0, strip = 0; done < columns; done += strip) {
        strip = std::min(kStripColumns, columns - done);
        SweepStrip(picture, x0 + done, strip, walk, countRun, rangeProfile + done);
    }
}

RowWalk DownWalk(GreyView picture) { return RowWalk{0, 1, RunStartCount(picture.height)}; }
RowWalk UpWalk(GreyView picture) {
    return RowWalk{picture.height - 1, -1, RunStartCount(picture.height)};
}

}  // namespace

int32_t RunStartCount(int32_t length) { return std::max(0, length - (kRunMinimum - 1)); }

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
    FirstRunsInColumns(picture, 0, picture.width, DownWalk(picture), DarkCountDown, profile);
}

void FirstRunsUpPerColumn(GreyView picture, int32_t* profile) {
    FirstRunsInColumns(picture, 0, picture.width, UpWalk(picture), DarkCountUp, profile);
}

void FirstRunsDownInColumns(GreyView picture, int32_t x0, int32_t columns, int32_t* profile) {
    FirstRunsInColumns(picture, x0, columns, DownWalk(picture), DarkCountDown, profile);
}

void FirstRunsUpInColumns(GreyView picture, int32_t x0, int32_t columns, int32_t* profile) {
    FirstRunsInColumns(picture, x0, columns, UpWalk(picture), DarkCountUp, profile);
}

int32_t FirstRunDownOfWhitenedEdges(GreyView picture, int32_t unturnedRun, int32_t x) {
    const int32_t width = picture.width, height = picture.height;
    // A run test from row y reads rows y ... y + 9: below the last ten rows
    // it never reaches the whitened last row, so on every column but the
    // last it answers as on the unturned picture. A column's first run
    // above those rows therefore stays; any other column has failed every
    // test above them and is tested on in the bottom rows alone. The last
    // column has no run: one dark pixel at most, where a run needs 7.
    if (x == width - 1) return -1;
    const int32_t bottomRows = std::max(0, height - 10);
    if (unturnedRun >= 0 && unturnedRun < bottomRows) return unturnedRun;
    const int32_t lastStart = RunStartCount(height);  // rows 0 ... lastStart - 1 can start one
    for (int32_t y = bottomRows; y < lastStart; ++y) {
        // The run test starts with this pixel; most bottom rows are light.
        if (picture.at(x, y) < kDarkLimit && IsDarkRunDown(picture, x, y)) return y;
    }
    return -1;
}

void FirstRunsDownOfWhitenedEdges(GreyView picture, const int32_t* unturnedRuns,
                                  int32_t* profile) {
    for (int32_t x = 0; x < picture.width; ++x)
        profile[x] = FirstRunDownOfWhitenedEdges(picture, unturnedRuns[x], x);
}

}  // namespace bz
