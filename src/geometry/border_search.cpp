// The four border finders: one candidate coordinate per scan line, then the
// coordinate most lines agree on.
//
// The lines' candidates are counted as they are found, never kept as a
// profile of their own, and the count takes whichever is smaller: a
// counter per coordinate, or the list of the candidates themselves. So a
// finder holds at most min(width, height) integers, whatever the shape
// (a picture one pixel wide and two billion tall has one coordinate to
// count for its left border, and one line to count for its top border).
#include "geometry/border_search.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/memory.h"
#include "geometry/dark_run_scans.h"

namespace bz {

namespace {

// Columns whose top or bottom runs are found at once: the walk reads rows
// this wide, and their candidates wait in this many integers.
constexpr int32_t kColumnsAtOnce = 8192;

// The most frequent of the candidates added (coordinates 0 ...
// coordinateCount - 1), the smallest among equals; 0 when none was added.
class CoordinateTally {
public:
    // At most lineCount candidates will be added.
    CoordinateTally(int32_t lineCount, int32_t coordinateCount)
        : listed_(lineCount < coordinateCount),
          coordinates_(coordinateCount),
          storage_(static_cast<std::size_t>(listed_ ? lineCount : coordinateCount)) {
        if (storage_ && !listed_) {
            std::memset(storage_.get(), 0,
                        static_cast<std::size_t>(coordinateCount) * sizeof(int32_t));
        }
    }
    bool ok() const { return static_cast<bool>(storage_); }

    // A line's candidate, or -1 for none.
    void Add(int32_t coordinate) {
        if (coordinate < 0) return;
        if (listed_)
            storage_[static_cast<std::size_t>(size_++)] = coordinate;
        else
            ++storage_[static_cast<std::size_t>(coordinate)];
    }

    int32_t MostFrequent() {
        return listed_ ? MostFrequentInList() : MostFrequentInCounts();
    }

private:
    // Walks the counters from 0 upwards; only a strictly greater count
    // replaces the best.
    int32_t MostFrequentInCounts() const {
        int32_t best = storage_[0];
        int32_t result = 0;
        for (int32_t c = 1; c < coordinates_; ++c) {
            if (storage_[static_cast<std::size_t>(c)] > best) {
                best = storage_[static_cast<std::size_t>(c)];
                result = c;
            }
        }
        return result;
    }

    // The same answer from the sorted candidates: the first of the longest
    // runs of equal values is the smallest coordinate of the largest count.
    // No candidate at all reads as every counter 0: coordinate 0.
    int32_t MostFrequentInList() {
        int32_t* const first = storage_.get();
        std::sort(first, first + size_);
        int32_t result = 0;
        int32_t best = 0;
        for (int32_t i = 0; i < size_;) {
            int32_t j = i + 1;
            while (j < size_ && first[j] == first[i]) ++j;
            if (j - i > best) {
                best = j - i;
                result = first[i];
            }
            i = j;
        }
        return result;
    }

    bool listed_;
    int32_t coordinates_;
    int32_t size_ = 0;
    ScratchArray<int32_t> storage_;
};

// The right border's entry for row y: the first dark pixel from the right,
// no run needed; column 0 is never looked at (and 0 is LastDarkPixel's
// answer for none from column 1).
int32_t RightHit(GreyView picture, int32_t y) {
    const int32_t x = LastDarkPixel(picture.row(y), 1, picture.width);
    return x >= 1 ? x : -1;
}

// A finder over the columns: fillColumns(x0, columns, candidates) writes
// the candidates of `columns` columns from x0, which are counted a batch at
// a time. The finders cannot report failure, so a picture without pixels
// or scratch that cannot be had gives 0, as an empty search does.
template <typename FillColumns>
int32_t VoteOverColumns(GreyView picture, FillColumns fillColumns) {
    if (picture.width <= 0 || picture.height <= 0) return 0;
    // Below 7 rows no column holds a run: nothing to count.
    if (RunStartCount(picture.height) == 0) return 0;
    CoordinateTally tally(picture.width, picture.height);
    ScratchArray<int32_t> batch(static_cast<std::size_t>(std::min(kColumnsAtOnce, picture.width)));
    if (!tally.ok() || !batch) return 0;
    for (int32_t x0 = 0, columns = 0; x0 < picture.width; x0 += columns) {
        columns = std::min(kColumnsAtOnce, picture.width - x0);
        fillColumns(x0, columns, batch.get());
        for (int32_t i = 0; i < columns; ++i) tally.Add(batch[static_cast<std::size_t>(i)]);
    }
    return tally.MostFrequent();
}

// A picture under 7 pixels wide holds no rightward run; one pixel wide, no
// dark pixel from column 1 on.
bool RowsCanHoldRuns(GreyView picture) { return RunStartCount(picture.width) > 0; }
bool RowsCanHoldRightHits(GreyView picture) { return picture.width > 1; }

}  // namespace

int32_t FindLeftBorder(GreyView picture) {
    if (picture.width <= 0 || picture.height <= 0 || !RowsCanHoldRuns(picture)) return 0;
    CoordinateTally tally(picture.height, picture.width);
    if (!tally.ok()) return 0;
    for (int32_t y = 0; y < picture.height; ++y) tally.Add(FirstRunRightInRow(picture, y));
    return tally.MostFrequent();
}

int32_t FindTopBorder(GreyView picture) {
    return VoteOverColumns(picture, [&](int32_t x0, int32_t columns, int32_t* candidates) {
        FirstRunsDownInColumns(picture, x0, columns, candidates);
    });
}

int32_t FindTopBorderOfWhitenedEdges(GreyView picture, const int32_t* unturnedProfile) {
    return VoteOverColumns(picture, [&](int32_t x0, int32_t columns, int32_t* candidates) {
        for (int32_t i = 0; i < columns; ++i)
            candidates[i] = FirstRunDownOfWhitenedEdges(picture, unturnedProfile[x0 + i], x0 + i);
    });
}

int32_t FindRightBorder(GreyView picture) {
    if (picture.width <= 0 || picture.height <= 0 || !RowsCanHoldRightHits(picture)) return 0;
    CoordinateTally tally(picture.height, picture.width);
    if (!tally.ok()) return 0;
    for (int32_t y = 0; y < picture.height; ++y) tally.Add(RightHit(picture, y));
    return tally.MostFrequent();
}

void FindLeftAndRightBorders(GreyView picture, int32_t* left, int32_t* right) {
    if (picture.width <= 0 || picture.height <= 0) {
        *left = *right = 0;
        return;
    }
    // Without a picture wide enough for either kind of hit, that finder
    // has nothing to count.
    if (!RowsCanHoldRuns(picture)) {
        *left = 0;
        *right = FindRightBorder(picture);
        return;
    }
    // Without scratch, as the finders one after the other, each giving 0
    // without its own.
    CoordinateTally leftTally(picture.height, picture.width);
    if (!leftTally.ok()) {
        *left = FindLeftBorder(picture);
        *right = FindRightBorder(picture);
        return;
    }
    CoordinateTally rightTally(picture.height, picture.width);
    if (!rightTally.ok()) {
        *left = 0;
        *right = FindRightBorder(picture);
        return;
    }
    // Both finders' entry for a row while the row is in the cache.
    for (int32_t y = 0; y < picture.height; ++y) {
        leftTally.Add(FirstRunRightInRow(picture, y));
        rightTally.Add(RightHit(picture, y));
    }
    *left = leftTally.MostFrequent();
    *right = rightTally.MostFrequent();
}

int32_t FindBottomBorder(GreyView picture) {
    return VoteOverColumns(picture, [&](int32_t x0, int32_t columns, int32_t* candidates) {
        FirstRunsUpInColumns(picture, x0, columns, candidates);
    });
}

}  // namespace bz
