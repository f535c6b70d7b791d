#ifndef BZDECODE_SAMPLING_TRUNCATION_H
#define BZDECODE_SAMPLING_TRUNCATION_H

#include <cstdint>

namespace bz {

// trunc(v) toward zero, kept within +-2^62 so that a few pixels more or
// less cannot overflow; NaN gives 0. Only layouts that no segmentation
// produces get near the limits.
inline int64_t TruncClamped(double v) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (!(v == v)) return 0;
    if (v >= kLimit) return static_cast<int64_t>(kLimit);
    if (v <= -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(v);
}

}  // namespace bz

#endif
