// Top-edge profile and a Hough vote over line angles 60.0 to 119.9 degrees
// (tenths of a degree) for the straight line through most of its points.
#include "geometry/skew_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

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

constexpr std::size_t kLanes = 4;  // copies of the histogram
constexpr int32_t kLevelAngle = 900;  // a level line, in tenths of a degree

void GatherPoints(const int32_t* profile, int32_t width, Points* points) {
    int32_t n = 0;
    for (int32_t x = 0; x < width; ++x) {
        const int32_t y = profile[x];
        if (y < 0) continue;
        if (n == 0) {
            points->xMin = points->xMax = x;
            points->yMin = points->yMax = y;
        }
        points->xMax = x;
        points->yMin = y < points->yMin ? y : points->yMin;
        points->yMax = y > points->yMax ? y : points->yMax;
        points->x[n] = x;
        points->y[n] = y;
        ++n;
    }
    points->count = n;
}

// Adds the votes of every point at one line angle, point i into copy
// i % kLanes; one more cell per copy, at distanceCount, takes the points
// that cast no vote.
void VoteOneAngle(VectorKernel kernel, const Points& points, const SineCosine& line,
                  int64_t distanceCount, int32_t* counts, std::size_t lane) {
    constexpr int32_t kChunk = 256;  // points whose cells are found at once
    const double limit = static_cast<double>(distanceCount);
    const int32_t noVote = static_cast<int32_t>(distanceCount);
    int32_t cells[kChunk];
    for (int32_t first = 0; first < points.count; first += kChunk) {
        const int32_t n = points.count - first < kChunk ? points.count - first : kChunk;
        CellsOf(kernel, points.x + first, points.y + first, n, line, limit, noVote, cells);
        int32_t i = 0;
        for (; n - i >= 4; i += 4) {
            ++counts[static_cast<std::size_t>(cells[i])];
            ++counts[lane + static_cast<std::size_t>(cells[i + 1])];
            ++counts[2 * lane + static_cast<std::size_t>(cells[i + 2])];
            ++counts[3 * lane + static_cast<std::size_t>(cells[i + 3])];
        }
        for (; i < n; ++i) ++counts[static_cast<std::size_t>(cells[i])];
    }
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

// Folds the copies' cells first ... last into the first copy and returns
// the largest count; *distance receives the smallest distance holding it
// (left alone when every count is 0).
int32_t FoldCopies(int32_t* counts, std::size_t lane, std::size_t first, std::size_t last,
                   int64_t* distance) {
    int32_t peak = 0;
    for (std::size_t d = first; d <= last; ++d) {
        int32_t total = counts[d];
        for (std::size_t copy = 1; copy < kLanes; ++copy) total += counts[copy * lane + d];
        counts[d] = total;
        peak = total > peak ? total : peak;
    }
    if (peak > 0) {
        std::size_t d = first;
        while (counts[d] != peak) ++d;
        *distance = static_cast<int64_t>(d);
    }
    return peak;
}

// The points that cast no vote, over all the copies.
int32_t NoVotes(const int32_t* counts, std::size_t lane, std::size_t noVote) {
    int32_t total = 0;
    for (std::size_t copy = 0; copy < kLanes; ++copy) total += counts[copy * lane + noVote];
    return total;
}

// Zeroes all the copies again: the cells outside first ... last were never
// counted in.
void ClearCopies(int32_t* counts, std::size_t lane, std::size_t first, std::size_t last,
                 std::size_t noVote) {
    for (std::size_t copy = 0; copy < kLanes; ++copy) {
        std::memset(counts + copy * lane + first, 0, (last - first + 1) * sizeof(int32_t));
        counts[copy * lane + noVote] = 0;
    }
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
                     int32_t* angleIndex) {
    const int64_t distanceCount = DistanceCount(width, height);

    // The vote runs one angle at a time into one histogram over the
    // distances: a cell's count depends on its own angle's votes alone, so
    // the winner over all (distance, angle) cells is the winner over the
    // angles' own peaks, and the storage is a few distance columns rather
    // than distanceCount x 3600 counters of which only 600 angles are ever
    // voted. The histogram is kept kLanes times over so that neighbouring
    // points, which mostly fall into the same cell, do not wait for each
    // other's increments. The same block holds the profile's points.
    const std::size_t lane = static_cast<std::size_t>(distanceCount) + 1;
    const std::size_t columns = width > 0 ? static_cast<std::size_t>(width) : 0;
    const std::size_t limit = std::numeric_limits<std::size_t>::max();
    if (lane > limit / kLanes || columns > (limit - lane * kLanes - 1) / 4) return -1;
    ScratchArray<int32_t> block(lane * kLanes + 4 * columns + 1);
    if (!block) return -1;
    int32_t* counts = block.get();

    // A picture too small for a single distance cell (1 x 1) has nothing to
    // vote into: it reads as the empty vote, 0 votes at 0.0 degrees.
    if (distanceCount == 0) {
        *angle = 0.0;
        if (angleIndex != nullptr) *angleIndex = 0;
        return 0;
    }
    int32_t* const afterCounts = counts + lane * kLanes;
    Points points{afterCounts, afterCounts + columns, 0, 0, 0, 0, 0};
    GatherPoints(profile, width, &points);

    Winner winner;
    if (points.count > 0) {
        // Two bounds on an angle's peak let the vote leave out the angles
        // whose bound is below the best peak so far, which can neither beat
        // it nor tie it; the winner is chosen by its own order whatever the
        // order of trial. The rows' point counts bound every angle, the
        // more tightly the further it is from level. Every kCoarseStep-th
        // angle is voted first; the window of its histogram that holds any
        // one cell of a nearby angle then bounds the angles around it, and
        // those are tried nearest group first. The counters hold the rows'
        // tallies first (there are more of them than rows) and are cleared
        // for the vote.
        RowGroups groups{afterCounts + 2 * columns, afterCounts + 3 * columns, 0};
        GroupByRow(points, counts, lane * kLanes, &groups);
        std::memset(counts, 0, lane * kLanes * sizeof(int32_t));
        const std::size_t noVote = static_cast<std::size_t>(distanceCount);
        const VectorKernel kernel = FastestKernel();
        CoarseVote coarse[kCoarseCount];
        // Votes angle j over its reached distances; for a coarse angle
        // (group 0 or more) fills coarse[group] with what bounds the angles
        // of its group.
        const auto vote = [&](int32_t j, int64_t first, int64_t last, int32_t group) {
            const SineCosine& line = VoteAngle(j);
            const std::size_t from = static_cast<std::size_t>(first);
            const std::size_t to = static_cast<std::size_t>(last);
            VoteOneAngle(kernel, points, line, distanceCount, counts, lane);
            int64_t peakDistance = 0;
            const int32_t peak = FoldCopies(counts, lane, from, to, &peakDistance);
            if (group >= 0) {
                CoarseVote& c = coarse[group];
                c.voted = true;
                c.peak = peak;
                c.noVotes = NoVotes(counts, lane, noVote);
                int32_t window = 0;
                for (int32_t k = GroupFirst(group); k <= GroupLast(group); ++k)
                    window = std::max(window, NeighbourWindow(points, line, VoteAngle(k), true));
                c.windowPeak = WindowPeak(counts, from, to, window);
            }
            ClearCopies(counts, lane, from, to, noVote);
            winner.Offer(peak, peakDistance, j);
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
