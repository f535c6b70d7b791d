#include "core/portable_math.h"

#include <algorithm>
#include <cmath>

// Only +, -, *, /, sqrt and exact operations (fabs, floor, fmod, the
// classifications) appear below: each gives the same bits on every
// platform, so the functions do too. Every step relies on doubles rounding
// each operation to nearest, which -ffp-contract=off (no fused
// multiply-add) and SSE2 or WebAssembly arithmetic provide.

namespace bz {
namespace {

// A value as the unevaluated sum hi + lo, lo far below hi.
struct Pair {
    double hi;
    double lo;
};

// a + b exactly, as the rounded sum and its rounding error (Knuth's
// two-sum: any order of magnitude, no branch).
Pair TwoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    return Pair{sum, (a - (sum - bPart)) + (b - bPart)};
}

// Veltkamp's split of a (|a| < 2^995) into a high and a low part of at
// most 26 significant bits each, so that the product of two parts is exact.
void Split(double a, double* high, double* low) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    *high = c - (c - a);
    *low = a - *high;
}

// a x b exactly, as the rounded product and its rounding error (Dekker's
// product: no fused multiply-add needed). |a|, |b| < 2^995; the error is
// exact unless it falls below the normal range.
Pair TwoProduct(double a, double b) {
    const double product = a * b;
    double ah, al, bh, bl;
    Split(a, &ah, &al);
    Split(b, &bh, &bl);
    return Pair{product, ((ah * bh - product) + ah * bl + al * bh) + al * bl};
}

// a - b for pairs, the result renormalised so that its hi is the nearest
// double to the sum as far as the parts allow.
Pair Subtract(Pair a, Pair b) {
    const Pair s = TwoSum(a.hi, -b.hi);
    const double lo = s.lo + (a.lo - b.lo);
    const double hi = s.hi + lo;
    return Pair{hi, lo - (hi - s.hi)};
}

// Horner's rule over coefficients c[0] + c[1] z + ... + c[n-1] z^(n-1).
template <int N>
double Polynomial(const double (&c)[N], double z) {
    double p = c[N - 1];
    for (int i = N - 2; i >= 0; --i) p = c[i] + z * p;
    return p;
}

// pi/2 as four parts: the first three of 33 bits, so that n times any of
// them is exact for |n| < 2^20, the fourth the rest rounded. Their sum is
// pi/2 to about 2^-159, so that even an x within 2^-60 of a multiple of
// pi/2 keeps its remainder's bits.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2ep-69;
constexpr double kHalfPi4 = 0x1.b839a252049c1p-104;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
// Past 2^20 quarter turns the three parts' products are no longer exact.
constexpr double kExactReductionLimit = 0x1p20 * kQuarterPi * 2.0;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
// pi and pi/2 as pairs (nearest double and the rest).
constexpr Pair kPiPair{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr Pair kHalfPiPair{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// Taylor coefficients: sin r = r + r^3 (S[0] + S[1] r^2 + ...), the terms
// to r^17; for |r| <= pi/4 the first one left out is under 2^-65 of the
// result. cos r = 1 - r^2/2 + r^4 (C[0] + C[1] r^2 + ...), to r^18.
constexpr double kSinTerms[] = {-1.0 / 6.0,           1.0 / 120.0,          -1.0 / 5040.0,
                                1.0 / 362880.0,       -1.0 / 39916800.0,    1.0 / 6227020800.0,
                                -1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
constexpr double kCosTerms[] = {1.0 / 24.0,           -1.0 / 720.0,           1.0 / 40320.0,
                                -1.0 / 3628800.0,     1.0 / 479001600.0,      -1.0 / 87178291200.0,
                                1.0 / 20922789888000.0, -1.0 / 6402373705728000.0};

// sin(hi + lo) for |hi| <= pi/4 (a hair more), lo below half an ulp of hi:
// sin hi + lo cos hi, the small terms summed before the leading one.
double SinKernel(double hi, double lo) {
    const double z = hi * hi;
    return hi + (lo * (1.0 - 0.5 * z) + (hi * z) * Polynomial(kSinTerms, z));
}

// cos(hi + lo) likewise: cos hi - lo sin hi. hi^2 is taken exactly and the
// rounding of 1 - hi^2/2 is carried (exactly: it is 1 - w's error, Fast
// two-sum), so that the error is little more than the last rounding's.
double CosKernel(double hi, double lo) {
    const Pair square = TwoProduct(hi, hi);
    const double z = square.hi;
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    const double carried = (1.0 - w) - half;
    return w + (carried + ((z * z) * Polynomial(kCosTerms, z) - (0.5 * square.lo + hi * lo)));
}

// x less its nearest multiple n of pi/2, as a pair r (|r| <= pi/4 and a
// hair), and n's remainder modulo 4. Exact to about 2^-130 for
// |x| < kExactReductionLimit; beyond it x is first taken modulo 2 pi (the
// double nearest it), which is exact as an operation but not the true
// period. x finite.
int ReduceByHalfPi(double x, Pair* r) {
    if (std::fabs(x) < kQuarterPi) {
        *r = Pair{x, 0.0};
        return 0;
    }
    if (std::fabs(x) >= kExactReductionLimit) x = std::fmod(x, kTwoPi);
    const double n = std::floor(x * kTwoOverPi + 0.5);
    // x and n x the first part are within a factor of 2 of each other for
    // n != 0, so their difference is exact; so are n x the second and the
    // third part, and each subtraction's error is carried.
    const Pair second = TwoSum(x - n * kHalfPi1, -(n * kHalfPi2));
    const Pair third = TwoSum(second.hi, -(n * kHalfPi3));
    const Pair fourth = TwoSum(third.hi, -(n * kHalfPi4));
    const double lo = fourth.lo + (third.lo + second.lo);
    const double hi = fourth.hi + lo;
    *r = Pair{hi, lo - (hi - fourth.hi)};
    return static_cast<int>(n - 4.0 * std::floor(0.25 * n));
}

// sin x, or cos x when cosine is set (cos x = sin(x + pi/2): the same
// kernels one quadrant on).
double SinOrCos(double x, bool cosine) {
    if (!std::isfinite(x)) return x - x;  // NaN for NaN and infinities
    // Below 2^-27, x^3/6 is under a quarter ulp of x and x^2/2 of 1; this
    // also keeps the sign of a zero and leaves subnormals unsquared.
    if (std::fabs(x) < 0x1p-27) return cosine ? 1.0 : x;
    Pair r;
    const int q = (ReduceByHalfPi(x, &r) + (cosine ? 1 : 0)) & 3;
    switch (q) {
        case 0: return SinKernel(r.hi, r.lo);
        case 1: return CosKernel(r.hi, r.lo);
        case 2: return -SinKernel(r.hi, r.lo);
        default: return -CosKernel(r.hi, r.lo);
    }
}

// atan t = t + t^3 (A[0] + A[1] t^2 + ...), the Taylor terms to t^21: for
// t < 3/16 the first one left out is under 2^-57 of the result.
constexpr double kAtanTerms[] = {-1.0 / 3.0,  1.0 / 5.0,  -1.0 / 7.0,  1.0 / 9.0,  -1.0 / 11.0,
                                 1.0 / 13.0,  -1.0 / 15.0, 1.0 / 17.0, -1.0 / 19.0, 1.0 / 21.0};
// The same to u^15, for |u| <= 1/16 (the first left out under 2^-66).
constexpr double kAtanNearTerms[] = {-1.0 / 3.0, 1.0 / 5.0,   -1.0 / 7.0, 1.0 / 9.0,
                                     -1.0 / 11.0, 1.0 / 13.0, -1.0 / 15.0};
// atan(k/8) for k = 2 ... 8 as pairs.
constexpr Pair kAtanOfEighths[] = {
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},  {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},  {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},  {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55}};

// atan t for t = num / den as rounded (0 <= t <= 1; num and den scaled
// alike, den in [2^-480, 2^500]), as a pair. Under 3/16 the series runs
// on t with t's rounding error carried (where num is far enough above the
// subnormal range for the exact products). From 3/16, atan t =
// atan c + atan u with c the nearest eighth and
// u = (num - c den) / (den + c num), |u| <= 1/16: the numerator is formed
// exactly (num and c den are within a factor of 2 of each other), the
// denominator and the quotient with their errors carried, so that u is
// good to about 2^-100 and the sum has no cancellation (atan c >= 3 times
// |atan u|).
Pair AtanOfQuotient(double t, double num, double den) {
    if (t < 0.1875) {
        double tLow = 0.0;
        if (num >= 0x1p-900) {
            const Pair back = TwoProduct(t, den);
            tLow = ((num - back.hi) - back.lo) / den;
        }
        const double z = t * t;
        return Pair{t, tLow + (t * z) * Polynomial(kAtanTerms, z)};
    }
    const int k = static_cast<int>(std::floor(8.0 * t + 0.5));  // 2 ... 8
    const double c = 0.125 * k;
    const Pair cDen = TwoProduct(c, den), cNum = TwoProduct(c, num);
    const Pair n = TwoSum(num - cDen.hi, -cDen.lo);
    const Pair d0 = TwoSum(den, cNum.hi);
    const double dTail = d0.lo + cNum.lo;
    const double d = d0.hi + dTail;
    const double dLow = dTail - (d - d0.hi);
    const double u = n.hi / d;
    const Pair back = TwoProduct(u, d);
    const double uLow = ((((n.hi - back.hi) - back.lo) + n.lo) - u * dLow) / d;
    const double z = u * u;
    const Pair& base = kAtanOfEighths[k - 2];
    const Pair s = TwoSum(base.hi, u);
    return Pair{s.hi, s.lo + (base.lo + (uLow + (u * z) * Polynomial(kAtanNearTerms, z)))};
}

}  // namespace

double PortableSin(double x) { return SinOrCos(x, false); }

double PortableCos(double x) { return SinOrCos(x, true); }

double PortableAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double ax = std::fabs(x), ay = std::fabs(y);
    const bool left = std::signbit(x);
    double angle;  // of (x, |y|), in [0, pi]
    if (std::isinf(ax) && std::isinf(ay)) {
        angle = left ? 3.0 * kQuarterPi : kQuarterPi;  // 3 pi/4 rounds the same either way
    } else if (std::isinf(ax) || ay == 0.0) {
        angle = left ? kPiPair.hi : 0.0;
    } else if (std::isinf(ay) || ax == 0.0) {
        angle = kHalfPiPair.hi;
    } else {
        // The quotient from the sides as given (a power of two could take
        // the smaller one below the normal range); then that power brings
        // the larger side into the range where the exact products hold.
        const bool steep = ay > ax;
        const double t = steep ? ax / ay : ay / ax;
        const double larger = std::max(ax, ay);
        const double scale = larger > 0x1p500 ? 0x1p-600 : larger < 0x1p-500 ? 0x1p600 : 1.0;
        ax *= scale;
        ay *= scale;
        Pair v = steep ? Subtract(kHalfPiPair, AtanOfQuotient(t, ax, ay)) : AtanOfQuotient(t, ay, ax);
        if (left) v = Subtract(kPiPair, v);
        angle = v.hi + v.lo;
    }
    return std::signbit(y) ? -angle : angle;
}

double PortableHypot(double x, double y) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (std::isinf(ax) || std::isinf(ay)) return HUGE_VAL;
    if (std::isnan(ax) || std::isnan(ay)) return ax + ay;
    double larger = std::max(ax, ay), smaller = std::min(ax, ay);
    if (larger == 0.0) return 0.0;
    // Powers of two keep the squares' exact products in range; a smaller
    // side whose square falls below the normal range is then under 2^-22
    // of the larger's square and counts for no bit of the result.
    const bool big = larger > 0x1p500, small = larger < 0x1p-500;
    const double scale = big ? 0x1p-600 : small ? 0x1p600 : 1.0;
    larger *= scale;
    smaller *= scale;
    // The sum of the exact squares as a pair, then one Newton step from
    // its rounded square root: within a hair of correct rounding.
    const Pair a = TwoProduct(larger, larger), b = TwoProduct(smaller, smaller);
    const Pair s = TwoSum(a.hi, b.hi);
    const double sLow = s.lo + (a.lo + b.lo);
    const double square = s.hi + sLow;
    const double squareLow = sLow - (square - s.hi);
    const double root = std::sqrt(square);
    const Pair rootSquared = TwoProduct(root, root);
    const double result = root + (((square - rootSquared.hi) - rootSquared.lo) + squareLow) / (2.0 * root);
    return big ? result * 0x1p600 : small ? result * 0x1p-600 : result;
}

}  // namespace bz
