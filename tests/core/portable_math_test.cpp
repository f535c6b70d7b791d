// The portable sine, cosine, arc tangent and hypotenuse: their error in
// ulps against glibc's long double functions (64-bit significands, so
// their own error is a thousandth of a double's ulp) over wide argument
// ranges and at the hard arguments (next to multiples of pi/2, tiny and
// huge sides); the C library's special values; the symmetries that hold
// exactly; and a digest of their bits on seeded arguments, recorded on
// Linux, which every other build (Windows, 32-bit) must give too.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/portable_math.h"

namespace {

// Seeded doubles the same on every platform (std::uniform_real_distribution
// is not): 53 random bits scaled into [lo, hi).
class Arguments {
public:
    explicit Arguments(uint64_t seed) : state_(seed) {}
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // |x| spread evenly over the binary exponents of [2^lo, 2^hi), either sign.
    double LogUniform(int lo, int hi) {
        const double magnitude = std::ldexp(1.0 + Unit(), lo + static_cast<int>(Next() % (hi - lo)));
        return (Next() & 1) ? -magnitude : magnitude;
    }

private:
    uint64_t Next() {  // splitmix64
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
    uint64_t state_;
};

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// glibc's long double functions are accurate references; MinGW's (x87
// instructions with a 66-bit pi) and MSVC's (long double is double) are not.
#if defined(__GLIBC__) && LDBL_MANT_DIG >= 64
constexpr bool kReference = true;
#else
constexpr bool kReference = false;
#endif

// |value - exact| in ulps of the double nearest exact.
double UlpError(double value, long double exact) {
    const double nearest = static_cast<double>(exact);
    if (nearest == 0.0) return value == 0.0 ? 0.0 : HUGE_VAL;
    const int exponent = std::max(std::ilogb(nearest), DBL_MIN_EXP - 1);
    const long double ulp = std::ldexp(1.0L, exponent - (DBL_MANT_DIG - 1));
    return static_cast<double>(std::fabs(static_cast<long double>(value) - exact) / ulp);
}

enum class Function { Sin, Cos, Atan2, Hypot };

double Portable(Function f, double a, double b) {
    switch (f) {
        case Function::Sin: return bz::PortableSin(a);
        case Function::Cos: return bz::PortableCos(a);
        case Function::Atan2: return bz::PortableAtan2(a, b);
        default: return bz::PortableHypot(a, b);
    }
}

long double Exact(Function f, double a, double b) {
    switch (f) {
        case Function::Sin: return std::sin(static_cast<long double>(a));
        case Function::Cos: return std::cos(static_cast<long double>(a));
        case Function::Atan2: return std::atan2(static_cast<long double>(a), static_cast<long double>(b));
        default: return std::hypot(static_cast<long double>(a), static_cast<long double>(b));
    }
}

// How a case draws its arguments: a (and b for two-argument functions)
// uniform in [lo, hi), or with exponents spread over [2^lo, 2^hi).
struct Range {
    const char* name;
    Function function;
    bool logUniform;
    double lo, hi;  // a's range (exponents when logUniform)
    double bLo, bHi;
};

constexpr Range kRanges[] = {
    {"sin near 0", Function::Sin, false, -0.8, 0.8, 0, 0},
    {"sin one turn", Function::Sin, false, -7.0, 7.0, 0, 0},
    {"sin 1e3", Function::Sin, false, -1e3, 1e3, 0, 0},
    {"sin 1.6e6", Function::Sin, false, -1.6e6, 1.6e6, 0, 0},
    {"sin small", Function::Sin, true, -40, 1, 0, 0},
    {"cos near 0", Function::Cos, false, -0.8, 0.8, 0, 0},
    {"cos one turn", Function::Cos, false, -7.0, 7.0, 0, 0},
    {"cos 1e3", Function::Cos, false, -1e3, 1e3, 0, 0},
    {"cos 1.6e6", Function::Cos, false, -1.6e6, 1.6e6, 0, 0},
    {"cos small", Function::Cos, true, -40, 1, 0, 0},
    {"atan2 unit square", Function::Atan2, false, -1.0, 1.0, -1.0, 1.0},
    {"atan2 pixels", Function::Atan2, false, -5000.0, 5000.0, -5000.0, 5000.0},
    {"atan2 any sizes", Function::Atan2, true, -1000, 1000, -1000, 1000},
    {"hypot pixels", Function::Hypot, false, -5000.0, 5000.0, -5000.0, 5000.0},
    {"hypot any sizes", Function::Hypot, true, -1070, 1020, -1070, 1020},
};

TEST(PortableMath, WithinOneUlpOverWideRanges) {
    if (!kReference) GTEST_SKIP() << "no accurate long double functions here; the digest test ties these bits to Linux's";
    constexpr int kCount = 200000;
    for (const Range& range : kRanges) {
        Arguments args(0x5eed + static_cast<uint64_t>(&range - kRanges));
        double worst = 0.0, worstA = 0.0, worstB = 0.0;
        for (int i = 0; i < kCount; ++i) {
            const double a = range.logUniform ? args.LogUniform(static_cast<int>(range.lo), static_cast<int>(range.hi))
                                              : args.Uniform(range.lo, range.hi);
            const bool pair = range.function == Function::Atan2 || range.function == Function::Hypot;
            const double b = !pair ? 0.0
                             : range.logUniform ? args.LogUniform(static_cast<int>(range.bLo), static_cast<int>(range.bHi))
                                                : args.Uniform(range.bLo, range.bHi);
            const double error = UlpError(Portable(range.function, a, b), Exact(range.function, a, b));
            if (error > worst) {
                worst = error;
                worstA = a;
                worstB = b;
            }
        }
        EXPECT_LT(worst, 1.0) << range.name << ": " << worst << " ulps at " << std::hexfloat << worstA << ", "
                              << worstB;
        RecordProperty(range.name, std::to_string(worst));
    }
}

// Doubles next to multiples of pi/2 (where sin or cos is tiny and a
// reduction short of bits shows) and next to the kernels' seams (pi/4 and
// the arc tangent's eighths).
TEST(PortableMath, WithinOneUlpAtHardArguments) {
    if (!kReference) GTEST_SKIP() << "no accurate long double functions here; the digest test ties these bits to Linux's";
    const long double halfPi = 1.5707963267948966192313216916397514L;
    std::vector<double> near;
    for (int n = 1; n < 4000; ++n) near.push_back(static_cast<double>(n * halfPi));
    for (int n = 1000000; n < 1000100; ++n) near.push_back(static_cast<double>(n * halfPi));
    for (int n = 1; n < 8; n += 2) near.push_back(static_cast<double>(n * halfPi / 2));
    for (const double centre : std::vector<double>(near)) {
        double x = centre;
        for (int step = 0; step < 4; ++step) {
            x = std::nextafter(x, HUGE_VAL);
            near.push_back(x);
            near.push_back(std::nextafter(centre, -HUGE_VAL));
        }
    }
    for (const double x : near) {
        for (const Function f : {Function::Sin, Function::Cos}) {
            EXPECT_LT(UlpError(Portable(f, x, 0), Exact(f, x, 0)), 1.0) << std::hexfloat << x;
            EXPECT_LT(UlpError(Portable(f, -x, 0), Exact(f, -x, 0)), 1.0) << std::hexfloat << -x;
        }
    }
    // The arc tangent's ratios at 3/16 and at the halves between eighths,
    // a few ulps either side.
    for (const double seam : {0.1875, 0.3125, 0.4375, 0.5625, 0.6875, 0.8125, 0.9375, 1.0}) {
        double t = seam;
        for (int step = 0; step < 8; ++step) {
            for (const double x : {1.0, 3.0, 1e-300, 1e300}) {
                EXPECT_LT(UlpError(bz::PortableAtan2(t * x, x), Exact(Function::Atan2, t * x, x)), 1.0) << t;
                EXPECT_LT(UlpError(bz::PortableAtan2(x, -t * x), Exact(Function::Atan2, x, -t * x)), 1.0) << t;
            }
            t = std::nextafter(t, step < 4 ? 0.0 : 2.0);
            if (step == 3) t = std::nextafter(seam, 2.0);
        }
    }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = HUGE_VAL;
constexpr double kPi = 0x1.921fb54442d18p+1;

// The C library's results at zeros, infinities and NaN (signs of zeros
// compared too), and the exact ones.
TEST(PortableMath, SpecialValuesAsTheCLibraryGivesThem) {
    struct Case {
        Function function;
        double a, b, expected;
    };
    const Case cases[] = {
        {Function::Sin, 0.0, 0, 0.0},          {Function::Sin, -0.0, 0, -0.0},
        {Function::Sin, 0x1p-1074, 0, 0x1p-1074}, {Function::Sin, kInf, 0, kNan},
        {Function::Sin, -kInf, 0, kNan},       {Function::Sin, kNan, 0, kNan},
        {Function::Cos, 0.0, 0, 1.0},          {Function::Cos, -0.0, 0, 1.0},
        {Function::Cos, kInf, 0, kNan},        {Function::Cos, kNan, 0, kNan},
        {Function::Atan2, 0.0, 1.0, 0.0},      {Function::Atan2, -0.0, 1.0, -0.0},
        {Function::Atan2, 0.0, 0.0, 0.0},      {Function::Atan2, -0.0, 0.0, -0.0},
        {Function::Atan2, 0.0, -0.0, kPi},     {Function::Atan2, -0.0, -0.0, -kPi},
        {Function::Atan2, 0.0, -1.0, kPi},     {Function::Atan2, -0.0, -1.0, -kPi},
        {Function::Atan2, 1.0, 0.0, kPi / 2},  {Function::Atan2, -1.0, -0.0, -kPi / 2},
        {Function::Atan2, kInf, 1.0, kPi / 2}, {Function::Atan2, -kInf, -1.0, -kPi / 2},
        {Function::Atan2, 1.0, kInf, 0.0},     {Function::Atan2, -1.0, kInf, -0.0},
        {Function::Atan2, 1.0, -kInf, kPi},    {Function::Atan2, -1.0, -kInf, -kPi},
        {Function::Atan2, kInf, kInf, kPi / 4}, {Function::Atan2, -kInf, -kInf, -0x1.2d97c7f3321d2p+1},
        {Function::Atan2, 1.0, 1.0, kPi / 4},  {Function::Atan2, -1.0, -1.0, -0x1.2d97c7f3321d2p+1},
        {Function::Atan2, kNan, 1.0, kNan},    {Function::Atan2, 1.0, kNan, kNan},
        {Function::Hypot, 3.0, 4.0, 5.0},      {Function::Hypot, -0x3p900, 0x4p900, 0x5p900},
        {Function::Hypot, 0x3p-1060, -0x4p-1060, 0x5p-1060}, {Function::Hypot, 0.0, -0.0, 0.0},
        {Function::Hypot, 0x1p1023, 0x1p1023, 0x1.6a09e667f3bcdp+1023},
        {Function::Hypot, -kInf, kNan, kInf},  {Function::Hypot, kNan, kInf, kInf},
        {Function::Hypot, kNan, 1.0, kNan},    {Function::Hypot, 2.0, 0x1p-600, 2.0},
    };
    for (const Case& c : cases) {
        const double got = Portable(c.function, c.a, c.b);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << static_cast<int>(c.function) << " " << c.a << " " << c.b;
        } else {
            EXPECT_EQ(Bits(got), Bits(c.expected))
                << static_cast<int>(c.function) << " " << c.a << " " << c.b << ": " << std::hexfloat << got;
        }
    }
}

// What holds exactly for the true functions holds bit for bit: the
// symmetries (the engine turns directions over), Pythagorean triples,
// sin^2 + cos^2 within the roundings.
TEST(PortableMath, SymmetriesHoldExactly) {
    Arguments args(24);
    for (int i = 0; i < 20000; ++i) {
        const double x = args.Uniform(-1e4, 1e4), y = args.Uniform(-1e4, 1e4);
        ASSERT_EQ(Bits(bz::PortableSin(-x)), Bits(-bz::PortableSin(x))) << x;
        ASSERT_EQ(Bits(bz::PortableCos(-x)), Bits(bz::PortableCos(x))) << x;
        ASSERT_EQ(Bits(bz::PortableAtan2(-y, x)), Bits(-bz::PortableAtan2(y, x))) << y << " " << x;
        ASSERT_EQ(Bits(bz::PortableAtan2(2 * y, 2 * x)), Bits(bz::PortableAtan2(y, x))) << y << " " << x;
        const double h = bz::PortableHypot(x, y);
        ASSERT_EQ(Bits(h), Bits(bz::PortableHypot(y, x)));
        ASSERT_EQ(Bits(h), Bits(bz::PortableHypot(-x, -y)));
        ASSERT_EQ(Bits(bz::PortableHypot(0x1p-700 * x, 0x1p-700 * y)), Bits(0x1p-700 * h));
        const double s = bz::PortableSin(x), c = bz::PortableCos(x);
        ASSERT_NEAR(s * s + c * c, 1.0, 4 * DBL_EPSILON) << x;
        ASSERT_LE(std::fabs(s), 1.0);
    }
    for (int m = 2; m < 60; ++m)
        for (int n = 1; n < m; ++n) {
            const double a = m * m - n * n, b = 2.0 * m * n, c = m * m + n * n;
            ASSERT_EQ(bz::PortableHypot(a, b), c) << a << " " << b;
        }
    // Past the exact reduction's range the result is still a sine.
    for (const double x : {1e7, -3e15, 1e300, DBL_MAX}) {
        EXPECT_LE(std::fabs(bz::PortableSin(x)), 1.0) << x;
        EXPECT_LE(std::fabs(bz::PortableCos(x)), 1.0) << x;
    }
}

// FNV-1a over the results' bits on seeded arguments in the ranges the
// engine uses (angles, pixel differences) and beyond. Recorded on Linux
// x86-64 with glibc; a build that differs computes some step otherwise
// than the IEEE rounding of each operation (a fused multiply-add, x87
// intermediates).
TEST(PortableMath, SameBitsOnEveryPlatform) {
    uint64_t hash = 1469598103934665603ull;
    auto add = [&hash](double v) {
        const uint64_t b = Bits(v);
        for (int i = 0; i < 8; ++i) hash = (hash ^ ((b >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    Arguments args(20270104);
    for (int i = 0; i < 50000; ++i) {
        const double angle = args.Uniform(-7.0, 7.0), far = args.Uniform(-1e6, 1e6);
        const double dx = args.Uniform(-3000.0, 3000.0), dy = args.Uniform(-3000.0, 3000.0);
        const double wideX = args.LogUniform(-1000, 1000), wideY = args.LogUniform(-1000, 1000);
        add(bz::PortableSin(angle));
        add(bz::PortableCos(angle));
        add(bz::PortableSin(far));
        add(bz::PortableCos(far));
        add(bz::PortableAtan2(dy, dx));
        add(bz::PortableAtan2(wideY, wideX));
        add(bz::PortableHypot(dx, dy));
        add(bz::PortableHypot(wideX, wideY));
    }
    EXPECT_EQ(hash, 0x3842dc51fa63579dull) << std::hex << hash;
}

}  // namespace
