// The peak search behind the row and column counts, and the two spacing
// tests that decide when it has found the symbol's grid.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/memory.h"
#include "sampling/peak_search.h"

namespace bz {

namespace {

struct PeakSearch {
    double firstThresholdFactor;                   // T starts at trunc(M x factor)
    bool (*accept)(const int32_t* centres, int32_t n);
    int32_t centresBeyondCount;                    // count = centres - this
};

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// *sum += a * b with a >= 0; false, leaving *sum as it was, when the product
// or the sum would not fit 64 bits.
bool AddProduct(int64_t* sum, int64_t a, int64_t b) {
    if (a != 0 && (b > kInt64Max / a || b < kInt64Min / a)) return false;
    const int64_t term = a * b;
    if ((term > 0 && *sum > kInt64Max - term) || (term < 0 && *sum < kInt64Min - term))
        return false;
    *sum += term;
    return true;
}

// One pass at threshold t over [start, end): the centre of every run of
// samples above t. A run also takes in the sample that ends it (the first
// at or below t) and may run on past end, up to the profile's last sample.
// A run without a centre is skipped: one whose plain sum is 0 (a negative
// closing sample of the column profile can cancel it), or whose sums or
// centre would not fit their 64 / 32 bits.
int32_t CollectCentres(const int64_t* v, int64_t n, int64_t start, int64_t end, int64_t t,
                       int32_t* centres) {
    int32_t count = 0;
    int64_t i = start;
    while (i < end) {
        if (v[i] <= t) {
            ++i;
            continue;
        }
        int64_t weighted = 0;
        int64_t plain = 0;
        bool fits = true;
        for (;;) {
            fits = fits && AddProduct(&weighted, i, v[i]) && AddProduct(&plain, 1, v[i]);
            if (v[i] <= t) break;
            ++i;
            if (i >= n) break;
        }
        ++i;
        if (!fits || plain == 0) continue;
        const double centre = static_cast<double>(weighted) / static_cast<double>(plain) + 0.5;
        if (!(centre > -2147483649.0 && centre < 2147483648.0)) continue;
        centres[count++] = static_cast<int32_t>(centre);
    }
    return count;
}

// Lowers a threshold from a fraction of the window's maximum until the run
// centres pass the acceptance test. Returns the centre count less
// centresBeyondCount, or -1 when no threshold above 0 was accepted.
int32_t CountPeaks(const int64_t* v, int32_t n, int32_t lo, int32_t hi,
                   const PeakSearch& search) {
    int64_t start = static_cast<int64_t>(lo) - 3;
    if (!(start > 0)) start = 0;
    const int64_t end = std::min(static_cast<int64_t>(hi) + 3, static_cast<int64_t>(n));

    int64_t maximum = 0;
    for (int64_t i = start; i < end; ++i) maximum = std::max(maximum, v[i]);
    const int64_t step = static_cast<int64_t>(static_cast<double>(maximum) * 0.02);
    int64_t t = static_cast<int64_t>(static_cast<double>(maximum) * search.firstThresholdFactor);

    // Every run starts at its own sample of the window, so the window's
    // length bounds the list (one entry more keeps an empty window's list
    // non-empty).
    ScratchArray<int32_t> centres(static_cast<std::size_t>(std::max<int64_t>(end - start, 0) + 1));
    if (!centres) return -1;

    int32_t count = 0;
    while (t > 0) {
        count = CollectCentres(v, n, start, end, t, centres.get());
        if (search.accept(centres.get(), count)) break;
        // Below a maximum of 50 the step is 0 and the threshold would never
        // move: a refused list then ends the search as a failed count.
        if (step == 0) t = 0;
        t -= step;
    }
    if (t <= 0) return -1;
    return count - search.centresBeyondCount;
}

int64_t Distance(int32_t from, int32_t to) { return static_cast<int64_t>(to) - from; }

int64_t Deviation(int64_t spacing, int64_t expected) {
    const int64_t d = spacing - expected;
    return d < 0 ? -d : d;
}

}  // namespace

// The centres are the n - 1 row boundaries plus the top and bottom edges:
// every row must be within 3 pixels as tall as the first.
bool IsRowSpacingRegular(const int32_t* centres, int32_t n) {
    if (n <= 4) return false;
    const int64_t d = Distance(centres[0], centres[1]);
    for (int32_t i = 1; i < n; ++i) {
        if (Deviation(Distance(centres[i - 1], centres[i]), d) > 3) return false;
    }
    return true;
}

// The centres are the start pattern's four bar edges, the leading bar edge
// of every column from the left to the right row indicator, and the stop
// pattern's five bar edges. The start pattern, every column and the stop
// pattern's first-to-fifth-bar distance are all 17 modules: each must be
// within 5 pixels of the start pattern's width. The start and stop bars in
// between are not checked.
bool IsColumnSpacingRegular(const int32_t* centres, int32_t n) {
    if (n < 9) return false;
    const int64_t d = Distance(centres[0], centres[4]);
    if (Deviation(Distance(centres[n - 5], centres[n - 1]), d) > 5) return false;
    for (int32_t i = 5; i <= n - 5; ++i) {
        if (Deviation(Distance(centres[i - 1], centres[i]), d) > 5) return false;
    }
    return true;
}

void EstimateRowCount(const int64_t* rowProfile, int32_t height, int32_t top, int32_t bottom,
                      SymbolLayout* layout) {
    // n centres bound n - 1 rows.
    static constexpr PeakSearch kRows{0.6, IsRowSpacingRegular, 1};
    layout->rows = CountPeaks(rowProfile, height, top, bottom, kRows);
}

void EstimateColumnCount(const int64_t* columnProfile, int32_t width, int32_t left,
                         int32_t right, SymbolLayout* layout) {
    // Four start and five stop bar edges; each column between adds one,
    // and the count includes both row indicators: centres - 7.
    static constexpr PeakSearch kColumns{0.8, IsColumnSpacingRegular, 7};
    layout->columns = CountPeaks(columnProfile, width, left, right, kColumns);
}

}  // namespace bz
