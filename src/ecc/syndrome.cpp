#include <cstdint>

#include "ecc/gf929.h"
#include "ecc/syndrome.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BZDECODE_SYNDROME_SSE2 1
#endif

namespace bz {
namespace {

constexpr uint32_t kField = static_cast<uint32_t>(kFieldSize);
// Exponents per pass: the state of a pass stays on the stack.
constexpr int32_t kBatch = 512;

// The exponent of 3^j in 0 ... 927: 3 has order 928. 64-bit, so that
// first + offset cannot overflow for any first.
int32_t ExponentOfThree(int64_t j) {
    int64_t exponent = j % (kFieldSize - 1);
    if (exponent < 0) exponent += kFieldSize - 1;
    return static_cast<int32_t>(exponent);
}

#ifdef BZDECODE_SYNDROME_SSE2
// Horner's rule in Montgomery arithmetic on 16-bit lanes, eight exponents
// per vector: SSE2 multiplies 16-bit lanes (high and low halves of the
// 32-bit product) but has no 32-bit multiply that keeps every lane, and no
// division.
//
// With R = 2^16 and y' = y R mod 929 taken in -464 ... 464, one step
// turns a into
//   u = hi(s y') - hi(m 929),  s = a + v,  m = lo(s y' N'),  N' = 929^-1 mod R,
// hi and lo being the signed high and low halves of a 16 x 16 bit product.
// m 929 = s y' (mod R), so s y' and m 929 have the same low half and u R
// is exactly s y' - m 929: u = s y' R^-1 = s y (mod 929), a staying in
// ordinary form. Its size is at most (|s| 464 + 32768 x 929) / R. With a in -474 ... 474 and v in
// 0 ... 928, s is in -474 ... 1402 and |u| <= 31092000 / 65536 < 474.5:
// a stays in -474 ... 474 from its start at 0 for any number of steps, and
// no 16-bit lane overflows (|s| < 2^15, hi(s y') in -10 ... 9). The true
// remainder is a, a + 929 or a - 929 once v_last is added, at the end.
// (A run of the step over every a in -474 ... 474, v and y agreed with
// (a + v) y mod 929 and stayed in that range.)
constexpr uint32_t kMontgomeryRadix = 65536;

// 929^-1 mod 2^16 by Newton's iteration x <- x (2 - 929 x): 929 x = 1 mod 8
// for x = 929, and each step doubles the bits that are right.
constexpr uint32_t InverseOfField() {
    uint32_t x = kField;
    for (int i = 0; i < 4; ++i) x *= 2u - kField * x;
    return x % kMontgomeryRadix;
}
constexpr uint32_t kFieldInverse = InverseOfField();
static_assert(kField * kFieldInverse % kMontgomeryRadix == 1, "929 N' must be 1 mod 2^16");

constexpr int32_t kLanes = 8;
// Vectors per register tile: four accumulators with their two factors and
// the step's temporaries fit the sixteen registers of x86-64.
constexpr int32_t kTile = 4;
static_assert(kBatch % (kLanes * kTile) == 0, "a full pass is whole tiles");
constexpr int32_t kChunk = 256;   // codewords reduced and spread per fill

// The Montgomery factors of eight exponents.
struct LaneBlock {
    __m128i y;         // y' of each lane
    __m128i yInverse;  // y' N' mod 2^16, so that m takes one multiply
};

inline __m128i Step(__m128i a, __m128i v, const LaneBlock& f, __m128i field) {
    const __m128i s = _mm_add_epi16(a, v);
    const __m128i m = _mm_mullo_epi16(s, f.yInverse);
    return _mm_sub_epi16(_mm_mulhi_epi16(s, f.y), _mm_mulhi_epi16(m, field));
}

// An element in every lane. Elements are nearly always reduced already;
// the division is for the others.
inline __m128i Spread(uint32_t element) {
    if (element >= kField) element %= kField;
    return _mm_set1_epi16(static_cast<int16_t>(element));
}

// The elements of a run, spread in advance (read by several tiles)...
struct SpreadElements {
    const __m128i* spread;
    __m128i operator[](int32_t k) const { return spread[k]; }
};
// ... or spread as they are read (by the one tile or vector of a batch).
struct RawElements {
    const uint32_t* codewords;
    __m128i operator[](int32_t k) const { return Spread(codewords[k]); }
};

// Runs `count` elements through kTile vectors of accumulators, kept in
// registers for the whole run. Written out rather than as a loop over the
// vectors, which -O2 keeps in memory.
template <typename Elements>
void RunTile(Elements elements, int32_t count, const LaneBlock* f, __m128i* a) {
    const __m128i field = _mm_set1_epi16(static_cast<int16_t>(kFieldSize));
    __m128i a0 = a[0];
    __m128i a1 = a[1];
    __m128i a2 = a[2];
    __m128i a3 = a[3];
    for (int32_t k = 0; k < count; ++k) {
        const __m128i v = elements[k];
        a0 = Step(a0, v, f[0], field);
        a1 = Step(a1, v, f[1], field);
        a2 = Step(a2, v, f[2], field);
        a3 = Step(a3, v, f[3], field);
    }
    a[0] = a0;
    a[1] = a1;
    a[2] = a2;
    a[3] = a3;
}
static_assert(kTile == 4, "RunTile is written out for four vectors");

// The same for one vector, for the vectors past the last whole tile.
template <typename Elements>
void RunVector(Elements elements, int32_t count, const LaneBlock& f, __m128i* a) {
    const __m128i field = _mm_set1_epi16(static_cast<int16_t>(kFieldSize));
    __m128i a0 = *a;
    for (int32_t k = 0; k < count; ++k) a0 = Step(a0, elements[k], f, field);
    *a = a0;
}

void SyndromeBatch(const uint32_t* codewords, int32_t count, int64_t first, int32_t batch,
                   int32_t* out) {
    const int32_t vectors = (batch + kLanes - 1) / kLanes;
    alignas(16) int16_t y[kBatch];
    alignas(16) uint16_t yInverse[kBatch];
    // y' of consecutive exponents: each is 3 times the one before. Lanes
    // past the batch get y' = 0 and stay 0.
    uint32_t yR = static_cast<uint32_t>(GfTables().gfPow[ExponentOfThree(first)]) *
                  (kMontgomeryRadix % kField) % kField;
    for (int32_t g = 0; g < vectors * kLanes; ++g) {
        const int32_t centred = g >= batch ? 0
                                : yR > kField / 2 ? static_cast<int32_t>(yR) - kFieldSize
                                                  : static_cast<int32_t>(yR);
        y[g] = static_cast<int16_t>(centred);
        yInverse[g] = static_cast<uint16_t>(
            static_cast<uint32_t>(centred) * kFieldInverse % kMontgomeryRadix);
        // 3 yR is below 3 x 929.
        yR *= 3u;
        if (yR >= 2u * kField) yR -= kField;
        if (yR >= kField) yR -= kField;
    }
    LaneBlock factors[kBatch / kLanes];
    __m128i a[kBatch / kLanes];
    for (int32_t i = 0; i < vectors; ++i) {
        factors[i].y = _mm_load_si128(reinterpret_cast<const __m128i*>(y + i * kLanes));
        factors[i].yInverse = _mm_load_si128(reinterpret_cast<const __m128i*>(yInverse + i * kLanes));
        a[i] = _mm_setzero_si128();
    }
    // Every element but the last is a step. A batch of one tile or one
    // vector spreads each element as it reads it; larger ones reduce and
    // spread a chunk once, which all their tiles then read.
    const int32_t steps = count > 0 ? count - 1 : 0;
    if (vectors == kTile) {
        RunTile(RawElements{codewords}, steps, factors, a);
    } else if (vectors == 1) {
        RunVector(RawElements{codewords}, steps, factors[0], a);
    } else {
        __m128i spread[kChunk];
        int32_t chunk = 0;
        for (int32_t from = 0; from < steps; from += chunk) {
            chunk = steps - from < kChunk ? steps - from : kChunk;
            for (int32_t k = 0; k < chunk; ++k) spread[k] = Spread(codewords[from + k]);
            const SpreadElements elements{spread};
            int32_t i = 0;
            for (; i + kTile <= vectors; i += kTile) RunTile(elements, chunk, factors + i, a + i);
            for (; i < vectors; ++i) RunVector(elements, chunk, factors[i], a + i);
        }
    }
    alignas(16) int16_t lanes[kBatch];
    for (int32_t i = 0; i < vectors; ++i)
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes + i * kLanes), a[i]);
    const int32_t last = count > 0 ? static_cast<int32_t>(codewords[count - 1] % kField) : 0;
    for (int32_t g = 0; g < batch; ++g) {
        // lanes[g] + last is in -474 ... 1402.
        int32_t value = lanes[g] + last;
        if (value < 0) value += kFieldSize;
        if (value >= kFieldSize) value -= kFieldSize;
        out[g] = value;
    }
}
#else
void SyndromeBatch(const uint32_t* codewords, int32_t count, int64_t first, int32_t batch,
                   int32_t* out) {
    uint32_t y[kBatch];
    uint32_t a[kBatch];
    for (int32_t g = 0; g < batch; ++g) {
        y[g] = static_cast<uint32_t>(GfTables().gfPow[ExponentOfThree(first + g)]);
        a[g] = 0;
    }
    if (count > 0) {
        for (int32_t k = 0; k < count - 1; ++k) {
            // The multiplication and both reductions in one: a + v is at
            // most 1856, so the product stays far below 2^32.
            const uint32_t v = codewords[k] % kField;
            for (int32_t g = 0; g < batch; ++g) a[g] = (a[g] + v) * y[g] % kField;
        }
        const uint32_t last = codewords[count - 1] % kField;
        for (int32_t g = 0; g < batch; ++g) a[g] = (a[g] + last) % kField;
    }
    for (int32_t g = 0; g < batch; ++g) out[g] = static_cast<int32_t>(a[g]);
}
#endif

}  // namespace

int32_t Syndrome(const uint32_t* codewords, int32_t count, int32_t j) {
    int32_t value = 0;
    Syndromes(codewords, count, j, 1, &value);
    return value;
}

void Syndromes(const uint32_t* codewords, int32_t count, int32_t first, int32_t number,
               int32_t* out) {
    // Horner's rule, the length descriptor being the highest coefficient:
    // a = GfMultiply((a + v_k) mod 929, y) for every element but the last,
    // then (a + v_last) mod 929. Each element is reduced first, so the mark
    // 929 counts as 0 and no sum can overflow.
    //
    // Each step waits for the one before, so all exponents of a batch
    // advance together by one element: the loop over the exponents has no
    // dependency from one to the next and runs several exponents per
    // vector instruction.
    for (int64_t done = 0; done < number; done += kBatch) {
        const int32_t batch = number - done < kBatch ? static_cast<int32_t>(number - done) : kBatch;
        SyndromeBatch(codewords, count, first + done, batch, out + done);
    }
}

}  // namespace bz
