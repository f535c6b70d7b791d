// The pattern number of one codeword's edge profile: the threshold
// descent that finds its nine strongest edges, their positions, and the
// eight module widths between them.
#include "sampling/edge_pattern.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/bits.h"
#include "core/truncate_pairs.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_EDGES_SSE2 1
#endif

namespace bz {

namespace {
// |v|, with the most negative value held at the largest positive one.
int64_t Magnitude(int64_t v) {
    if (v >= 0) return v;
    return v == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -v;
}

// Centroid of samples i - 1, i, i + 1: integer numerator and denominator,
// divided in double and kept as a float. The 64-bit sums are exact for every
// profile a picture gives (sums below 2^40 over windows of 1000 samples);
// only larger values, which no picture yields, are summed in double to
// stay clear of overflow. A denominator of 0 (possible only with negative
// samples) leaves the edge on its sample.
float EdgePosition(int32_t i, int64_t before, int64_t sample, int64_t after) {
    // Both neighbours 0, as around every edge found again in a later pass:
    // i x sample over sample, with i x sample below 2^53 and so exact in
    // double, divides to exactly i.
    if (before == 0 && after == 0 && sample > 0 && sample < (int64_t{1} << 43) &&
        i >= 0 && i < (int32_t{1} << 10))
        return static_cast<float>(i);
    constexpr int64_t kExactLimit = int64_t{1} << 50;
    const int64_t largest = std::max({Magnitude(before), Magnitude(sample), Magnitude(after)});
    if (i < (int32_t{1} << 10) && largest < kExactLimit) {
        const int64_t numerator = (static_cast<int64_t>(i) - 1) * before +
                                  static_cast<int64_t>(i) * sample +
                                  (static_cast<int64_t>(i) + 1) * after;
        const int64_t denominator = before + sample + after;
        if (denominator == 0) return static_cast<float>(i);
        return static_cast<float>(static_cast<double>(numerator) /
                                  static_cast<double>(denominator));
    }
    const double numerator = (static_cast<double>(i) - 1.0) * static_cast<double>(before) +
                             static_cast<double>(i) * static_cast<double>(sample) +
                             (static_cast<double>(i) + 1.0) * static_cast<double>(after);
    const double denominator =
        static_cast<double>(before) + static_cast<double>(sample) + static_cast<double>(after);
    if (denominator == 0.0) return static_cast<float>(i);
    return static_cast<float>(numerator / denominator);
}

// Samples of a level the descent never runs, and the padding of the level
// array past the profile.
constexpr uint8_t kNoLevel = 255;
constexpr int32_t kLevelCapacity = (kEdgeProfileCapacity + 15) / 16 * 16;

// Profiles whose samples all lie in [0, 2^40), as every picture's do: their
// levels come from a product by the reciprocal, their centroids need none
// of EdgePosition's guards.
constexpr int64_t kPlainLimit = int64_t{1} << 40;

// The largest sample (at least 0), and whether every sample lies in
// [0, 2^40); only then values[i] = profile[i] as a double, for i < length
// (at most kEdgeProfileCapacity). Two samples a step where SSE2 serves: the
// low 52 bits of a sample, under the bits of 2^52, are 2^52 + v as a double
// (and never a NaN, whatever the sample).
struct Survey {
    int64_t maximum;
    bool plain;
};
Survey SurveyProfile(const int64_t* profile, int32_t length, double* values) {
    uint64_t bits = 0;  // below 2^40 when every sample is in [0, 2^40)
    double top = 0.0;
    int32_t i = 0;
#ifdef BZDECODE_EDGES_SSE2
    const __m128i low52 = _mm_set1_epi64x(0x000FFFFFFFFFFFFF);
    const __m128i twoTo52Bits = _mm_set1_epi64x(0x4330000000000000);
    const __m128d twoTo52 = _mm_set1_pd(4503599627370496.0);
    __m128i orBits = _mm_setzero_si128();
    __m128d tops = _mm_setzero_pd();
    for (; length - i >= 2; i += 2) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(profile + i));
        orBits = _mm_or_si128(orBits, v);
        const __m128d d = _mm_sub_pd(
            _mm_castsi128_pd(_mm_or_si128(_mm_and_si128(v, low52), twoTo52Bits)), twoTo52);
        tops = _mm_max_pd(tops, d);
        _mm_storeu_pd(values + i, d);
    }
    orBits = _mm_or_si128(orBits, _mm_unpackhi_epi64(orBits, orBits));
    tops = _mm_max_pd(tops, _mm_unpackhi_pd(tops, tops));
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), orBits);
    bits = lanes[0];
    top = _mm_cvtsd_f64(tops);
#endif
    for (; i < length; ++i) {
        bits |= static_cast<uint64_t>(profile[i]);
        values[i] = static_cast<double>(profile[i] & 0x000FFFFFFFFFFFFF);
        top = std::max(top, values[i]);
    }
    if (bits < static_cast<uint64_t>(kPlainLimit)) return {static_cast<int64_t>(top), true};
    int64_t maximum = 0;
    for (i = 0; i < length; ++i) maximum = std::max(maximum, profile[i]);
    return {maximum, false};
}

// Levels, as Levels says, of profiles whose samples all lie in [0, 2^40),
// from their values as doubles (max - v is exact in double):
// with x = (max - v) / step in [0, 199], u x fl(1 / step) comes within
// 2^-44.3 of x, and its sum with 2^-42 within 2^-46 more. So a whole x ends
// above x, and any other x, at least 1 / step > 2^-41.6 below the next whole
// number, stays below that: the truncation is floor(x) exactly. A sample 0
// has u = max, whose level is past the last.
struct PlainLevels {
    double maximum;
    double inverse;  // 1 / step
    int32_t last;    // the last level that runs, at least 1

    uint8_t One(double sample) const {
        const int32_t q = static_cast<int32_t>((maximum - sample) * inverse + 0x1p-42);
        return q < last ? static_cast<uint8_t>(q + 1) : kNoLevel;
    }

#ifdef BZDECODE_EDGES_SSE2
    // The same for sixteen samples.
    void Sixteen(const double* samples, uint8_t* level) const {
        const __m128d top = _mm_set1_pd(maximum);
        const __m128d scale = _mm_set1_pd(inverse);
        const __m128d bias = _mm_set1_pd(0x1p-42);
        __m128i quotients[8];
        for (int32_t k = 0; k < 8; ++k) {
            const __m128d u = _mm_sub_pd(top, _mm_loadu_pd(samples + 2 * k));
            quotients[k] = TruncatePair(_mm_add_pd(_mm_mul_pd(u, scale), bias));
        }
        const __m128i words0 = _mm_packs_epi32(_mm_unpacklo_epi64(quotients[0], quotients[1]),
                                               _mm_unpacklo_epi64(quotients[2], quotients[3]));
        const __m128i words1 = _mm_packs_epi32(_mm_unpacklo_epi64(quotients[4], quotients[5]),
                                               _mm_unpacklo_epi64(quotients[6], quotients[7]));
        const __m128i q = _mm_packus_epi16(words0, words1);
        // q < last exactly when min(q, last - 1) == q.
        const __m128i runs =
            _mm_cmpeq_epi8(_mm_min_epu8(q, _mm_set1_epi8(static_cast<char>(last - 1))), q);
        const __m128i levels = _mm_add_epi8(q, _mm_set1_epi8(1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(level),
                         _mm_or_si128(levels, _mm_andnot_si128(runs, _mm_set1_epi8(-1))));
    }
#endif
};

// bytes[length] up to the next multiple of 16 = kNoLevel (and maybe some
// below length, to be written over). bytes holds a multiple of 16 past
// length - 1.
void FillNoLevel(uint8_t* bytes, int32_t length) {
    const int32_t count = (length + 15) / 16 * 16;
#ifdef BZDECODE_EDGES_SSE2
    if (count >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + count - 16),
                         _mm_set1_epi8(static_cast<char>(kNoLevel)));
        return;
    }
#endif
    std::fill(bytes + length, bytes + count, kNoLevel);
}

// level[i] = the pass of the descent whose threshold max - level x step is
// the first below sample i, for every sample above 0 whose pass has a
// threshold above 0 (levels 1 ... 199, as max / step < 150 once step is
// above 1, and max < 200 while it is 1); kNoLevel for every other sample,
// and for level[length] up to the next multiple of 16. last (at least 1)
// is the last level that runs. A plain profile's levels come from values,
// its samples as doubles.
void Levels(const int64_t* profile, const double* values, int32_t length, int64_t maximum,
            int64_t step, int64_t last, bool plain, uint8_t* level) {
    if (plain) {
        const PlainLevels levels{static_cast<double>(maximum), 1.0 / static_cast<double>(step),
                                 static_cast<int32_t>(last)};
        FillNoLevel(level, length);
        int32_t i = 0;
#ifdef BZDECODE_EDGES_SSE2
        for (; length - i >= 16; i += 16) levels.Sixteen(values + i, level + i);
#endif
        for (; i < length; ++i) level[i] = levels.One(values[i]);
        return;
    }
    FillNoLevel(level, length);
    // Samples at or below 0 get u = max, whose level is past the last.
    for (int32_t i = 0; i < length; ++i) {
        const int64_t q = (maximum - std::max<int64_t>(profile[i], 0)) / step;
        level[i] = q < last ? static_cast<uint8_t>(q + 1) : kNoLevel;
    }
}

// Lowest level in level[0, count), count a multiple of 16.
uint8_t LowestLevel(const uint8_t* level, int32_t count) {
#ifdef BZDECODE_EDGES_SSE2
    __m128i lowest = _mm_set1_epi8(static_cast<char>(kNoLevel));
    for (int32_t i = 0; i < count; i += 16)
        lowest = _mm_min_epu8(lowest, _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + i)));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 8));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 4));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 2));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 1));
    return static_cast<uint8_t>(_mm_cvtsi128_si32(lowest));
#else
    uint8_t lowest = kNoLevel;
    for (int32_t i = 0; i < count; ++i) lowest = std::min(lowest, level[i]);
    return lowest;
#endif
}

#ifdef BZDECODE_EDGES_SSE2
// Bit k set where bytes[k] (of 16) equals value.
uint32_t EqualMask16(const uint8_t* bytes, uint8_t value) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(value)))));
}
#endif

// Edge state of one profile: the pass (level) at which each sample became
// an edge, 0 while it is none (and past the profile), and its centroid then.
struct EdgeMarks {
    uint8_t foundAt[kLevelCapacity];
    float centroid[kEdgeProfileCapacity];
};

// Sample i, still standing at the level being run, becomes an edge: its
// centroid from the neighbours as they are now, then both neighbours are
// zeroed and leave the descent. A plain profile's centroid is EdgePosition's
// exact sum without its guards (the denominator holds sample i, above 0).
template <bool kPlain>
void MarkEdge(int64_t* profile, int32_t length, int32_t i, uint8_t pass, uint8_t* level,
              EdgeMarks* marks) {
    const int64_t before = i > 0 ? profile[i - 1] : 0;
    const int64_t after = i + 1 < length ? profile[i + 1] : 0;
    if (kPlain) {
        const int64_t numerator = (static_cast<int64_t>(i) - 1) * before +
                                  static_cast<int64_t>(i) * profile[i] +
                                  (static_cast<int64_t>(i) + 1) * after;
        const int64_t denominator = before + profile[i] + after;
        marks->centroid[i] = static_cast<float>(static_cast<double>(numerator) /
                                                static_cast<double>(denominator));
    } else {
        marks->centroid[i] = EdgePosition(i, before, profile[i], after);
    }
    marks->foundAt[i] = pass;
    level[i] = kNoLevel;
    if (i > 0) {
        profile[i - 1] = 0;
        level[i - 1] = kNoLevel;
    }
    if (i + 1 < length) {
        profile[i + 1] = 0;
        level[i + 1] = kNoLevel;
    }
}

// Runs one pass: every sample of this level still standing, in index
// order, becomes an edge (one may zero the next before it is reached).
// Returns the number of new edges. count is length rounded up to 16.
template <bool kPlain>
int32_t RunLevel(int64_t* profile, int32_t length, int32_t count, uint8_t pass, uint8_t* level,
                 EdgeMarks* marks) {
    int32_t found = 0;
#ifdef BZDECODE_EDGES_SSE2
    for (int32_t base = 0; base < count; base += 16) {
        for (uint32_t mask = EqualMask16(level + base, pass); mask != 0; mask &= mask - 1) {
            const int32_t i = base + LowestBit(mask);
            if (level[i] != pass) continue;  // zeroed by the edge just before it
            MarkEdge<kPlain>(profile, length, i, pass, level, marks);
            ++found;
        }
    }
#else
    (void)count;
    for (int32_t i = 0; i < length; ++i) {
        if (level[i] != pass) continue;
        MarkEdge<kPlain>(profile, length, i, pass, level, marks);
        ++found;
    }
#endif
    return found;
}

// The first nine edges in index order, as the last pass (pass) lists them:
// the ones it found first keep their centroid, the older ones sit on their
// sample between two zeros (exactly on i for a plain profile). There are
// nine or more among the count (a multiple of 16) marks.
template <bool kPlain>
void FirstNineEdges(const int64_t* profile, const EdgeMarks& marks, int32_t count, uint8_t pass,
                    float* nine) {
    int32_t k = 0;
    auto take = [&](int32_t i) {
        if (marks.foundAt[i] == pass) {
            nine[k++] = marks.centroid[i];
        } else {
            nine[k++] = kPlain ? static_cast<float>(i) : EdgePosition(i, 0, profile[i], 0);
        }
    };
#ifdef BZDECODE_EDGES_SSE2
    for (int32_t base = 0; k < 9 && base < count; base += 16) {
        uint32_t mask = ~EqualMask16(marks.foundAt + base, 0) & 0xFFFFu;
        for (; mask != 0 && k < 9; mask &= mask - 1) take(base + LowestBit(mask));
    }
#else
    for (int32_t i = 0; k < 9 && i < count; ++i)
        if (marks.foundAt[i] != 0) take(i);
#endif
}


// One module count: trunc(distance / moduleWidth + 0.5), held to 32 bits.
int32_t ModuleCount(float from, float to, float moduleWidth) {
    const double count = (static_cast<double>(to) - static_cast<double>(from)) /
                             static_cast<double>(moduleWidth) +
                         0.5;
    if (!(count == count)) return 0;
    if (count >= 2147483647.0) return 2147483647;
    if (count <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(count);
}

// The threshold descent as it is defined, pass by pass, for profiles longer
// than the level arrays hold (no window of a picture is): lower the
// threshold until more than eight edges stand above it. An edge zeroes both
// neighbours for good, so an edge found again in a later pass sits exactly
// on its sample; only those first found in the last pass keep their
// three-sample centroid. Samples beyond the profile's ends count as 0 and
// are not written. Past 100 edges in a pass the list takes no more (the
// zeroing still goes on). True with the first nine edges of the last pass
// in edges, false when no pass finds nine.
//
// Two kinds of pass are left out, as they change nothing and end the
// same way. The pass at the maximum itself finds no sample above it.
// And after a pass every sample above t is one of its edges, with both
// neighbours 0, and every other sample is at most t: the passes at
// lower thresholds find the same edges again until the threshold falls
// below the largest of the other samples ("standing"), so the loop
// steps straight to that threshold, or ends when no other sample is
// above 0. Its last pass is the one the pass-by-pass descent makes last.
bool DescendPassByPass(int64_t* profile, int32_t length, int64_t maximum, int64_t step,
                       float* nine) {
    float edges[kEdgeListCapacity];
    int32_t edgeCount = 0;
    for (int64_t t = maximum - step; t > 0;) {
        edgeCount = 0;
        int64_t standing = 0;
        int64_t held = 0;  // the sample before i, unless an edge at i zeroes it
        for (int32_t i = 0; i < length; ++i) {
            if (profile[i] <= t) {
                standing = std::max(standing, held);
                held = profile[i];
                continue;
            }
            held = 0;
            const int64_t before = i > 0 ? profile[i - 1] : 0;
            const int64_t after = i + 1 < length ? profile[i + 1] : 0;
            const float position = EdgePosition(i, before, profile[i], after);
            if (edgeCount < kEdgeListCapacity) edges[edgeCount++] = position;
            if (i > 0) profile[i - 1] = 0;
            if (i + 1 < length) profile[i + 1] = 0;
        }
        standing = std::max(standing, held);
        if (edgeCount > 8 || standing <= 0) break;
        // The lowest threshold of the descent still at least `standing`,
        // then one step below it.
        t -= step * ((t - standing) / step);
        t -= step;
    }
    if (edgeCount < 9) return false;
    std::copy(edges, edges + 9, nine);
    return true;
}

// The same descent run level by level, for profiles of at most
// kEdgeProfileCapacity samples; same result, same zeroing of the profile.
// A sample's level is the first pass whose threshold is below it. After a
// pass every sample above its threshold is an edge or zeroed, so the passes
// between find nothing new until the threshold reaches the lowest level of
// the samples still standing, and that pass finds again every earlier edge
// (on its own sample, as its neighbours are 0), plus exactly the standing
// samples of that level, in index order. So each level runs its standing
// samples only, in order, with the centroid from the neighbours as they
// are then; the descent ends after a level that brings the edges to nine
// or more, or when no standing sample has a level whose threshold is
// above 0. The per-sample levels are bytes, so that the lowest one and the
// samples at it are found sixteen at a time. (The descent's list keeps 100
// edges a pass, which holds the first nine.)
template <bool kPlain>
bool DescendLevelByLevel(int64_t* profile, const double* values, int32_t length, int64_t maximum,
                         int64_t step, float* nine) {
    // Pass k runs while max - k x step > 0, that is for k <= last.
    const int64_t last = (maximum - 1) / step;
    if (last < 1) return false;
    uint8_t level[kLevelCapacity];
    const int32_t count = (length + 15) / 16 * 16;
    Levels(profile, values, length, maximum, step, last, kPlain, level);
    EdgeMarks marks;
    std::fill(marks.foundAt, marks.foundAt + count, uint8_t{0});
    int32_t edgeCount = 0;
    uint8_t pass = 0;
    while (edgeCount < 9) {
        pass = LowestLevel(level, count);
        if (pass == kNoLevel) return false;
        edgeCount += RunLevel<kPlain>(profile, length, count, pass, level, &marks);
    }
    FirstNineEdges<kPlain>(profile, marks, count, pass, nine);
    return true;
}

#ifdef BZDECODE_EDGES_SSE2
// Windows of at most this many samples, each a bit of one 64-bit word.
constexpr int32_t kSmallWindow = 64;

// level[i] = kNoLevel for every bit i of dead, sixteen bytes a step: byte
// stores under the next sixteen-byte reads would stall them.
void KillLevels(uint64_t dead, int32_t chunks, uint8_t* level) {
    const __m128i bitOfByte = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201u));
    for (int32_t c = 0; c < chunks; ++c) {
        const uint64_t bits = (dead >> (16 * c)) & 0xFFFFu;
        if (bits == 0) continue;
        const __m128i spread = _mm_set_epi64x(static_cast<long long>((bits >> 8) * 0x0101010101010101u),
                                              static_cast<long long>((bits & 0xFFu) * 0x0101010101010101u));
        const __m128i kill = _mm_cmpeq_epi8(_mm_and_si128(spread, bitOfByte), bitOfByte);
        __m128i* at = reinterpret_cast<__m128i*>(level + 16 * c);
        _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), kill));
    }
}

// Bit i set where level[i] == value, for the 64 bytes of level.
uint64_t EqualMask64(const uint8_t* level, uint8_t value) {
    return static_cast<uint64_t>(EqualMask16(level, value)) |
           static_cast<uint64_t>(EqualMask16(level + 16, value)) << 16 |
           static_cast<uint64_t>(EqualMask16(level + 32, value)) << 32 |
           static_cast<uint64_t>(EqualMask16(level + 48, value)) << 48;
}

// The level-by-level descent of a window of at most kSmallWindow samples,
// all below 2^31 (values: the same as doubles), with the samples' states
// as bit masks: no branch per sample. A level's standing samples (mask M)
// fall into runs of neighbours; in each run the first becomes an edge and
// zeroes the second, the third becomes one, and so on, as the pass visits
// them in index order. So the level's edges are the bits of every run at an
// even distance from its first: adding each run's first bit carries through
// the run and marks the runs that start on an even bit.
bool DescendSmallWindow(const uint32_t* sums, const double* values, int32_t length,
                        uint32_t maximum, uint32_t step, float* nine) {
    if (maximum == 0) return false;
    const uint32_t last = (maximum - 1) / step;
    if (last < 1) return false;
    // values holds 0 past the window up to a multiple of 16, whose level is
    // past the last, and kNoLevel stands for the rest.
    uint8_t level[kSmallWindow];
    const PlainLevels levels{static_cast<double>(maximum), 1.0 / static_cast<double>(step),
                             static_cast<int32_t>(last)};
    const int32_t chunks = (length + 15) / 16;
    for (int32_t c = 0; c < chunks; ++c) levels.Sixteen(values + 16 * c, level + 16 * c);
    std::fill(level + 16 * chunks, level + kSmallWindow, kNoLevel);
    const uint64_t inside = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    constexpr uint64_t kEvenBits = 0x5555555555555555u;
    // Only the last level's edges keep their centroid, so the centroids are
    // taken at the end, from the zeroed samples as that level found them.
    uint64_t zeroed = 0, edges = 0, newest = 0, zeroedBeforeNewest = 0;
    int32_t edgeCount = 0;
    while (edgeCount < 9) {
        const uint8_t pass = LowestLevel(level, kSmallWindow);
        if (pass == kNoLevel) return false;
        const uint64_t standing = EqualMask64(level, pass);
        const uint64_t firsts = standing & ~(standing << 1);
        const uint64_t evenRuns = ((standing + (firsts & kEvenBits)) ^ standing) & standing;
        const uint64_t found = (evenRuns & kEvenBits) | (standing & ~evenRuns & ~kEvenBits);
        const uint64_t neighbours = ((found << 1) | (found >> 1)) & inside;
        zeroedBeforeNewest = zeroed;
        zeroed |= neighbours;
        edges |= found;
        newest = found;
        edgeCount += BitCount(found);
        KillLevels(found | neighbours, chunks, level);
    }
    // The first nine edges in index order: the last level's at their
    // centroid, the older ones on their sample. A last-level edge's left
    // neighbour was 0 when an earlier level had zeroed it or when the edge
    // two to its left came in the same level; its right one only when an
    // earlier level had.
    const uint64_t zeroBefore = zeroedBeforeNewest | (newest << 1);
    uint64_t m = edges;
    for (int32_t k = 0; k < 9; ++k, m &= m - 1) {
        const int32_t i = LowestBit(m);
        if (((newest >> i) & 1) == 0) {
            nine[k] = static_cast<float>(i);
            continue;
        }
        const int64_t before = i > 0 && ((zeroBefore >> (i - 1)) & 1) == 0 ? int64_t{sums[i - 1]} : 0;
        const int64_t after =
            i + 1 < length && ((zeroedBeforeNewest >> (i + 1)) & 1) == 0 ? int64_t{sums[i + 1]} : 0;
        const int64_t numerator = (static_cast<int64_t>(i) - 1) * before +
                                  static_cast<int64_t>(i) * sums[i] +
                                  (static_cast<int64_t>(i) + 1) * after;
        const int64_t denominator = before + sums[i] + after;
        nine[k] = static_cast<float>(static_cast<double>(numerator) /
                                     static_cast<double>(denominator));
    }
    return true;
}
#endif

// The pattern number of the first nine edges.
int32_t PatternOfEdges(const float* edges, const SymbolLayout* layout) {
    // The widths are not normalised: a width of 0 or of 10 or more is folded
    // in all the same (wrapping as 32-bit arithmetic does), so that the
    // number is then no valid pattern.
    uint32_t number = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t w = ModuleCount(edges[k], edges[k + 1], layout->moduleWidth);
        number = number * 10u + static_cast<uint32_t>(w);
    }
    return static_cast<int32_t>(number);
}

}  // namespace

int32_t PatternFromEdgeProfile(int64_t* profile, int32_t length, const SymbolLayout* layout) {
    // An empty window has no edges, and 0 is in no cluster table.
    if (length <= 0) return 0;

    // Lower the threshold t = max - step, max - 2 step, ... until more than
    // eight edges stand above it (the forms above).
    float edges[9];
    bool found = false;
    if (length > kEdgeProfileCapacity) {
        int64_t maximum = 0;
        for (int32_t i = 0; i < length; ++i) maximum = std::max(maximum, profile[i]);
        const int64_t step = std::max<int64_t>(1, maximum / 100);
        found = DescendPassByPass(profile, length, maximum, step, edges);
    } else {
        double values[kEdgeProfileCapacity];
        const Survey survey = SurveyProfile(profile, length, values);
        const int64_t step = std::max<int64_t>(1, survey.maximum / 100);
        found = survey.plain
                    ? DescendLevelByLevel<true>(profile, values, length, survey.maximum, step, edges)
                    : DescendLevelByLevel<false>(profile, values, length, survey.maximum, step,
                                                 edges);
    }
    if (!found) return 0;
    return PatternOfEdges(edges, layout);
}

int32_t PatternFromSums(const uint32_t* sums, int32_t length, const SymbolLayout* layout) {
    if (length <= 0) return 0;
#ifdef BZDECODE_EDGES_SSE2
    if (length <= kSmallWindow) {
        // The samples as doubles, four a step (0 past the window up to a
        // multiple of 16), with their largest and whether all are below
        // 2^31, so that as signed words they convert exactly.
        const int32_t count = (length + 15) / 16 * 16;
        double values[kSmallWindow];
        __m128i top = _mm_setzero_si128(), bits = _mm_setzero_si128();
        uint32_t tail[4] = {0, 0, 0, 0};  // the last fewer than four, then 0s
        for (int32_t i = 0; i < count; i += 4) {
            __m128i v = _mm_setzero_si128();
            if (length - i >= 4) {
                v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
            } else if (i < length) {
                std::copy(sums + i, sums + length, tail);
                v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail));
            }
            bits = _mm_or_si128(bits, v);
            const __m128i above = _mm_cmpgt_epi32(v, top);
            top = _mm_or_si128(_mm_and_si128(above, v), _mm_andnot_si128(above, top));
            _mm_storeu_pd(values + i, _mm_cvtepi32_pd(v));
            _mm_storeu_pd(values + i + 2, _mm_cvtepi32_pd(_mm_srli_si128(v, 8)));
        }
        uint32_t tops[4], ors[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tops), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ors), bits);
        if (((ors[0] | ors[1] | ors[2] | ors[3]) >> 31) == 0) {
            const uint32_t maximum = std::max(std::max(tops[0], tops[1]), std::max(tops[2], tops[3]));
            const uint32_t step = std::max<uint32_t>(1, maximum / 100);
            float edges[9];
            if (!DescendSmallWindow(sums, values, length, maximum, step, edges)) return 0;
            return PatternOfEdges(edges, layout);
        }
    }
#endif
    int64_t profile[kEdgeProfileCapacity];
    const int32_t count = std::min(length, kEdgeProfileCapacity);
    for (int32_t i = 0; i < count; ++i) profile[i] = sums[i];
    return PatternFromEdgeProfile(profile, count, layout);
}

}  // namespace bz
