// The values on which TruncatePair must give what x86's cvttpd2dq gives,
// with that instruction's rule written out: shared by the native test
// (which holds the rule to the instruction) and the WebAssembly build's
// check (which holds the SIMD form to the rule).
#ifndef BZDECODE_TESTS_CORE_TRUNCATE_PAIRS_CASES_H
#define BZDECODE_TESTS_CORE_TRUNCATE_PAIRS_CASES_H

#include <cstdint>
#include <limits>

namespace bz {
namespace test {

// Toward zero where the result is an int32_t, else 0x80000000 (NaN too).
inline int32_t TruncatedLikeX86(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Around 0 and both ends of int32_t's range, just inside and just out of
// them, the infinities and NaN; each value once in either lane.
constexpr double kTruncateValues[] = {
    0.0, -0.0, 0.25, -0.25, 0.999999, -0.999999, 1.0, -1.0, 1.5, -1.5, 2.5, -2.5, 255.75, 1e6 + 0.5,
    -1e6 - 0.5, 2147483646.5, 2147483647.0, 2147483647.999, 2147483648.0, 2147483648.5, 4294967296.0,
    -2147483647.5, -2147483648.0, -2147483648.5, -2147483648.999, -2147483649.0, -2147483649.5,
    -4294967296.0, 1e300, -1e300, std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};

}  // namespace test
}  // namespace bz

#endif
