// Top-edge profile and a Hough vote over line angles 60.0 to 119.9 degrees
// (tenths of a degree) for the straight line through most of its points.
#include "geometry/skew_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

#include "core/memory.h"
#include "geometry/dark_run_scans.h"
#include "geometry/skew_bounds.h"
#include "geometry/skew_cells.h"


namespace bz {

namespace {

// Half the picture's diagonal, truncated. The sum of squares is formed in
// 64 bits so that large sizes do not overflow.
int64_t DistanceCount(int32_t width, int32_t height) {
    const int64_t w = width;
    const int64_t h = height;
    const int64_t sumOfSquares = w * w + h * h;
    return static_cast<int64_t>(std::sqrt(static_cast<double>(sumOfSquares)) * 0.5);
}

constexpr std::size_t kLanes = 4;  // copies of the histogram, where they fit
constexpr int32_t kLevelAngle = 900;  // a level line, in tenths of a degree

// A histogram is used where its distances are at most this many for each
// point, and this many more.
constexpr std::size_t kHistogramPointFactor = 8;
constexpr std::size_t kHistogramFloor = 4096;

// What the vote may hold at once: half the picture, and never less than
// this (small pictures always get the fastest form; thin ones, whose
// profile takes up to 4 bytes a column beside their copy, stay within
// 1.6 x the picture and this).
constexpr std::size_t kStorageFloorBytes = std::size_t{8} << 20;

std::size_t StorageLimit(int32_t width, int32_t height) {
    // At most 2^61 bytes, which a size_t of 32 bits does not hold.
    const double half = static_cast<double>(width > 0 ? width : 0) *
                        static_cast<double>(height > 0 ? height : 0) * 0.5;
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    const std::size_t bytes =
        half < static_cast<double>(most) ? static_cast<std::size_t>(half) : most;
    return bytes > kStorageFloorBytes ? bytes : kStorageFloorBytes;
}

// The integers that fit the spare storage from its first 4-byte boundary.
int32_t* SpareInts(SpareStorage spare, std::size_t* count) {
    *count = 0;
    if (spare.bytes == nullptr) return nullptr;
    void* first = spare.bytes;
    std::size_t size = spare.size;
    if (std::align(alignof(int32_t), sizeof(int32_t), first, size) == nullptr) return nullptr;
    *count = size / sizeof(int32_t);
    return static_cast<int32_t*>(first);
}

// The profile's points by count and box, read from the profile itself.
Points PointsOfProfile(const int32_t* profile, int32_t width) {
    Points points{nullptr, nullptr, 0, 0, 0, 0, 0, profile};
    for (int32_t x = 0; x < width; ++x) {
        const int32_t y = profile[x];
        if (y < 0) continue;
        if (points.count == 0) {
            points.xMin = x;
            points.yMin = points.yMax = y;
        }
        points.xMax = x;
        points.yMin = y < points.yMin ? y : points.yMin;
        points.yMax = y > points.yMax ? y : points.yMax;
        ++points.count;
    }
    return points;
}

// Copies the points into x and y (points.count entries each), so that the
// votes read them from there.
void HoldPoints(int32_t* x, int32_t* y, Points* points) {
    int32_t n = 0;
    ForEachPointChunk(*points, [&](const int32_t* xs, const int32_t* ys, int32_t count) {
        for (int32_t i = 0; i < count; ++i, ++n) {
            x[n] = xs[i];
            y[n] = ys[i];
        }
    });
    points->x = x;
    points->y = y;
}

// The distances a vote at one line angle can reach, from the box around
// the points: [*first, *last] within 0 ... distanceCount - 1. Rounding is
// monotonic, so no point's sum falls outside [low, high] as computed here;
// two cells of margin on each side spare that argument. False when no
// distance can be reached.
bool ReachedDistances(const Points& points, const SineCosine& line, int64_t distanceCount,
                      int64_t* first, int64_t* last) {
    const double ya = points.yMin * line.sine, yb = points.yMax * line.sine;
    const double xa = points.xMin * line.cosine, xb = points.xMax * line.cosine;
    const double low = (ya < yb ? ya : yb) + (xa < xb ? xa : xb) + 0.5;
    const double high = (ya < yb ? yb : ya) + (xa < xb ? xb : xa) + 0.5;
    const int64_t from = static_cast<int64_t>(std::floor(low)) - 2;
    const int64_t to = static_cast<int64_t>(std::ceil(high)) + 2;
    *first = from < 0 ? 0 : from;
    *last = to >= distanceCount ? distanceCount - 1 : to;
    return *first <= *last;
}

// What one angle's vote gives.
struct AngleVote {
    int32_t peak = 0;        // the largest count
    int64_t distance = 0;    // the smallest distance holding it (when peak > 0)
    int32_t noVotes = 0;     // points that cast no vote
    int32_t windowPeak = 0;  // the largest sum of `window` consecutive counts, when asked
};

// How the votes are counted: into histograms over an angle's reached
// distances (`lanes` copies of `lane` counters, the last of each taking the
// points that cast no vote; all zero between votes), kept several times
// over where they fit so that neighbouring points, which mostly fall into
// the same cell, do not wait for each other's increments; or, where even
// one copy would not fit or would be far wider than the points, by sorting
// the cells of the points (`cells`, one entry a point).
struct Counting {
    int32_t* counts = nullptr;
    std::size_t lanes = 0;
    std::size_t lane = 0;
    int32_t* cells = nullptr;
};

// The vote of one angle over its reached distances first ... last: the
// counts of the cells d - first and their peak; windowPeak when window > 0.
AngleVote VoteByHistogram(VectorKernel kernel, const Points& points, const SineCosine& line,
                          const CellRange& range, const Counting& counting, int32_t window) {
    int32_t* const counts = counting.counts;
    const std::size_t lane = counting.lane;
    const bool copies = counting.lanes == kLanes;
    int32_t cells[kPointChunk];
    ForEachPointChunk(points, [&](const int32_t* xs, const int32_t* ys, int32_t n) {
        CellsOf(kernel, xs, ys, n, line, range, cells);
        int32_t i = 0;
        if (copies) {
            for (; n - i >= 4; i += 4) {
                ++counts[static_cast<std::size_t>(cells[i])];
                ++counts[lane + static_cast<std::size_t>(cells[i + 1])];
                ++counts[2 * lane + static_cast<std::size_t>(cells[i + 2])];
                ++counts[3 * lane + static_cast<std::size_t>(cells[i + 3])];
            }
        }
        for (; i < n; ++i) ++counts[static_cast<std::size_t>(cells[i])];
    });
    // Fold the copies into the first and find the peak, then zero them all
    // again: the cells outside the reach were never counted in.
    const std::size_t span = static_cast<std::size_t>(range.last - range.first) + 1;
    const std::size_t none = static_cast<std::size_t>(range.none);
    AngleVote vote;
    for (std::size_t d = 0; d < span; ++d) {
        int32_t total = counts[d];
        for (std::size_t copy = 1; copy < counting.lanes; ++copy) total += counts[copy * lane + d];
        counts[d] = total;
        vote.peak = total > vote.peak ? total : vote.peak;
    }
    if (vote.peak > 0) {
        std::size_t d = 0;
        while (counts[d] != vote.peak) ++d;
        vote.distance = range.first + static_cast<int64_t>(d);
    }
    for (std::size_t copy = 0; copy < counting.lanes; ++copy)
        vote.noVotes += counts[copy * lane + none];
    if (window > 0) vote.windowPeak = WindowPeak(counts, 0, span - 1, window);
    for (std::size_t copy = 0; copy < counting.lanes; ++copy) {
        std::memset(counts + copy * lane, 0, span * sizeof(int32_t));
        counts[copy * lane + none] = 0;
    }
    return vote;
}

// The same vote from the points' cells sorted: runs of equal cells are
// the counts, and a window is best placed at a point's own cell (or as far
// right as the reach lets it start): moving a window's start up to its
// first point, or a window that would run past the reach back inside it,
// loses none of its points.
AngleVote VoteBySorting(VectorKernel kernel, const Points& points, const SineCosine& line,
                        const CellRange& range, const Counting& counting, int32_t window) {
    int32_t* const cells = counting.cells;
    int32_t n = 0;
    ForEachPointChunk(points, [&](const int32_t* xs, const int32_t* ys, int32_t count) {
        CellsOf(kernel, xs, ys, count, line, range, cells + n);
        n += count;
    });
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (cells[i] != range.none) cells[kept++] = cells[i];
    }
    std::sort(cells, cells + kept);
    AngleVote vote;
    vote.noVotes = n - kept;
    for (int32_t i = 0; i < kept;) {
        int32_t j = i + 1;
        while (j < kept && cells[j] == cells[i]) ++j;
        if (j - i > vote.peak) {
            vote.peak = j - i;
            vote.distance = range.first + static_cast<int64_t>(cells[i]);
        }
        i = j;
    }
    if (window > 0) {
        const int64_t span = static_cast<int64_t>(range.last) - range.first + 1;
        if (span <= window) {
            vote.windowPeak = kept;  // one window holds every cell
        } else {
            int32_t lo = 0, hi = 0;
            for (int32_t i = 0; i < kept; ++i) {
                const int64_t start = std::min<int64_t>(cells[i], span - window);
                while (cells[lo] < start) ++lo;
                while (hi < kept && cells[hi] < start + window) ++hi;
                vote.windowPeak = std::max(vote.windowPeak, hi - lo);
            }
        }
    }
    return vote;
}

// The coarse angles: every kCoarseStep-th from the first, and the last.
// Each angle belongs to the group of the nearest (the lower on a tie).
constexpr int32_t kCoarseStep = 10;
constexpr int32_t kCoarseCount = (kVotedAngleCount - 1) / kCoarseStep + 2;
static_assert((kVotedAngleCount - 1) % kCoarseStep != 0, "the last angle is a coarse one");

constexpr int32_t CoarseAngle(int32_t group) {
    return std::min(kFirstVotedAngle + group * kCoarseStep, kLastVotedAngle);
}

// The angles of a group: from half way to the coarse angle below (that
// one's group on a tie) to half way to the one above.
int32_t GroupFirst(int32_t group) {
    return group == 0 ? kFirstVotedAngle
                      : (CoarseAngle(group - 1) + CoarseAngle(group)) / 2 + 1;
}
int32_t GroupLast(int32_t group) {
    return group == kCoarseCount - 1 ? kLastVotedAngle
                                     : (CoarseAngle(group) + CoarseAngle(group + 1)) / 2;
}

// What a voted coarse angle tells about its group's other angles.
struct CoarseVote {
    bool voted = false;
    int32_t peak = 0;        // its largest count
    int32_t noVotes = 0;     // points that cast no vote at it
    int32_t windowPeak = 0;  // the largest count of as many consecutive cells as
                             // NeighbourWindow gives for any angle of its group
};

// The best vote so far: by count, then the smaller distance, then the
// smaller angle index, as in a scan of every cell with the distance outer,
// the angle inner and only a strictly greater count replacing. Cell (0, 0)
// is never voted, so an empty vote keeps 0 votes at angle index 0.
struct Winner {
    int32_t votes = 0;
    int64_t distance = 0;
    int32_t angleIndex = 0;

    void Offer(int32_t peak, int64_t peakDistance, int32_t j) {
        if (peak == 0) return;
        if (peak > votes || (peak == votes && (peakDistance < distance ||
                                               (peakDistance == distance && j < angleIndex)))) {
            votes = peak;
            distance = peakDistance;
            angleIndex = j;
        }
    }
};

}  // namespace

void TopEdgeProfile(GreyView picture, int32_t* profile) {
    FirstRunsDownPerColumn(picture, profile);
}

int32_t EstimateSkew(const int32_t* profile, int32_t width, int32_t height, double* angle,
                     int32_t* angleIndex, SpareStorage spare) {
    return EstimateSkewWithin(profile, width, height, StorageLimit(width, height), spare, angle,
                              angleIndex);
}

int32_t EstimateSkewWithin(const int32_t* profile, int32_t width, int32_t height,
                           std::size_t storageBytes, SpareStorage spareStorage, double* angle,
                           int32_t* angleIndex) {
    const int64_t distanceCount = DistanceCount(width, height);

    // The vote runs one angle at a time into one histogram over the
    // distances it reaches: a cell's count depends on its own angle's votes
    // alone, so the winner over all (distance, angle) cells is the winner
    // over the angles' own peaks, and the storage is the widest reach
    // rather than distanceCount x 3600 counters of which only 600 angles
    // are ever voted. A picture too small for a single distance cell
    // (1 x 1), or without a point, has nothing to vote into: it reads as
    // the empty vote, 0 votes at 0.0 degrees.
    Points points = PointsOfProfile(profile, width > 0 ? width : 0);
    int64_t widest = 0;
    if (distanceCount > 0 && points.count > 0) {
        for (int32_t j = kFirstVotedAngle; j <= kLastVotedAngle; ++j) {
            int64_t first = 0, last = 0;
            if (ReachedDistances(points, VoteAngle(j), distanceCount, &first, &last))
                widest = std::max(widest, last - first + 1);
        }
    }
    Winner winner;
    if (widest > 0) {
        // One block holds the counting, the points when they are copied
        // out of the profile, and the points' row groups: the fastest form
        // that keeps within storageBytes (four copies of the histogram, then
        // one, then the cells sorted; the points copied, then read from the
        // profile for every angle). The last resort, the sorted cells of
        // points read from the profile, takes no more than the profile.
        const std::size_t count = static_cast<std::size_t>(points.count);
        const std::size_t rows = static_cast<std::size_t>(points.yMax - points.yMin) + 1;
        const std::size_t groupInts = 2 * (std::min(count, rows) + 1);
        const std::size_t lane = static_cast<std::size_t>(widest) + 1;
        const std::size_t limitInts = storageBytes / sizeof(int32_t);
        struct Form {
            std::size_t lanes;  // 0: cells sorted
            bool held;          // points copied out of the profile
        };
        // A histogram far wider than the points (a few points far apart)
        // would cost more to fold and clear at every angle than the points'
        // cells cost to sort.
        const bool histogramPays = lane <= kHistogramPointFactor * count + kHistogramFloor;
        const Form forms[] = {{kLanes, true}, {1, true}, {1, false}, {0, true}, {0, false}};
        const auto intsOf = [&](const Form& f) {
            return (f.lanes > 0 ? f.lanes * lane : count) + (f.held ? 2 * count : 0) + groupInts;
        };
        Form form = forms[4];
        for (const Form& f : forms) {
            if ((f.lanes == 0 || histogramPays) && intsOf(f) <= limitInts) {
                form = f;
                break;
            }
        }
        // The caller's spare storage where it holds the block, else a block
        // of the vote's own.
        const std::size_t blockInts = intsOf(form);
        std::size_t spareInts = 0;
        int32_t* const spare = SpareInts(spareStorage, &spareInts);
        const bool inSpare = spare != nullptr && blockInts <= spareInts;
        const auto release = [](int32_t* block) { ReleaseBytes(block); };
        const std::unique_ptr<int32_t, decltype(release)> own(
            inSpare ? nullptr : AllocateArray<int32_t>(blockInts), release);
        if (!inSpare && !own) return -1;
        Counting counting;
        int32_t* next = inSpare ? spare : own.get();
        if (form.lanes > 0) {
            counting.counts = next;
            counting.lanes = form.lanes;
            counting.lane = lane;
            next += form.lanes * lane;
        } else {
            counting.cells = next;
            next += count;
        }
        if (form.held) {
            HoldPoints(next, next + count, &points);
            next += 2 * count;
        }
        const std::size_t groupEntries = groupInts / 2;

        // Two bounds on an angle's peak let the vote leave out the angles
        // whose bound is below the best peak so far, which can neither beat
        // it nor tie it; the winner is chosen by its own order whatever the
        // order of trial. The rows' point counts bound every angle, the
        // more tightly the further it is from level. Every kCoarseStep-th
        // angle is voted first; the window of its histogram that holds any
        // one cell of a nearby angle then bounds the angles around it, and
        // those are tried nearest group first. The counting's storage holds
        // the rows' tallies first, where they fit, and is cleared for the
        // vote.
        RowGroups groups{next, next + groupEntries, 0};
        int32_t* const tallies = form.lanes > 0 ? counting.counts : counting.cells;
        const std::size_t tallyCount = form.lanes > 0 ? form.lanes * lane : count;
        GroupByRow(points, tallies, tallyCount, &groups);
        std::memset(tallies, 0, tallyCount * sizeof(int32_t));
        const VectorKernel kernel = FastestKernel();
        CoarseVote coarse[kCoarseCount];
        // Votes angle j over its reached distances; for a coarse angle
        // (group 0 or more) fills coarse[group] with what bounds the angles
        // of its group.
        const auto vote = [&](int32_t j, int64_t first, int64_t last, int32_t group) {
            const SineCosine& line = VoteAngle(j);
            const int32_t span = static_cast<int32_t>(last - first + 1);
            const CellRange range{static_cast<double>(distanceCount), static_cast<int32_t>(first),
                                  static_cast<int32_t>(last),
                                  form.lanes > 0 ? static_cast<int32_t>(lane - 1) : span};
            int32_t window = 0;
            if (group >= 0) {
                for (int32_t k = GroupFirst(group); k <= GroupLast(group); ++k)
                    window = std::max(window, NeighbourWindow(points, line, VoteAngle(k), true));
            }
            const auto countVotes = form.lanes > 0 ? VoteByHistogram : VoteBySorting;
            const AngleVote v = countVotes(kernel, points, line, range, counting, window);
            if (group >= 0) {
                CoarseVote& c = coarse[group];
                c.voted = true;
                c.peak = v.peak;
                c.noVotes = v.noVotes;
                c.windowPeak = v.windowPeak;
            }
            winner.Offer(v.peak, v.distance, j);
        };

        // The coarse angles, outwards from level.
        const int32_t levelGroup = (kLevelAngle - kFirstVotedAngle) / kCoarseStep;
        const auto tryCoarse = [&](int32_t g) {
            if (g < 0 || g >= kCoarseCount) return;
            const int32_t j = CoarseAngle(g);
            const SineCosine& line = VoteAngle(j);
            int64_t first = 0, last = 0;
            if (!ReachedDistances(points, line, distanceCount, &first, &last)) return;
            if (PeakBound(groups, points.count, line.cosine, first == 0) < winner.votes) return;
            vote(j, first, last, g);
        };
        tryCoarse(levelGroup);
        for (int32_t step = 1; step < kCoarseCount; ++step) {
            tryCoarse(levelGroup - step);
            tryCoarse(levelGroup + step);
        }

        // The rows' bound with the wider cell 0 falls as |cos| grows, that
        // is, outwards from level on both sides: from `cut` tenths of a
        // degree away on, it is below the best so far.
        const auto rowsAllow = [&](int32_t away) {
            double nearer = std::fabs(VoteAngle(kLevelAngle - away).cosine);
            if (kLevelAngle + away <= kLastVotedAngle)
                nearer = std::min(nearer, std::fabs(VoteAngle(kLevelAngle + away).cosine));
            return PeakBound(groups, points.count, nearer, true) >= winner.votes;
        };
        int32_t cut = kLevelAngle - kFirstVotedAngle + 1;
        for (int32_t low = 0; low < cut;) {
            const int32_t middle = low + (cut - low) / 2;
            if (rowsAllow(middle)) low = middle + 1;
            else cut = middle;
        }

        // Every other angle's bound, and each group's largest; -1 where no
        // distance is reached or the rows' bound is already below the best.
        int32_t bound[kVotedAngleCount];
        int32_t groupBound[kCoarseCount];
        int32_t order[kCoarseCount];
        for (int32_t g = 0; g < kCoarseCount; ++g) {
            const CoarseVote& c = coarse[g];
            groupBound[g] = -1;
            order[g] = g;
            const int32_t from = std::max(GroupFirst(g), kLevelAngle - cut + 1);
            const int32_t to = std::min(GroupLast(g), kLevelAngle + cut - 1);
            for (int32_t j = from; j <= to; ++j) {
                int32_t& b = bound[j - kFirstVotedAngle];
                b = -1;
                const SineCosine& line = VoteAngle(j);
                int64_t first = 0, last = 0;
                if (j == CoarseAngle(g) ||
                    !ReachedDistances(points, line, distanceCount, &first, &last))
                    continue;
                b = PeakBound(groups, points.count, line.cosine, first == 0);
                if (c.voted) {
                    const int64_t window =
                        NeighbourWindow(points, VoteAngle(CoarseAngle(g)), line, first == 0);
                    const int64_t fromWindow =
                        std::min<int64_t>(window * c.peak, c.windowPeak) + c.noVotes;
                    b = static_cast<int32_t>(std::min<int64_t>(b, fromWindow));
                }
                groupBound[g] = std::max(groupBound[g], b);
            }
        }
        // Highest group bound first, so that the best peak is found early;
        // once a group's bound is below it, so are all the later groups'.
        std::stable_sort(order, order + kCoarseCount,
                         [&](int32_t a, int32_t b) { return groupBound[a] > groupBound[b]; });
        for (const int32_t g : order) {
            if (groupBound[g] < winner.votes) break;
            const int32_t from = std::max(GroupFirst(g), kLevelAngle - cut + 1);
            const int32_t to = std::min(GroupLast(g), kLevelAngle + cut - 1);
            for (int32_t j = from; j <= to; ++j) {
                if (bound[j - kFirstVotedAngle] < 0 || bound[j - kFirstVotedAngle] < winner.votes)
                    continue;
                int64_t first = 0, last = 0;
                ReachedDistances(points, VoteAngle(j), distanceCount, &first, &last);
                vote(j, first, last, -1);
            }
        }
    }
    const int32_t best = winner.votes;
    const int32_t bestAngleIndex = winner.angleIndex;

    *angle = bestAngleIndex * kTenthDegreeToRadian * kRadianToDegree;
    if (angleIndex != nullptr) *angleIndex = bestAngleIndex;
    return best;
}

}  // namespace bz
