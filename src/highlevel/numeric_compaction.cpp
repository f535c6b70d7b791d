#include "highlevel/numeric_compaction.h"

#include "highlevel/run_rule.h"

namespace bz {
namespace {

// 900^5, the base of the three limbs of a group.
constexpr int64_t kLimbBase = 590490000000000;
constexpr int32_t kLimbPlaces = 5;
constexpr int32_t kMaxPlaceValue = 929;

int32_t ClampPlace(int32_t value) {
    if (value < 0) return 0;
    return value > kMaxPlaceValue ? kMaxPlaceValue : value;
}

}  // namespace

int64_t Base900Value(const int32_t* places, int32_t length) {
    int64_t value = 0;
    for (int32_t i = 0; i < length; ++i) value = value * 900 + places[i];
    return value;
}

void Base900ToDecimal(const int32_t* group, int32_t length, char* digits, int32_t* digitCount) {
    // Right-aligned: the group's last codeword is the least significant of
    // the 15 places, and places the group does not reach stay 0.
    int32_t places[kNumericGroupSize] = {};
    for (int32_t k = 0; k < kNumericGroupSize && k < length; ++k)
        places[kNumericGroupSize - 1 - k] = ClampPlace(group[length - 1 - k]);

    // N = p2 * 900^10 + p1 * 900^5 + p0. With places up to 929 each limb
    // is below 1.04 * 900^5, and the sums below 11 * 900^5.
    int64_t p2 = Base900Value(places, kLimbPlaces);
    int64_t p1 = Base900Value(places + kLimbPlaces, kLimbPlaces);
    int64_t p0 = Base900Value(places + 2 * kLimbPlaces, kLimbPlaces);

    // Divide by 10 from the most significant limb down; each pass gives the
    // next digit from the least significant end.
    int32_t n = 0;
    while ((p0 != 0 || p1 != 0 || p2 != 0) && n < kNumericGroupDigits) {
        int64_t r = p2 % 10;
        p2 /= 10;
        p1 += r * kLimbBase;
        r = p1 % 10;
        p1 /= 10;
        p0 += r * kLimbBase;
        const int64_t d = p0 % 10;
        p0 /= 10;
        digits[n] = static_cast<char>('0' + d);
        ++n;
    }
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        const char t = digits[i];
        digits[i] = digits[j];
        digits[j] = t;
    }
    *digitCount = n;
}

void DecodeNumericRun(const uint32_t* codewords, int32_t count, int32_t* cursor, ByteSink* out) {
    const int32_t n = FindRunEnd(codewords, *cursor, count) - *cursor;
    const int32_t groups = (n - 1) / kNumericGroupSize + 1;  // 1 also for n = 0
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t length =
            g < groups - 1 ? kNumericGroupSize : n - kNumericGroupSize * (groups - 1);
        int32_t group[kNumericGroupSize];
        for (int32_t i = 0; i < length; ++i) {
            const uint32_t codeword = codewords[*cursor + i];
            group[i] = codeword > 929u ? kMaxPlaceValue : static_cast<int32_t>(codeword);
        }
        char digits[kNumericGroupDigits];
        int32_t digitCount = 0;
        Base900ToDecimal(group, length, digits, &digitCount);
        // The first digit is the 1 the encoder put in front of the group.
        for (int32_t i = 1; i < digitCount; ++i)
            out->Append(static_cast<uint8_t>(digits[i]));
        *cursor += length;
    }
}

}  // namespace bz
