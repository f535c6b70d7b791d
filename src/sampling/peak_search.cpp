// The peak search behind the row and column counts, and the two spacing
// tests that decide when it has found the symbol's grid.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/memory.h"
#include "sampling/peak_search.h"
#include "sampling/profile_samples.h"

namespace bz {

namespace {

// The centres of one pass, kept only as far as the spacing tests need
// them (so that a pass over a window of two billion samples keeps no list):
// the first five, the last five, and what each test has seen of the
// spacings so far.
class CentreStream {
public:
    void Add(int32_t centre) {
        const int32_t i = count_;
        if (i < 5) first_[i] = centre;
        if (i == 1) rowSpacing_ = Distance(first_[0], centre);
        // Every row within 3 pixels as tall as the first.
        if (i >= 1 && Deviation(Distance(previous_, centre), rowSpacing_) > 3) rowsRegular_ = false;
        if (i == 4) columnSpacing_ = Distance(first_[0], centre);
        // The first column spacing from the fifth centre on that is more
        // than 5 pixels off the start pattern's width.
        if (i >= 5 && firstIrregularColumn_ < 0 &&
            Deviation(Distance(previous_, centre), columnSpacing_) > 5)
            firstIrregularColumn_ = i;
        last_[i % 5] = centre;
        previous_ = centre;
        ++count_;
    }

    int32_t count() const { return count_; }

    // The centres are the n - 1 row boundaries plus the top and bottom
    // edges: every row must be within 3 pixels as tall as the first.
    bool RowsRegular() const { return count_ > 4 && rowsRegular_; }

    // The centres are the start pattern's four bar edges, the leading bar
    // edge of every column from the left to the right row indicator, and
    // the stop pattern's five bar edges. The start pattern, every column
    // and the stop pattern's first-to-fifth-bar distance are all 17
    // modules: each must be within 5 pixels of the start pattern's width.
    // The start and stop bars in between are not checked: the spacings
    // from centre 5 to centre n - 5.
    bool ColumnsRegular() const {
        const int32_t n = count_;
        if (n < 9) return false;
        const int32_t stopFirst = last_[(n - 5) % 5], stopLast = last_[(n - 1) % 5];
        if (Deviation(Distance(stopFirst, stopLast), columnSpacing_) > 5) return false;
        return firstIrregularColumn_ < 0 || firstIrregularColumn_ > n - 5;
    }

private:
    static int64_t Distance(int32_t from, int32_t to) { return static_cast<int64_t>(to) - from; }
    static int64_t Deviation(int64_t spacing, int64_t expected) {
        const int64_t d = spacing - expected;
        return d < 0 ? -d : d;
    }

    int32_t count_ = 0;
    int32_t first_[5] = {};
    int32_t last_[5] = {};
    int32_t previous_ = 0;
    int64_t rowSpacing_ = 0;
    int64_t columnSpacing_ = 0;
    bool rowsRegular_ = true;
    int32_t firstIrregularColumn_ = -1;
};

struct PeakSearch {
    double firstThresholdFactor;                   // T starts at trunc(M x factor)
    bool (CentreStream::*accept)() const;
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

// The largest sample of each block of kSkipBlock samples of a window, so
// that a pass skips the blocks it would find nothing above its threshold
// in without reading their samples (a thin picture's windows are long and
// mostly paper). Kept for windows of at least kSkippedWindow samples; the
// passes find the same runs either way.
constexpr int64_t kSkipBlock = 256;
constexpr int64_t kSkippedWindow = 4096;

// One pass at threshold t over [start, end): the centre of every run of
// samples above t, into `centres`. A run also takes in the sample that
// ends it (the first at or below t) and may run on past end, up to the
// profile's last sample. A run without a centre is skipped: one whose
// plain sum is 0 (a negative closing sample of the column profile can
// cancel it), or whose sums or centre would not fit their 64 / 32 bits.
// blockMax (null: none) holds the window's block maxima from start.
template <typename T>
void CollectCentres(ProfileSamples<T>& v, int64_t start, int64_t end, int64_t t,
                    const int64_t* blockMax, CentreStream* centres) {
    const int64_t n = v.length();
    int64_t i = start;
    while (i < end) {
        // A block's first sample, where no sample of the block is above t.
        if (blockMax != nullptr && (i - start) % kSkipBlock == 0 &&
            blockMax[(i - start) / kSkipBlock] <= t) {
            i += kSkipBlock;
            continue;
        }
        int64_t sample = v.At(i);
        if (sample <= t) {
            ++i;
            continue;
        }
        int64_t weighted = 0;
        int64_t plain = 0;
        bool fits = true;
        for (;;) {
            fits = fits && AddProduct(&weighted, i, sample) && AddProduct(&plain, 1, sample);
            if (sample <= t) break;
            ++i;
            if (i >= n) break;
            sample = v.At(i);
        }
        ++i;
        if (!fits || plain == 0) continue;
        const double centre = static_cast<double>(weighted) / static_cast<double>(plain) + 0.5;
        if (!(centre > -2147483649.0 && centre < 2147483648.0)) continue;
        centres->Add(static_cast<int32_t>(centre));
    }
}

// Lowers a threshold from a fraction of the window's maximum until the run
// centres pass the acceptance test. Returns the centre count less
// centresBeyondCount, or -1 when no threshold above 0 was accepted.
template <typename T>
int32_t CountPeaks(ProfileSamples<T>& v, int32_t lo, int32_t hi, const PeakSearch& search) {
    int64_t start = static_cast<int64_t>(lo) - 3;
    if (!(start > 0)) start = 0;
    const int64_t end = std::min(static_cast<int64_t>(hi) + 3, v.length());

    // The block maxima where the window is long enough and they can be had
    // (without them the passes read every sample).
    const int64_t span = std::max<int64_t>(end - start, 0);
    const int64_t blocks = span >= kSkippedWindow ? (span + kSkipBlock - 1) / kSkipBlock : 0;
    const auto release = [](int64_t* block) { ReleaseBytes(block); };
    const std::unique_ptr<int64_t, decltype(release)> blockMax(
        blocks > 0 ? AllocateArray<int64_t>(static_cast<std::size_t>(blocks)) : nullptr, release);

    v.Prepare(start, std::max(start, end));
    int64_t maximum = 0;
    for (int64_t i = start; i < end; ++i) {
        const int64_t sample = v.At(i);
        maximum = std::max(maximum, sample);
        if (!blockMax) continue;
        int64_t& blockPeak = blockMax.get()[(i - start) / kSkipBlock];
        if ((i - start) % kSkipBlock == 0 || sample > blockPeak) blockPeak = sample;
    }
    const int64_t step = static_cast<int64_t>(static_cast<double>(maximum) * 0.02);
    int64_t t = static_cast<int64_t>(static_cast<double>(maximum) * search.firstThresholdFactor);

    int32_t count = 0;
    while (t > 0) {
        CentreStream centres;
        CollectCentres(v, start, end, t, blockMax.get(), &centres);
        count = centres.count();
        if ((centres.*search.accept)()) break;
        // Below a maximum of 50 the step is 0 and the threshold would never
        // move: a refused list then ends the search as a failed count.
        if (step == 0) t = 0;
        t -= step;
    }
    if (t <= 0) return -1;
    return count - search.centresBeyondCount;
}

CentreStream StreamOf(const int32_t* centres, int32_t n) {
    CentreStream stream;
    for (int32_t i = 0; i < n; ++i) stream.Add(centres[i]);
    return stream;
}

// n centres bound n - 1 rows.
constexpr PeakSearch kRows{0.6, &CentreStream::RowsRegular, 1};
// Four start and five stop bar edges; each column between adds one, and
// the count includes both row indicators: centres - 7.
constexpr PeakSearch kColumns{0.8, &CentreStream::ColumnsRegular, 7};

}  // namespace

bool IsRowSpacingRegular(const int32_t* centres, int32_t n) {
    return StreamOf(centres, n).RowsRegular();
}

bool IsColumnSpacingRegular(const int32_t* centres, int32_t n) {
    return StreamOf(centres, n).ColumnsRegular();
}

template <typename T>
int32_t CountRows(ProfileSamples<T>& rowProfile, int32_t top, int32_t bottom) {
    return CountPeaks(rowProfile, top, bottom, kRows);
}

template <typename T>
int32_t CountColumns(ProfileSamples<T>& columnProfile, int32_t left, int32_t right) {
    return CountPeaks(columnProfile, left, right, kColumns);
}

template int32_t CountRows(ProfileSamples<int32_t>&, int32_t, int32_t);
template int32_t CountRows(ProfileSamples<int64_t>&, int32_t, int32_t);
template int32_t CountColumns(ProfileSamples<int32_t>&, int32_t, int32_t);
template int32_t CountColumns(ProfileSamples<int64_t>&, int32_t, int32_t);

void EstimateRowCount(const int64_t* rowProfile, int32_t height, int32_t top, int32_t bottom,
                      SymbolLayout* layout) {
    ProfileSamples<int64_t> samples(rowProfile, height);
    layout->rows = CountRows(samples, top, bottom);
}

void EstimateColumnCount(const int64_t* columnProfile, int32_t width, int32_t left,
                         int32_t right, SymbolLayout* layout) {
    ProfileSamples<int64_t> samples(columnProfile, width);
    layout->columns = CountColumns(samples, left, right);
}

}  // namespace bz
