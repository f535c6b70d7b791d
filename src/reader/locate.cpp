// Symbol outlines from the guard patterns, at any angle.
//
// 1. Scan: parallel lines in options.scanDirections directions over half a
//    turn (steep ones over a transposed copy, for the cache), sampled one
//    pixel apart and run-length coded. Every run window that has the start
//    pattern's or the stop pattern's ratios (options.guards: PDF417's
//    unless another set is given), read either way, with the quiet zone
//    the pattern asks for beyond it, is a hit: the point where its outer
//    bar begins, the reading direction (start to stop) the line gives, and
//    the module width along the line. A line crossing the bars obliquely
//    stretches all elements alike, so the ratios hold at any angle, and the
//    outer points of all hits lie on the pattern's outer edge whatever the
//    line's direction.
// 2. Edges: hits of one kind whose outer points are close and whose reading
//    directions are not opposite are joined; a line fitted through each
//    group (pieces on one line joined again) is a symbol's left (start) or
//    right (stop) edge. The edge's normal is the true reading direction,
//    and each hit's module width times the cosine between its line and
//    that normal is the module width across the bars.
// 3. Ends: walks from the middle of each edge along the inside of the
//    pattern's first bar (PDF417's wide bar; it runs the whole height of
//    the symbol) find where the symbol's top and bottom cross it.
// 4. Outlines: a start edge and a stop edge that face each other (reading
//    directions within 70 degrees, the stop ahead of the start by the
//    set's separation, overlapping sideways) make a symbol, nearest pairs
//    first. The top and bottom lines run through the pair's bar ends, and
//    the corners are where they meet the fitted edges; "top" is on the
//    left of the reading direction. Where one edge's end falls well short
//    of the other's (a corner cut off), the frame also carries a mended
//    outline whose corners on that side come from the whole edge's end
//    alone.
#include "reader/locate.h"

#include "reader/fine_guard.h"
#include "core/portable_math.h"
#include "reader/line_samples.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_LOCATE_SSE2 1
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#define BZDECODE_LOCATE_NOINLINE __declspec(noinline)
#elif defined(__GNUC__) || defined(__clang__)
#define BZDECODE_LOCATE_NOINLINE __attribute__((noinline))
#else
#define BZDECODE_LOCATE_NOINLINE
#endif

namespace bz {
namespace engine {
namespace {

// The scanner's rare paths, kept out of its hot loop.
#if defined(__GNUC__) || defined(__clang__)
#define BZ_LOCATE_COLD __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define BZ_LOCATE_COLD __declspec(noinline)
#else
#define BZ_LOCATE_COLD
#endif

// Each element may be off by this many tenths of a module.
constexpr int kToleranceTenths = 6;
// A stop pattern's termination bar wider than its module by more than this
// many tenths of a module has run into a bar beyond it (see openOuter).
constexpr int kMergedBarExtraTenths = 15;
// Modules narrower than this along a line (in pixels) are not resolved by
// one-pixel sampling.
constexpr double kMinModuleAlongLine = 1.8;

constexpr double kPi = 3.14159265358979323846;

struct Hit {
    double x, y;    // outer edge point
    double dx, dy;  // reading direction (start to stop) of the line, unit
    double module;  // module width along the line
    GuardRole kind;
};

// Widths w[0..n) (total `total`) against `ratio` summing to `modules`.
bool MatchesRatios(const int32_t* w, const int32_t* ratio, int n, int modules, int32_t total) {
    const int64_t limit = static_cast<int64_t>(kToleranceTenths) * total;
    for (int i = 0; i < n; ++i) {
        const int64_t off = static_cast<int64_t>(w[i]) * modules - static_cast<int64_t>(ratio[i]) * total;
        if (std::llabs(off) * 10 > limit) return false;
    }
    return true;
}

// Quick look at the one wide element before the full comparison.
bool WideElementFits(int32_t width, int ratio, int modules, int32_t total) {
    const int64_t off = static_cast<int64_t>(width) * modules - static_cast<int64_t>(ratio) * total;
    return std::llabs(off) * 10 <= static_cast<int64_t>(kToleranceTenths) * total;
}

// A space of `width` samples is at least `quiet` of the pattern's modules,
// less the tolerance.
bool QuietFits(int32_t width, int32_t quiet, int modules, int32_t total) {
    return static_cast<int64_t>(width) * modules * 10 >=
           (static_cast<int64_t>(quiet) * 10 - kToleranceTenths) * total;
}

// The shortest line, in samples, that can hold a whole pattern of the set
// at the narrowest module: shorter lines are not scanned.
int32_t ShortestLineOf(const GuardPatternSet& guards) {
    return 2 * std::min(guards.start.modules, guards.stop.modules);
}

// One pattern as a scan line meets it, read one way: its widths in the
// order the line's samples pass them, the run it keys on (its first
// element read from the start side: the window's first run when read
// forwards, its last when read backwards), and where the outer edge and
// the quiet zone beyond it lie, as offsets from the window's first run.
struct LineMatcher {
    int32_t widths[kMaxGuardElements];
    int32_t elements;
    int32_t modules;
    int32_t keyWidth;      // modules of the run keyed on
    int32_t outerOffset;   // change[first + outerOffset] is the outer edge
    int32_t quietOffset;   // run first + quietOffset lies beyond the outer edge
    int32_t quietModules;  // its least width; 0 asks nothing
    double minTotal;       // the window's least width in samples, at the narrowest module
    GuardRole role;
    // The outer element is a bar that may run on into a bar beyond it
    // (openOuter): a stop pattern's termination bar touching the next
    // symbol's start pattern, or a rule, with no space between. The window
    // is then matched without it, on the others' widths (innerModules in
    // all), and the bar need only be at least as wide as its own width.
    bool openOuter;
    int32_t innerModules;
    int32_t outerWidth;
};

constexpr LineMatcher MatcherOf(const GuardPattern& pattern, GuardRole role, bool forward) {
    LineMatcher m{};
    m.elements = pattern.elements;
    m.modules = pattern.modules;
    for (int32_t i = 0; i < pattern.elements; ++i)
        m.widths[i] = forward ? pattern.widths[i] : pattern.widths[pattern.elements - 1 - i];
    m.keyWidth = pattern.widths[0];
    const bool outerAtBegin = (role == kStartGuard) == forward;
    m.outerOffset = outerAtBegin ? 0 : pattern.elements;
    m.quietOffset = outerAtBegin ? -1 : pattern.elements;
    m.quietModules = pattern.quietModules;
    m.minTotal = kMinModuleAlongLine * pattern.modules;
    m.role = role;
    // Only a stop pattern's outer element, a bar (an odd count), without a
    // quiet zone asked beyond it, and not the keyed one.
    const int32_t outer = pattern.widths[pattern.elements - 1];
    m.openOuter = role == kStopGuard && pattern.quietModules == 0 && pattern.elements >= 3 &&
                  pattern.elements % 2 == 1;
    m.outerWidth = outer;
    m.innerModules = pattern.modules - outer;
    return m;
}

// A set's four matchers in the order they are tried on a keyed run: the
// start and the stop pattern read forwards (m[0], m[1]), then both read
// backwards (m[2], m[3]); and the narrowest run either keyed bar can be
// (its width less the tolerance, at the narrowest module; PDF417: the stop
// pattern's 7).
struct SetMatchers {
    LineMatcher m[4];
    int32_t minKeyRun;
};

constexpr SetMatchers MatchersOf(const GuardPatternSet& guards) {
    const int32_t key = std::min(guards.start.widths[0], guards.stop.widths[0]);
    return SetMatchers{{MatcherOf(guards.start, kStartGuard, true), MatcherOf(guards.stop, kStopGuard, true),
                        MatcherOf(guards.start, kStartGuard, false),
                        MatcherOf(guards.stop, kStopGuard, false)},
                       static_cast<int32_t>(kMinModuleAlongLine * (key - kToleranceTenths / 10.0))};
}

// PDF417's, known when compiling: the scanner's loop over the runs, the
// hottest of the locator, is built once with these as constants.
constexpr SetMatchers kPdf417Matchers = MatchersOf(kPdf417Guards);

bool SamePattern(const GuardPattern& a, const GuardPattern& b) {
    return a.elements == b.elements && a.modules == b.modules && a.quietModules == b.quietModules &&
           std::equal(a.widths, a.widths + a.elements, b.widths);
}

bool IsPdf417Set(const GuardPatternSet& guards) {
    return SamePattern(guards.start, kPdf417Guards.start) && SamePattern(guards.stop, kPdf417Guards.stop);
}

// A binary view one bit per pixel (bit x & 63 of word x / 64 of its row):
// the oblique scan lines of a large view fetch a cache line and a page
// for nearly every sample, which on several megapixels of bytes waits on
// memory most of the time; an eighth of the size stays in the caches and
// the TLB's reach. The samples read from it are the view's own.
struct PackedBits {
    std::size_t words = 0;  // per row
    std::vector<uint64_t> bits;

    bool Empty() const { return bits.empty(); }
};

// Views at least this large (8 MB) are scanned through their packed
// copy: below it the bytes stay in the outer cache and reading a byte
// costs less than picking a bit (4 MP took 2.3 x as long packed, 9 MP
// 0.9 x, 24 MP 0.8 x).
constexpr std::size_t kPackFromBytes = std::size_t{1} << 23;

// image packed, or empty where it is small or holds a value other than 0
// and 1 (a view made by hand may: the scan then compares its bytes).
PackedBits Pack(const BinaryImage& image) {
    PackedBits packed;
    if (image.bar.size() < kPackFromBytes || image.width <= 0) return packed;
    const std::size_t width = static_cast<std::size_t>(image.width);
    packed.words = (width + 63) / 64;
    packed.bits.assign(packed.words * static_cast<std::size_t>(image.height), 0);
    uint8_t most = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.bar.data() + static_cast<std::size_t>(y) * width;
        uint64_t* out = packed.bits.data() + static_cast<std::size_t>(y) * packed.words;
        std::size_t x = 0;
#if defined(BZDECODE_LOCATE_SSE2)
        // Sixteen bytes a time: each byte's lowest bit moved to its top,
        // where the byte mask picks it up.
        __m128i high = _mm_setzero_si128();
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            high = _mm_max_epu8(high, v);
            const uint64_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(v, 7)));
            out[x / 64] |= mask << (x % 64);
        }
        alignas(16) uint8_t lanes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), high);
        for (const uint8_t lane : lanes) most = std::max(most, lane);
#endif
        for (; x < width; ++x) {
            most = std::max(most, row[x]);
            out[x / 64] |= static_cast<uint64_t>(row[x] & 1) << (x % 64);
        }
    }
    if (most > 1) packed.bits.clear();
    return packed;
}

// Scans one line of samples P(i) = origin + i * d, i in [i0, i1], and
// appends the guard pattern hits on it. The samples are first reduced to
// the positions where the colour changes, without a branch per sample
// (busy pictures change colour at every other pixel), then the runs
// between them are matched.
class LineScanner {
public:
    // hits[0] takes the matches whose keyed bar is a run of 1s; hits[1],
    // when given, those whose keyed bar is a run of 0s (the view with bars
    // and spaces swapped: one scan then serves both polarities). guards
    // is valid (IsValidGuardPatternSet).
    LineScanner(const GuardPatternSet& guards, std::vector<Hit>* const hits[2], std::size_t longestLine)
        : matchers_(MatchersOf(guards)),
          pdf417_(IsPdf417Set(guards)),
          shortestLine_(ShortestLineOf(guards)),
          hits_{hits[0], hits[1]},
          sample_(longestLine + 2),
          change_(longestLine + 2) {}

    // Lines shorter than this, in samples, hold no whole pattern.
    int32_t ShortestLine() const { return shortestLine_; }

    // Where the crossings of fine start patterns go, per polarity as the
    // hits (either may be null: not looked for).
    void NoteFineCrossings(std::vector<Point>* const fine[2]) {
        fine_[0] = fine != nullptr ? fine[0] : nullptr;
        fine_[1] = fine != nullptr ? fine[1] : nullptr;
        noteFine_ = fine_[0] != nullptr || fine_[1] != nullptr;
    }

    // Whether the hits of both polarities together reached kMaxHits: no
    // line adds any more.
    bool Full() const {
        std::size_t held = 0;
        for (const std::vector<Hit>* hits : hits_)
            if (hits != nullptr) held += hits->size();
        return held >= kMaxHits;
    }

    // packed: image's packed copy, or empty to read image's bytes.
    void Scan(const BinaryImage& image, const PackedBits& packed, double ox, double oy, double dx, double dy,
              int32_t i0, int32_t i1) {
        ox_ = ox;
        oy_ = oy;
        dx_ = dx;
        dy_ = dy;
        constexpr double kOne = 65536.0;
        const int64_t fx0 = static_cast<int64_t>(std::floor(ox * kOne));
        const int64_t fy0 = static_cast<int64_t>(std::floor(oy * kOne));
        const int64_t fdx = static_cast<int64_t>(std::llround(dx * kOne));
        const int64_t fdy = static_cast<int64_t>(std::llround(dy * kOne));
        const int64_t w = image.width, h = image.height;
        auto inside = [&](int32_t i) {
            const int64_t fx = fx0 + fdx * i, fy = fy0 + fdy * i;
            return fx >= 0 && fy >= 0 && (fx >> 16) < w && (fy >> 16) < h;
        };
        while (i0 <= i1 && !inside(i0)) ++i0;
        while (i1 >= i0 && !inside(i1)) --i1;
        if (i1 - i0 < shortestLine_ || static_cast<std::size_t>(i1 - i0) + 2 > change_.size()) return;

        // Two passes: gathering the samples has no dependency from one to
        // the next, and finding the changes then reads only nearby memory.
        // A line along a pixel row needs no gathering: its samples are the
        // row's pixels.
        const uint8_t* bar = image.bar.data();
        int32_t* change = change_.data();
        const int32_t length = i1 - i0 + 1;
        int64_t fx = fx0 + fdx * i0, fy = fy0 + fdy * i0;
        const uint8_t* sample = bar + static_cast<std::size_t>(fy >> 16) * static_cast<std::size_t>(w) +
                                static_cast<std::size_t>(fx >> 16);
        if ((fdy != 0 || fdx != (int64_t{1} << 16)) && !packed.Empty()) {
            uint8_t* gathered = sample_.data();
            const uint64_t* bits = packed.bits.data();
            const std::size_t words = packed.words;
            for (int32_t j = 0; j < length; ++j) {
                const std::size_t x = static_cast<std::size_t>(fx >> 16);
                gathered[j] = static_cast<uint8_t>(
                    (bits[static_cast<std::size_t>(fy >> 16) * words + x / 64] >> (x % 64)) & 1);
                fx += fdx;
                fy += fdy;
            }
            sample = gathered;
        } else if (fdy != 0 || fdx != (int64_t{1} << 16)) {
            GatherLineSamples(bar, w, h, fx, fy, fdx, fdy, length, sample_.data());
            sample = sample_.data();
        }
        const uint8_t first = sample[0];
        change[0] = i0;
        const int32_t n = 1 + FindSampleChanges(sample, length, i0, change + 1);
        change[n] = i1 + 1;
        // Run k covers samples change[k] ... change[k + 1] - 1, n runs in
        // all. The line runs from one edge of the picture to the other, and
        // the runs at its ends, cut by those edges, take part in patterns
        // like the others: a symbol cropped to its bars (no quiet zone) has
        // its outer bars there, at whichever end the line meets them.
        // Every pattern begins or ends with the bar it is keyed on, so only
        // bars that wide are looked at.
        if (Full()) return;
        if (pdf417_ && noteFine_)
            MatchRuns<true, true>(change, first, n);
        else if (pdf417_)
            MatchRuns<true, false>(change, first, n);
        else
            MatchRuns<false, false>(change, first, n);
    }

private:
    // Matches the windows around every run wide enough to be keyed on;
    // there are `runs` runs, and the first one's colour is `first`. Built
    // with PDF417's matchers as constants (noting fine start patterns or
    // not: the scans that do not pay nothing for it), and with the set's.
    template <bool kPdf417, bool kFine>
    void MatchRuns(const int32_t* change, uint8_t first, int32_t runs) {
        const SetMatchers& set = kPdf417 ? kPdf417Matchers : matchers_;
        // The fine start pattern's wide bar may be shorter than any keyed
        // run (PDF417's: 11).
        static_assert(kFineBarShortest <= kPdf417Matchers.minKeyRun, "the fine bar is looked at first");
        const int32_t shortest = kFine ? kFineBarShortest : set.minKeyRun;
        for (int32_t k = NextWideRun(change, 0, runs, shortest); k < runs;
             k = NextWideRun(change, k + 1, runs, shortest)) {
            if (kFine) {
                NoteFine(change, first, runs, k);
                if (change[k + 1] - change[k] < set.minKeyRun) continue;
            }
            const int polarity = ((first != 0) ^ (k & 1)) == 0;  // 1: a run of 0s
            if (hits_[polarity] == nullptr) continue;
            target_ = hits_[polarity];
            // The windows in which run k is the keyed element (the first
            // when read forwards, the last when read backwards).
            const int32_t wide = change[k + 1] - change[k];
            Match<true>(set.m[0], change, k, wide, runs);
            Match<true>(set.m[1], change, k, wide, runs);
            Match<false>(set.m[2], change, k, wide, runs);
            Match<false>(set.m[3], change, k, wide, runs);
        }
    }

    // The window of m keyed on run k (`wide` samples), when it is whole;
    // kForward is m's reading (the keyed run first, else last).
    template <bool kForward>
    void Match(const LineMatcher& m, const int32_t* change, int32_t k, int32_t wide, int32_t runs) {
        const int32_t first = kForward ? k : k - (m.elements - 1);
        if (kForward ? k + m.elements > runs : first < 0) return;
        const int32_t total = change[first + m.elements] - change[first];
        if (total < m.minTotal || !WideElementFits(wide, m.keyWidth, m.modules, total)) {
            // An outer bar run on leaves the keyed run narrow beside the
            // whole window; one as wide or wider fails without that bar too.
            if (m.openOuter && static_cast<int64_t>(wide) * m.modules < static_cast<int64_t>(m.keyWidth) * total &&
                InnerKeyFits<kForward>(m, change, first, wide))
                MatchOpenOuter(m, kForward, change, first, wide);
            return;
        }
        MatchWindow<kForward>(m, change, first, total, wide, runs);
    }

    // The rest of Match for the few windows whose keyed run fits: kept out
    // of line, so that the tests every keyed run takes stay small enough to
    // inline.
    template <bool kForward>
    BZDECODE_LOCATE_NOINLINE void MatchWindow(const LineMatcher& m, const int32_t* change, int32_t first,
                                              int32_t total, int32_t wide, int32_t runs) {
        int32_t w[kMaxGuardElements];
        Collect(change, first, m.elements, w);
        if (!MatchesRatios(w, m.widths, m.elements, m.modules, total)) {
            if (m.openOuter && InnerKeyFits<kForward>(m, change, first, wide))
                MatchOpenOuter(m, kForward, change, first, wide);
            return;
        }
        if (m.quietModules > 0) {
            // The run beyond the outer edge; the last one may be cut by the
            // line's end, the first by its start. A pattern that asks for
            // a quiet zone has none where the picture ends at its edge.
            const int32_t quiet = first + m.quietOffset;
            if (quiet < 0 || quiet >= runs ||
                !QuietFits(change[quiet + 1] - change[quiet], m.quietModules, m.modules, total))
                return;
        }
        Add(change[first + m.outerOffset] - 0.5, kForward ? 1 : -1, total / double(m.modules), m.role);
    }

    // Whether the keyed run has its width among the window's elements but
    // the outer one: the quick look before MatchOpenOuter, in line, as
    // most windows fail it.
    template <bool kForward>
    static bool InnerKeyFits(const LineMatcher& m, const int32_t* change, int32_t first, int32_t wide) {
        const int32_t innerFirst = kForward ? first : first + 1;
        return WideElementFits(wide, m.keyWidth, m.innerModules,
                               change[innerFirst + m.elements - 1] - change[innerFirst]);
    }

    // The window of m (openOuter) from run `first` where its outer bar is
    // wider than the whole pattern's ratios allow but the other elements
    // match theirs: the bar runs on into one beyond it. The hit's outer
    // edge lies the bar's own width in from where the bar begins; nothing is
    // added otherwise. Tried only where the whole pattern's match failed,
    // so that what that match finds stays as it was. forward: m's reading.
    BZ_LOCATE_COLD void MatchOpenOuter(const LineMatcher& m, bool forward, const int32_t* change, int32_t first,
                                       int32_t wide) {
        const int32_t inner = m.elements - 1;
        const int32_t innerFirst = forward ? first : first + 1;  // the window less its outer run
        const int32_t innerTotal = change[innerFirst + inner] - change[innerFirst];
        if (!WideElementFits(wide, m.keyWidth, m.innerModules, innerTotal) ||
            innerTotal < m.minTotal * m.innerModules / m.modules)
            return;
        const int32_t outerRun = forward ? first + inner : first;
        const int32_t outer = change[outerRun + 1] - change[outerRun];
        // Wider than blur or ink spread make the bar (they widen it by
        // well under a module): it has run into another.
        if (static_cast<int64_t>(outer) * m.innerModules * 10 <=
            static_cast<int64_t>(m.outerWidth * 10 + kMergedBarExtraTenths) * innerTotal)
            return;
        int32_t w[kMaxGuardElements];
        Collect(change, innerFirst, inner, w);
        const int32_t* widths = forward ? m.widths : m.widths + 1;
        if (!MatchesRatios(w, widths, inner, m.innerModules, innerTotal)) return;
        const double module = innerTotal / double(m.innerModules);
        const double edge = forward ? change[outerRun] - 0.5 + m.outerWidth * module
                                     : change[outerRun + 1] - 0.5 - m.outerWidth * module;
        Add(edge, forward ? 1 : -1, module, m.role);
    }

    // Notes run k where it is the wide bar of a fine start pattern.
    void NoteFine(const int32_t* change, uint8_t first, int32_t runs, int32_t k) {
        std::vector<Point>* fine = fine_[((first != 0) ^ (k & 1)) == 0];
        if (fine == nullptr || fine->size() >= kMaxFineCrossings) return;
        const int32_t wide = change[k + 1] - change[k];
        if (wide < kFineBarShortest || wide > kFineBarLongest) return;
        // Most runs this long (a larger symbol's, print) have no single
        // module beside them: passed over before the call.
        const bool shortAfter = k + 1 < runs && 4 * (change[k + 2] - change[k + 1]) <= wide;
        const bool shortBefore = k > 0 && 4 * (change[k] - change[k - 1]) <= wide;
        if (!shortAfter && !shortBefore) return;
        if (!FineStartBeside(change, runs, k)) return;
        const double t = (change[k] + change[k + 1] - 1) / 2.0;
        fine->push_back(Point{ox_ + t * dx_, oy_ + t * dy_});
    }

    // Widths of the n runs starting with run k.
    static void Collect(const int32_t* change, int32_t k, int n, int32_t* w) {
        for (int j = 0; j < n; ++j) w[j] = change[k + j + 1] - change[k + j];
    }

    // Past kMaxHits (a line adds at most one hit per run to what Full
    // allowed) the hits of the line are dropped.
    void Add(double t, int sense, double module, GuardRole kind) {
        if (target_->size() >= kMaxHits) return;
        target_->push_back(Hit{ox_ + t * dx_, oy_ + t * dy_, sense * dx_, sense * dy_, module, kind});
    }

    SetMatchers matchers_;
    bool pdf417_;  // matchers_ are kPdf417Matchers
    int32_t shortestLine_;
    std::vector<Hit>* hits_[2];
    std::vector<Hit>* target_ = nullptr;  // where the run being matched puts its hits
    std::vector<Point>* fine_[2] = {nullptr, nullptr};
    bool noteFine_ = false;
    std::vector<uint8_t> sample_;
    std::vector<int32_t> change_;
    double ox_ = 0, oy_ = 0, dx_ = 0, dy_ = 0;
};

bool Spent(const Budget* budget) { return budget != nullptr && budget->Spent(); }

// What the transposed copy of a binary view costs, about twice what it
// takes: it cannot stop half-way, so it begins only where the budget's
// rest affords it.
constexpr double kTransposeMsPerMegapixel = 2.0;

// The lines of one direction (dx, dy) across `image`, until the budget is
// spent or the scanner full.
void ScanDirection(const BinaryImage& image, const PackedBits& packed, double dx, double dy, double spacing,
                   const Budget* budget, LineScanner* scanner) {
    const double w = image.width, h = image.height;
    const double cx = w / 2, cy = h / 2;
    const double reach = std::sqrt(w * w + h * h) / 2 + 1;
    const double nx = -dy, ny = dx;
    for (double s = -reach + spacing / 2; s < reach; s += spacing) {
        if (Spent(budget) || scanner->Full()) return;
        const double ox = cx + s * nx - reach * dx, oy = cy + s * ny - reach * dy;
        // The part of the line inside the picture (slabs), in samples.
        double lo = 0, hi = 2 * reach;
        auto clip = [&](double o, double d, double limit) {
            if (std::fabs(d) < 1e-12) {
                if (o < 0 || o >= limit) hi = -1;
                return;
            }
            double t0 = (0 - o) / d, t1 = (limit - o) / d;
            if (t0 > t1) std::swap(t0, t1);
            lo = std::max(lo, t0);
            hi = std::min(hi, t1);
        };
        clip(ox, dx, w);
        clip(oy, dy, h);
        if (hi - lo < scanner->ShortestLine()) continue;
        scanner->Scan(image, packed, ox, oy, dx, dy, static_cast<int32_t>(std::ceil(lo)),
                      static_cast<int32_t>(std::floor(hi)));
    }
}

// Scans every direction for options.guards (a valid set); true when it was
// done, false when the budget ran out first.
// fine, where not null, takes each polarity's fine crossings as hits does
// its hits (LocateStats::fineCrossings).
bool ScanAllLines(const BinaryImage& binary, const LocateOptions& options, std::vector<Hit>* const hits[2],
                  std::vector<Point>* const fine[2]) {
    const int32_t directions = std::max<int32_t>(1, options.scanDirections);
    const double spacing = std::max<int32_t>(1, options.lineSpacing);
    const double w = binary.width, h = binary.height;
    LineScanner scanner(*options.guards, hits, static_cast<std::size_t>(std::sqrt(w * w + h * h)) + 4);
    scanner.NoteFineCrossings(fine);
    // Lines steeper than 45 degrees run over the transposed picture, where
    // they are shallow: consecutive samples then share cache lines. That
    // pays only when the steep lines sample at least as many points as
    // the copy moves; a sparse scan's few steep lines (a band of a
    // column's cache lines stays in cache from one to the next) read the
    // picture as it is.
    int32_t steep = 0;
    for (int32_t k = 0; k < directions; ++k) {
        const double a = kPi * k / directions;
        steep += std::fabs(PortableSin(a)) > std::fabs(PortableCos(a));
    }
    const bool transpose = steep >= spacing;
    BinaryImage transposed;
    // Their packed copies, made when first scanned (see PackedBits).
    PackedBits packed, transposedPacked;
    bool packedMade = false, transposedPackedMade = false;
    for (int32_t k = 0; k < directions && !scanner.Full(); ++k) {
        if (Spent(options.budget)) return false;
        const double a = kPi * k / directions;
        const double dx = PortableCos(a), dy = PortableSin(a);
        if (!transpose || std::fabs(dy) <= std::fabs(dx)) {
            if (!packedMade) {
                packed = Pack(binary);
                packedMade = true;
            }
            ScanDirection(binary, packed, dx, dy, spacing, options.budget, &scanner);
            continue;
        }
        if (transposed.bar.empty()) {
            if (options.budget != nullptr &&
                !options.budget->Affords(kTransposeMsPerMegapixel * w * h / 1e6))
                return false;
            transposed.width = binary.height;
            transposed.height = binary.width;
            transposed.bar.resize(binary.bar.size());
            // Tile by tile, so that both pictures are read and written a
            // few cache lines at a time; the bounds and row starts are
            // worked out once per tile row, not per pixel.
            constexpr int32_t kTile = 32;
            const std::size_t from = static_cast<std::size_t>(binary.width);
            const std::size_t to = static_cast<std::size_t>(transposed.width);
            for (int32_t y0 = 0; y0 < binary.height; y0 += kTile) {
                const int32_t y1 = std::min(y0 + kTile, binary.height);
                for (int32_t x0 = 0; x0 < binary.width; x0 += kTile) {
                    const int32_t x1 = std::min(x0 + kTile, binary.width);
                    for (int32_t y = y0; y < y1; ++y) {
                        const uint8_t* src = binary.bar.data() + static_cast<std::size_t>(y) * from;
                        uint8_t* dst = transposed.bar.data() + static_cast<std::size_t>(y);
                        for (int32_t x = x0; x < x1; ++x) dst[static_cast<std::size_t>(x) * to] = src[x];
                    }
                }
            }
        }
        std::size_t first[2], firstFine[2];
        for (int p = 0; p < 2; ++p) first[p] = hits[p] != nullptr ? hits[p]->size() : 0;
        for (int p = 0; p < 2; ++p) firstFine[p] = fine != nullptr && fine[p] != nullptr ? fine[p]->size() : 0;
        if (!transposedPackedMade) {
            transposedPacked = Pack(transposed);
            transposedPackedMade = true;
        }
        ScanDirection(transposed, transposedPacked, dy, dx, spacing, options.budget, &scanner);
        for (int p = 0; p < 2; ++p) {
            if (hits[p] == nullptr) continue;
            for (std::size_t i = first[p]; i < hits[p]->size(); ++i) {
                Hit& hit = (*hits[p])[i];
                std::swap(hit.x, hit.y);
                std::swap(hit.dx, hit.dy);
            }
        }
        for (int p = 0; p < 2; ++p)
            if (fine != nullptr && fine[p] != nullptr)
                for (std::size_t i = firstFine[p]; i < fine[p]->size(); ++i)
                    std::swap((*fine[p])[i].x, (*fine[p])[i].y);
    }
    return !Spent(options.budget);
}

// ---- Edges ----------------------------------------------------------------

struct Edge {
    GuardRole kind;
    double px, py;        // a point on the fitted outer edge (the hits' centroid)
    double ex, ey;        // unit direction along the edge
    double nx, ny;        // unit normal, the reading direction (start to stop)
    double tMin, tMax;    // extent of the hits along the edge, from (px, py)
    double module;        // module width across the bars
    int32_t hits;
    Point endMin, endMax; // where the symbol's top or bottom crosses the edge's wide bar
    bool used = false;
};

int32_t Find(std::vector<int32_t>& parent, int32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// How many hits, pieces or start edges the loops below take between two
// looks at the budget: each look costs a read of the clock, the work
// between two a few hundred microseconds at most.
constexpr int32_t kHitsPerLook = 256;

// Joins hits of one kind that are close together and read the same way.
// Empty, with *stopped set, when the budget runs out first: where the hits
// lie dense (hundreds in a cell) each is compared with all its neighbours.
std::vector<std::vector<int32_t>> GroupHits(const std::vector<Hit>& hits, int32_t width, int32_t height,
                                            double link, const Budget* budget, bool* stopped) {
    std::vector<int32_t> parent(hits.size());
    std::iota(parent.begin(), parent.end(), 0);
    const int32_t gw = static_cast<int32_t>(width / link) + 2;
    const int32_t gh = static_cast<int32_t>(height / link) + 2;
    std::vector<int32_t> head(static_cast<std::size_t>(gw) * gh, -1), next(hits.size(), -1);
    auto cellOf = [&](double v, int32_t n) {
        return std::min(n - 1, std::max<int32_t>(0, static_cast<int32_t>(v / link)));
    };
    const double link2 = link * link;
    for (int32_t i = 0; i < static_cast<int32_t>(hits.size()); ++i) {
        if (i % kHitsPerLook == 0 && Spent(budget)) {
            *stopped = true;
            return {};
        }
        const Hit& a = hits[i];
        const int32_t cx = cellOf(a.x, gw), cy = cellOf(a.y, gh);
        for (int32_t y = std::max(0, cy - 1); y <= std::min(gh - 1, cy + 1); ++y) {
            for (int32_t x = std::max(0, cx - 1); x <= std::min(gw - 1, cx + 1); ++x) {
                for (int32_t j = head[static_cast<std::size_t>(y) * gw + x]; j >= 0; j = next[j]) {
                    const Hit& b = hits[j];
                    if (b.kind != a.kind) continue;
                    const double ddx = a.x - b.x, ddy = a.y - b.y;
                    if (ddx * ddx + ddy * ddy > link2) continue;
                    if (a.dx * b.dx + a.dy * b.dy < -0.6) continue;  // reading the other way
                    const int32_t ra = Find(parent, i), rb = Find(parent, j);
                    if (ra != rb) parent[ra] = rb;
                }
            }
        }
        const std::size_t cell = static_cast<std::size_t>(cy) * gw + cx;
        next[i] = head[cell];
        head[cell] = i;
    }
    std::vector<int32_t> groupOf(hits.size(), -1);
    std::vector<std::vector<int32_t>> groups;
    for (int32_t i = 0; i < static_cast<int32_t>(hits.size()); ++i) {
        const int32_t r = Find(parent, i);
        if (groupOf[r] < 0) {
            groupOf[r] = static_cast<int32_t>(groups.size());
            groups.emplace_back();
        }
        groups[groupOf[r]].push_back(i);
    }
    return groups;
}

// Total least squares line through the members' outer points.
void FitLine(const std::vector<Hit>& hits, const std::vector<int32_t>& members, double* px, double* py,
             double* ex, double* ey) {
    double sx = 0, sy = 0;
    for (int32_t i : members) {
        sx += hits[i].x;
        sy += hits[i].y;
    }
    const double n = static_cast<double>(members.size());
    const double mx = sx / n, my = sy / n;
    double cxx = 0, cxy = 0, cyy = 0;
    for (int32_t i : members) {
        const double dx = hits[i].x - mx, dy = hits[i].y - my;
        cxx += dx * dx;
        cxy += dx * dy;
        cyy += dy * dy;
    }
    const double angle = 0.5 * PortableAtan2(2 * cxy, cxx - cyy);
    *px = mx;
    *py = my;
    *ex = PortableCos(angle);
    *ey = PortableSin(angle);
}

double Median(std::vector<double>* values) {
    auto mid = values->begin() + static_cast<std::ptrdiff_t>(values->size() / 2);
    std::nth_element(values->begin(), mid, values->end());
    return *mid;
}

// A binary view as one polarity sees it: its bars are the view's 1s, or
// its 0s when inverted.
struct BarView {
    const BinaryImage& binary;
    bool inverted;
};

bool IsBarAt(const BarView& view, double x, double y) {
    const BinaryImage& binary = view.binary;
    if (!(x >= 0 && y >= 0 && x < binary.width && y < binary.height)) return false;
    return binary.IsBar(static_cast<int32_t>(x), static_cast<int32_t>(y)) != view.inverted;
}

// Walks from the middle of the edge outwards (sense +1 or -1 along the
// edge) inside the pattern's wide bar, `inset` pixels in from the outer
// edge, to where the bar stops: a point of the symbol's top or bottom line.
// The walk starts in the middle because near the ends a sheared symbol's
// top or bottom may cut across the probe line before it reaches the outer
// edge. When the bar is not found, or stops well short of the outermost
// hit (`extreme`, damage or a hole), that hit on the edge line stands in.
Point FindEnd(const BarView& binary, const Edge& edge, double extreme, int sense, double inset) {
    const Point fallback{edge.px + extreme * edge.ex, edge.py + extreme * edge.ey};
    const double inward = edge.kind == kStartGuard ? 1.0 : -1.0;
    const double middle = (edge.tMin + edge.tMax) / 2;
    const double bx = edge.px + middle * edge.ex + inward * inset * edge.nx;
    const double by = edge.py + middle * edge.ey + inward * inset * edge.ny;
    const double step = 0.5;
    const double gapNeeded = std::max(2.0, 0.6 * edge.module);
    const double limit = std::fabs(extreme - middle) + 3 * edge.module + 8;
    double t = 0;
    while (t < limit && !IsBarAt(binary, bx + sense * t * edge.ex, by + sense * t * edge.ey)) t += step;
    if (t >= std::min(limit, 2 * edge.module + 2)) return fallback;
    double lastBar = t;
    while (t < limit) {
        t += step;
        if (IsBarAt(binary, bx + sense * t * edge.ex, by + sense * t * edge.ey)) {
            lastBar = t;
        } else if (t - lastBar >= gapNeeded) {
            const double end = lastBar + step / 2;
            const double shortBy = sense * (extreme - (middle + sense * end));
            if (shortBy > inset + 2 * edge.module) return fallback;
            return Point{bx + sense * end * edge.ex, by + sense * end * edge.ey};
        }
    }
    return fallback;
}

// Fits an edge through one group of hits; false when the group is too
// small or not a straight edge read across.
bool FitEdge(const BarView& binary, const std::vector<Hit>& hits, std::vector<int32_t> members,
             const GuardPatternSet& guards, Edge* out) {
    std::vector<double> scratch;
    if (members.size() < 4) return false;
    Edge edge{};
    edge.kind = hits[members[0]].kind;
    // Fit, drop the hits off the line (a pattern cut by the symbol's top
    // or a chance match nearby), fit again.
    for (int pass = 0; pass < 2; ++pass) {
        FitLine(hits, members, &edge.px, &edge.py, &edge.ex, &edge.ey);
        scratch.clear();
        for (int32_t i : members) scratch.push_back(hits[i].module);
        const double tolerance = std::max(1.5, 0.5 * Median(&scratch));
        std::vector<int32_t> kept;
        for (int32_t i : members) {
            const double off = (hits[i].x - edge.px) * -edge.ey + (hits[i].y - edge.py) * edge.ex;
            if (std::fabs(off) <= tolerance) kept.push_back(i);
        }
        members.swap(kept);
        if (members.size() < 4) return false;
    }
    FitLine(hits, members, &edge.px, &edge.py, &edge.ex, &edge.ey);

    // The normal, turned to the reading direction the hits agree on.
    double rx = 0, ry = 0;
    for (int32_t i : members) {
        rx += hits[i].dx;
        ry += hits[i].dy;
    }
    edge.nx = -edge.ey;
    edge.ny = edge.ex;
    if (edge.nx * rx + edge.ny * ry < 0) {
        edge.nx = -edge.nx;
        edge.ny = -edge.ny;
    }
    // Lines nearly along the edge cannot have matched: the hits must
    // read across it.
    if ((edge.nx * rx + edge.ny * ry) / static_cast<double>(members.size()) < 0.5) return false;

    scratch.clear();
    edge.tMin = 1e300;
    edge.tMax = -1e300;
    for (int32_t i : members) {
        const Hit& hit = hits[i];
        scratch.push_back(hit.module * std::fabs(hit.dx * edge.nx + hit.dy * edge.ny));
        const double t = (hit.x - edge.px) * edge.ex + (hit.y - edge.py) * edge.ey;
        edge.tMin = std::min(edge.tMin, t);
        edge.tMax = std::max(edge.tMax, t);
    }
    edge.module = Median(&scratch);
    edge.hits = static_cast<int32_t>(members.size());
    if (edge.tMax - edge.tMin < 2 * edge.module) return false;

    // Along the middle of the pattern's first bar (PDF417: the wide bar,
    // modules 0-8 of the start pattern, 11-18 of the stop pattern counted
    // from the outer edge).
    const GuardPattern& pattern = edge.kind == kStartGuard ? guards.start : guards.stop;
    const double inset = EndBarInsetModules(pattern, edge.kind) * edge.module;
    edge.endMin = FindEnd(binary, edge, edge.tMin, -1, inset);
    edge.endMax = FindEnd(binary, edge, edge.tMax, +1, inset);
    *out = edge;
    return true;
}

// Two fitted pieces of one edge: the same kind, parallel, on one line,
// and overlapping or nearly touching along it. Fine modules are matched
// only by oblique lines, from either side of the normal, and a patch of
// noise can interrupt the hits, so one edge may come in pieces; the quiet
// zones keep the edges of two stacked symbols well apart.
bool SameEdge(const Edge& a, const Edge& b) {
    if (a.kind != b.kind) return false;
    if (a.nx * b.nx + a.ny * b.ny < PortableCos(8.0 * kPi / 180.0)) return false;
    const double module = std::max(a.module, b.module);
    const double offB = (b.px - a.px) * a.nx + (b.py - a.py) * a.ny;
    const double offA = (a.px - b.px) * b.nx + (a.py - b.py) * b.ny;
    if (std::fabs(offA) > std::max(2.0, 0.5 * module) || std::fabs(offB) > std::max(2.0, 0.5 * module))
        return false;
    const double shift = (b.px - a.px) * a.ex + (b.py - a.py) * a.ey;
    const double e = a.ex * b.ex + a.ey * b.ey > 0 ? 1.0 : -1.0;
    const double b0 = shift + e * b.tMin, b1 = shift + e * b.tMax;
    const double gap = std::max(std::min(b0, b1) - a.tMax, a.tMin - std::max(b0, b1));
    return gap <= 2 * module;
}

// The pieces with the most hits first, at most `limit` of them; pieces
// and their members stay paired. As they are when there are no more.
void KeepBestSupported(std::size_t limit, std::vector<Edge>* pieces,
                       std::vector<std::vector<int32_t>>* members) {
    if (pieces->size() <= limit) return;
    std::vector<std::size_t> order(pieces->size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return (*pieces)[x].hits > (*pieces)[y].hits; });
    order.resize(limit);
    std::sort(order.begin(), order.end());  // in their first order again
    std::vector<Edge> keptPieces;
    std::vector<std::vector<int32_t>> keptMembers;
    for (std::size_t i : order) {
        keptPieces.push_back((*pieces)[i]);
        keptMembers.push_back(std::move((*members)[i]));
    }
    pieces->swap(keptPieces);
    members->swap(keptMembers);
}

// The edges through the hits, empty with *stopped set when the budget runs
// out first. Pieces beyond kMaxEdgePieces (those with the fewest hits) are
// dropped before they are joined: every pair of pieces is compared.
std::vector<Edge> BuildEdges(const BarView& binary, const std::vector<Hit>& hits, double link,
                             const GuardPatternSet& guards, const Budget* budget, bool* stopped) {
    std::vector<std::vector<int32_t>> groups =
        GroupHits(hits, binary.binary.width, binary.binary.height, link, budget, stopped);
    if (*stopped) return {};
    std::vector<Edge> pieces;
    std::vector<std::vector<int32_t>> pieceMembers;
    int32_t sinceLook = 0;
    for (std::vector<int32_t>& members : groups) {
        // A group's fit costs about its size (and a walk along it).
        sinceLook += static_cast<int32_t>(std::min<std::size_t>(members.size(), kHitsPerLook));
        if (sinceLook >= kHitsPerLook) {
            sinceLook = 0;
            if (Spent(budget)) {
                *stopped = true;
                return {};
            }
        }
        Edge edge{};
        if (!FitEdge(binary, hits, members, guards, &edge)) continue;
        pieces.push_back(edge);
        pieceMembers.push_back(std::move(members));
    }
    KeepBestSupported(kMaxEdgePieces, &pieces, &pieceMembers);
    std::vector<int32_t> parent(pieces.size());
    std::iota(parent.begin(), parent.end(), 0);
    bool merged = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i % kHitsPerLook == 0 && Spent(budget)) {
            *stopped = true;
            return {};
        }
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            if (!SameEdge(pieces[i], pieces[j])) continue;
            const int32_t ri = Find(parent, static_cast<int32_t>(i)), rj = Find(parent, static_cast<int32_t>(j));
            if (ri != rj) {
                parent[ri] = rj;
                merged = true;
            }
        }
    }
    if (!merged) return pieces;
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (Find(parent, static_cast<int32_t>(i)) != static_cast<int32_t>(i)) continue;
        if (Spent(budget)) {
            *stopped = true;
            return {};
        }
        std::vector<int32_t> members;
        for (std::size_t j = 0; j < pieces.size(); ++j) {
            if (Find(parent, static_cast<int32_t>(j)) == static_cast<int32_t>(i))
                members.insert(members.end(), pieceMembers[j].begin(), pieceMembers[j].end());
        }
        Edge edge{};
        if (members.size() == pieceMembers[i].size()) {
            edges.push_back(pieces[i]);
        } else if (FitEdge(binary, hits, std::move(members), guards, &edge)) {
            edges.push_back(edge);
        }
    }
    return edges;
}

// ---- Outlines -------------------------------------------------------------

// Where the line through a and b meets the edge's fitted line.
Point MeetEdge(const Edge& edge, Point a, Point b) {
    const double lx = b.x - a.x, ly = b.y - a.y;
    // edge.p + t e = a + s l  ->  t e - s l = a - p
    const double det = edge.ex * -ly + lx * edge.ey;
    if (std::fabs(det) < 1e-9) return a;
    const double qx = a.x - edge.px, qy = a.y - edge.py;
    const double t = (qx * -ly + lx * qy) / det;
    return Point{edge.px + t * edge.ex, edge.py + t * edge.ey};
}

Point Mid(Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool IsConvex(const Quad& q) {
    const Point p[4] = {q.topLeft, q.topRight, q.bottomRight, q.bottomLeft};
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const double c = Cross(p[i], p[(i + 1) % 4], p[(i + 2) % 4]);
        if (c > 0) ++positive;
        if (c < 0) ++negative;
    }
    return positive == 4 || negative == 4;
}

// A start and a stop edge face each other when their reading directions
// are within 70 degrees; where the width between them is more than
// kThinWidths times the longer one's length (a thin symbol: 3 to 6 rows
// of 2 or 3 modules across dozens of columns), within 100 degrees: the
// small keystone of a photo turns such short edges far towards each
// other.
const double kFacingCosine = PortableCos(70.0 * kPi / 180.0);
const double kThinFacingCosine = PortableCos(100.0 * kPi / 180.0);
constexpr double kThinWidths = 6.0;

struct Pairing {
    std::size_t start, stop;
    double distance;
};

// Where the line through p along (dx, dy) meets the edge's fitted line.
Point MeetEdgeAlong(const Edge& edge, Point p, double dx, double dy) {
    return MeetEdge(edge, p, Point{p.x + dx, p.y + dy});
}

// How far one edge's end may fall short of the other's, in modules, before
// that end is taken for a cut-off corner: a lost corner takes two rows or
// more (six modules and up, less where the cut crosses the wide bar), a
// turn or shear moves the two ends alike.
constexpr double kShortEndModules = 2.0;

// The outline again for a symbol that lost a corner: a corner cut away
// takes the end of one guard pattern with it, so that edge's bar ends
// short of the symbol's top (or bottom) and the top line runs slanted into
// the symbol. The edge whose end reaches further out keeps it, and the
// other corner on that side is put where the line through it, parallel to
// the opposite side, meets the short edge. False when neither side or both
// sides look cut (nothing to mend, or no side left to trust).
bool MendCutCorner(const Edge& a, const Edge& b, Point aTop, Point aBottom, Point bTop, Point bBottom,
                   double module, Quad* mended) {
    // Towards row 0, square to the edges' own reading direction: the line
    // between the edges' middles leans when one edge is short.
    double rx = a.nx + b.nx, ry = a.ny + b.ny;
    const double rl = PortableHypot(rx, ry);
    if (!(rl > 0)) return false;
    rx /= rl;
    ry /= rl;
    const double topX = ry, topY = -rx;
    const double topShort = (aTop.x - bTop.x) * topX + (aTop.y - bTop.y) * topY;
    const double bottomShort = (aBottom.x - bBottom.x) * -topX + (aBottom.y - bBottom.y) * -topY;
    const bool topCut = std::fabs(topShort) > kShortEndModules * module;
    const bool bottomCut = std::fabs(bottomShort) > kShortEndModules * module;
    if (topCut == bottomCut) return false;
    Quad q;
    q.topLeft = MeetEdge(a, aTop, bTop);
    q.topRight = MeetEdge(b, aTop, bTop);
    q.bottomLeft = MeetEdge(a, aBottom, bBottom);
    q.bottomRight = MeetEdge(b, aBottom, bBottom);
    // Both corners of the cut side come from the whole edge's end alone:
    // the line through both ends leans, and so would its meeting with the
    // whole edge, the ends lying inside the wide bars, not on the edges.
    if (topCut) {
        const double dx = q.bottomRight.x - q.bottomLeft.x, dy = q.bottomRight.y - q.bottomLeft.y;
        const Point whole = topShort > 0 ? aTop : bTop;  // positive: the stop edge is short
        q.topLeft = MeetEdgeAlong(a, whole, dx, dy);
        q.topRight = MeetEdgeAlong(b, whole, dx, dy);
    } else {
        const double dx = q.topRight.x - q.topLeft.x, dy = q.topRight.y - q.topLeft.y;
        const Point whole = bottomShort > 0 ? aBottom : bBottom;
        q.bottomLeft = MeetEdgeAlong(a, whole, dx, dy);
        q.bottomRight = MeetEdgeAlong(b, whole, dx, dy);
    }
    if (!IsConvex(q)) return false;
    *mended = q;
    return true;
}

// The edges of one kind with the most hits, at most `limit` of them, in
// the order they come (all of them when there are no more).
std::vector<std::size_t> BestEdgesOfKind(const std::vector<Edge>& edges, GuardRole kind, std::size_t limit) {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (edges[i].kind == kind) chosen.push_back(i);
    if (chosen.size() <= limit) return chosen;
    std::stable_sort(chosen.begin(), chosen.end(),
                     [&](std::size_t x, std::size_t y) { return edges[x].hits > edges[y].hits; });
    chosen.resize(limit);
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// Symbols stacked with little or no gap between them, one guard pattern
// above the other in line: their patterns of that side make one edge
// through all of them, which no single symbol's edge on the other side
// pairs with (it is too long). Where edges of the other kind face such an
// edge and each covers a part of it no more than half its length, the long
// edge gets a piece for each, on its own line, from where the short edge's
// ends meet it along the rows: the pairs that one symbol's two guard
// patterns would have made with a gap. The long edge stays for what else
// it may pair with. Pieces have a share of its hits by their length, so
// that the outlines of whole edges come first.
void AddStackedPieces(std::vector<Edge>* edges, int32_t separation, const Budget* budget) {
    const std::size_t count = edges->size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 64 == 0 && Spent(budget)) return;
        const Edge a = (*edges)[i];
        const double aLength = a.tMax - a.tMin;
        for (std::size_t j = 0; j < count; ++j) {
            const Edge& b = (*edges)[j];
            if (b.kind == a.kind || a.nx * b.nx + a.ny * b.ny < PortableCos(70.0 * kPi / 180.0)) continue;
            const double module = std::min(a.module, b.module);
            const double ratio = a.module / b.module;
            if (ratio < 0.4 || ratio > 2.5) continue;
            const double bLength = PortableHypot(b.endMax.x - b.endMin.x, b.endMax.y - b.endMin.y);
            if (!(aLength > 2 * bLength + 4 * module)) continue;
            // b ahead of a (a start) or behind it (a stop), by the separation.
            const double sense = a.kind == kStartGuard ? 1.0 : -1.0;
            const Point bMid = Mid(b.endMin, b.endMax);
            const double ahead = sense * ((bMid.x - a.px) * a.nx + (bMid.y - a.py) * a.ny);
            if (ahead < separation * module) continue;
            // Where b's ends meet a's line along the rows (a's normal).
            double t0 = (b.endMin.x - a.px) * a.ex + (b.endMin.y - a.py) * a.ey;
            double t1 = (b.endMax.x - a.px) * a.ex + (b.endMax.y - a.py) * a.ey;
            if (t0 > t1) std::swap(t0, t1);
            if (t0 < a.tMin - 2 * module || t1 > a.tMax + 2 * module) continue;
            Edge piece = a;
            piece.tMin = t0;
            piece.tMax = t1;
            piece.endMin = Point{a.px + t0 * a.ex, a.py + t0 * a.ey};
            piece.endMax = Point{a.px + t1 * a.ex, a.py + t1 * a.ey};
            piece.hits = std::max<int32_t>(1, static_cast<int32_t>(a.hits * (t1 - t0) / std::max(aLength, 1.0)));
            piece.used = false;
            edges->push_back(piece);
        }
    }
}

// Where the hits are and which pattern each is, for the caller.
void RecordHits(const std::vector<Hit>& hits, LocateStats* stats) {
    stats->hitPoints.clear();
    stats->hitRoles.clear();
    stats->hitPoints.reserve(hits.size());
    stats->hitRoles.reserve(hits.size());
    stats->hitModules.clear();
    stats->hitModules.reserve(hits.size());
    for (const Hit& hit : hits) {
        stats->hitPoints.push_back(Point{hit.x, hit.y});
        stats->hitRoles.push_back(hit.kind);
        stats->hitModules.push_back(hit.module);
    }
}

// The edges no outline took, most hits first, for a read from one side.
void RecordLoneEdges(const std::vector<Edge>& edges, LocateStats* stats) {
    std::vector<std::size_t> lone;
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (!edges[i].used) lone.push_back(i);
    std::stable_sort(lone.begin(), lone.end(),
                     [&](std::size_t x, std::size_t y) { return edges[x].hits > edges[y].hits; });
    if (lone.size() > kMaxLoneEdges) lone.resize(kMaxLoneEdges);
    stats->loneEdges.clear();
    for (const std::size_t i : lone) {
        const Edge& e = edges[i];
        // The ends lie inside the first bar: taken along the reading
        // direction onto the outer edge.
        const Point a = MeetEdgeAlong(e, e.endMin, e.nx, e.ny), b = MeetEdgeAlong(e, e.endMax, e.nx, e.ny);
        const bool aTop = (a.x - b.x) * e.ny - (a.y - b.y) * e.nx > 0;
        stats->loneEdges.push_back(LoneEdge{e.kind, aTop ? a : b, aTop ? b : a, e.nx, e.ny, e.module, e.hits});
    }
}

// The outlines the hits of one polarity make in `view`; none, with
// stats->stopped set, when the budget runs out first.
std::vector<SymbolFrame> FramesFromHits(const BarView& view, const std::vector<Hit>& hits,
                                        const LocateOptions& options, LocateStats* stats) {
    std::vector<SymbolFrame> frames;
    const double link = 3.0 * std::max<int32_t>(1, options.lineSpacing) + 2.0;
    bool stopped = false;
    const GuardPatternSet& guards = *options.guards;
    std::vector<Edge> edges = BuildEdges(view, hits, link, guards, options.budget, &stopped);
    if (stats != nullptr) {
        stats->hits = static_cast<int32_t>(hits.size());
        stats->edges = static_cast<int32_t>(edges.size());
        stats->stopped = stats->stopped || stopped;
        RecordHits(hits, stats);
    }
    if (stopped) return frames;
    AddStackedPieces(&edges, guards.minSeparationModules, options.budget);

    // Candidate pairs: a stop edge ahead of a start edge, reading the same
    // way, beside it and of a like size; of each start edge's candidates
    // the kPairsPerStart nearest, so that a picture of repeated guard
    // patterns, where every start pairs with every stop ahead of it, has
    // a bounded number of them.
    const std::vector<std::size_t> starts = BestEdgesOfKind(edges, kStartGuard, kMaxEdgesPerKind);
    const std::vector<std::size_t> stops = BestEdgesOfKind(edges, kStopGuard, kMaxEdgesPerKind);
    const int32_t separation = guards.minSeparationModules;
    std::vector<Pairing> pairs, candidates;
    for (std::size_t n = 0; n < starts.size(); ++n) {
        if (n % (kHitsPerLook / 16) == 0 && Spent(options.budget)) {
            if (stats != nullptr) stats->stopped = true;
            return frames;
        }
        const std::size_t s = starts[n];
        const Edge& a = edges[s];
        const Point aMid = Mid(a.endMin, a.endMax);
        const double aLength = PortableHypot(a.endMax.x - a.endMin.x, a.endMax.y - a.endMin.y);
        candidates.clear();
        for (const std::size_t t : stops) {
            const Edge& b = edges[t];
            // Perspective turns the two edges towards each other; the more
            // so the shorter they are beside the width between them.
            const double facing = a.nx * b.nx + a.ny * b.ny;
            if (facing < kThinFacingCosine) continue;
            const double ratio = a.module / b.module;
            if (ratio < 0.4 || ratio > 2.5) continue;  // perspective: the far edge is smaller
            const Point bMid = Mid(b.endMin, b.endMax);
            const double vx = bMid.x - aMid.x, vy = bMid.y - aMid.y;
            const double ahead = vx * a.nx + vy * a.ny;
            const double module = std::min(a.module, b.module);
            if (ahead < separation * module || vx * b.nx + vy * b.ny < separation * module) continue;
            const double bLength = PortableHypot(b.endMax.x - b.endMin.x, b.endMax.y - b.endMin.y);
            if (facing < kFacingCosine && PortableHypot(vx, vy) < kThinWidths * std::max(aLength, bLength)) continue;
            if (bLength > 2 * aLength + 4 * module || aLength > 2 * bLength + 4 * module) continue;
            // Sideways overlap, across the line between the edges' middles.
            const double dl = PortableHypot(vx, vy);
            const double sx = -vy / dl, sy = vx / dl;
            const double a0 = (a.endMin.x - aMid.x) * sx + (a.endMin.y - aMid.y) * sy;
            const double a1 = (a.endMax.x - aMid.x) * sx + (a.endMax.y - aMid.y) * sy;
            const double b0 = (b.endMin.x - aMid.x) * sx + (b.endMin.y - aMid.y) * sy;
            const double b1 = (b.endMax.x - aMid.x) * sx + (b.endMax.y - aMid.y) * sy;
            const double overlap = std::min(std::max(a0, a1), std::max(b0, b1)) -
                                   std::max(std::min(a0, a1), std::min(b0, b1));
            if (overlap < 0.5 * std::min(std::fabs(a1 - a0), std::fabs(b1 - b0))) continue;
            candidates.push_back(Pairing{s, t, PortableHypot(vx, vy)});
        }
        // Nearest first, the first found first among equals (as the sort
        // of all pairs below keeps them).
        auto nearer = [](const Pairing& x, const Pairing& y) {
            return x.distance < y.distance || (x.distance == y.distance && x.stop < y.stop);
        };
        if (candidates.size() > kPairsPerStart) {
            std::partial_sort(candidates.begin(), candidates.begin() + kPairsPerStart, candidates.end(),
                              nearer);
            candidates.resize(kPairsPerStart);
            std::sort(candidates.begin(), candidates.end(),
                      [](const Pairing& x, const Pairing& y) { return x.stop < y.stop; });
        }
        pairs.insert(pairs.end(), candidates.begin(), candidates.end());
    }
    if (stats != nullptr) stats->pairs = static_cast<int32_t>(pairs.size());
    // Nearest first: of two symbols side by side, the left one's start
    // belongs to its own stop, not to the far one.
    std::sort(pairs.begin(), pairs.end(),
              [](const Pairing& x, const Pairing& y) { return x.distance < y.distance; });

    std::vector<int32_t> support;
    for (std::size_t n = 0; n < pairs.size(); ++n) {
        if (n % kHitsPerLook == 0 && Spent(options.budget)) {
            if (stats != nullptr) stats->stopped = true;
            return {};
        }
        const Pairing& pair = pairs[n];
        Edge& a = edges[pair.start];
        Edge& b = edges[pair.stop];
        if (a.used || b.used) continue;
        const Point aMid = Mid(a.endMin, a.endMax), bMid = Mid(b.endMin, b.endMax);
        double rx = bMid.x - aMid.x, ry = bMid.y - aMid.y;
        const double rl = PortableHypot(rx, ry);
        rx /= rl;
        ry /= rl;
        // Row 0 lies on the reading direction's left: turned a quarter
        // counter-clockwise on screen (y down).
        const double topX = ry, topY = -rx;
        const bool aMinTop = (a.endMin.x - a.endMax.x) * topX + (a.endMin.y - a.endMax.y) * topY > 0;
        const bool bMinTop = (b.endMin.x - b.endMax.x) * topX + (b.endMin.y - b.endMax.y) * topY > 0;
        const Point aTop = aMinTop ? a.endMin : a.endMax, aBottom = aMinTop ? a.endMax : a.endMin;
        const Point bTop = bMinTop ? b.endMin : b.endMax, bBottom = bMinTop ? b.endMax : b.endMin;

        SymbolFrame frame{};
        frame.corners.topLeft = MeetEdge(a, aTop, bTop);
        frame.corners.topRight = MeetEdge(b, aTop, bTop);
        frame.corners.bottomLeft = MeetEdge(a, aBottom, bBottom);
        frame.corners.bottomRight = MeetEdge(b, aBottom, bBottom);
        if (!IsConvex(frame.corners)) continue;
        const double acrossA = std::fabs(rx * a.nx + ry * a.ny);
        const double acrossB = std::fabs(rx * b.nx + ry * b.ny);
        frame.moduleWidth = 0.5 * (a.module / std::max(acrossA, 0.5) + b.module / std::max(acrossB, 0.5));
        a.used = true;
        b.used = true;
        frame.hasMended = MendCutCorner(a, b, aTop, aBottom, bTop, bBottom,
                                        std::min(a.module, b.module), &frame.mended);
        frames.push_back(frame);
        support.push_back(a.hits + b.hits);
    }

    if (stats != nullptr) RecordLoneEdges(edges, stats);

    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return support[x] > support[y]; });
    std::vector<SymbolFrame> sorted;
    sorted.reserve(frames.size());
    for (std::size_t i : order) sorted.push_back(frames[i]);
    return sorted;
}

// A binary view whose pixels are all there, and a set of patterns the
// scanner can take.
bool Usable(const BinaryImage& binary, const LocateOptions& options) {
    const std::size_t pixels = static_cast<std::size_t>(binary.width) * static_cast<std::size_t>(binary.height);
    return binary.width > 0 && binary.height > 0 && binary.bar.size() >= pixels && options.guards != nullptr &&
           IsValidGuardPatternSet(*options.guards);
}

}  // namespace

std::vector<SymbolFrame> LocateSymbols(const BinaryImage& binary, const LocateOptions& options,
                                       LocateStats* stats) {
    if (stats != nullptr) *stats = LocateStats();
    if (!Usable(binary, options)) return {};
    std::vector<Hit> hits;
    hits.reserve(4096);
    std::vector<Hit>* const targets[2] = {&hits, nullptr};
    const bool scanned = ScanAllLines(binary, options, targets, nullptr);
    if (stats != nullptr) {
        stats->stopped = !scanned;
        stats->capped = hits.size() >= kMaxHits;
    }
    if (!scanned) {
        // Nothing more is begun: what was seen still counts for the caller.
        if (stats != nullptr) {
            stats->hits = static_cast<int32_t>(hits.size());
            RecordHits(hits, stats);
        }
        return {};
    }
    return FramesFromHits(BarView{binary, false}, hits, options, stats);
}

void LocateBothPolarities(const BinaryImage& binary, const LocateOptions& options,
                          std::vector<SymbolFrame> frames[2], LocateStats stats[2]) {
    frames[0].clear();
    frames[1].clear();
    stats[0] = LocateStats();
    stats[1] = LocateStats();
    if (!Usable(binary, options)) return;
    std::vector<Hit> hits[2];
    hits[0].reserve(4096);
    std::vector<Hit>* const targets[2] = {&hits[0], &hits[1]};
    std::vector<Point> fine[2];
    // Only dark bars': the fine symbols that need the look are printed.
    std::vector<Point>* const fineTargets[2] = {&fine[0], nullptr};
    const bool scanned = ScanAllLines(binary, options, targets, options.noteFineCrossings ? fineTargets : nullptr);
    for (int p = 0; p < 2; ++p) stats[p].fineCrossings = std::move(fine[p]);
    const bool capped = hits[0].size() + hits[1].size() >= kMaxHits;
    for (int p = 0; p < 2; ++p) {
        stats[p].stopped = !scanned;
        stats[p].capped = capped;
        if (!scanned) {
            stats[p].hits = static_cast<int32_t>(hits[p].size());
            RecordHits(hits[p], &stats[p]);
            continue;
        }
        frames[p] = FramesFromHits(BarView{binary, p == 1}, hits[p], options, &stats[p]);
    }
}

}  // namespace engine
}  // namespace bz
