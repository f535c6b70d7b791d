#include <cstdint>

#include "ecc/gf929.h"
#include "ecc/syndrome.h"

namespace bz {
namespace {

// 3^j; 3 has order 928, so any exponent can be taken modulo 928.
int32_t PowerOfThree(int32_t j) {
    int32_t exponent = j % (kFieldSize - 1);
    if (exponent < 0) exponent += kFieldSize - 1;
    return GfTables().gfPow[exponent];
}

constexpr uint32_t kField = static_cast<uint32_t>(kFieldSize);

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
    // Each step waits for the one before, so all exponents advance together
    // by one element: the loop over the exponents has no dependency from
    // one to the next and runs several exponents per vector instruction.
    constexpr int32_t kBatch = 512;
    for (int32_t done = 0; done < number; done += kBatch) {
        const int32_t batch = number - done < kBatch ? number - done : kBatch;
        uint32_t y[kBatch];
        uint32_t a[kBatch];
        for (int32_t g = 0; g < batch; ++g) {
            y[g] = static_cast<uint32_t>(PowerOfThree(first + done + g));
            a[g] = 0;
        }
        if (count > 0) {
            for (int32_t k = 0; k < count - 1; ++k) {
                // The multiplication and both reductions in one: a + v is
                // at most 1856, so the product stays far below 2^32.
                const uint32_t v = codewords[k] % kField;
                for (int32_t g = 0; g < batch; ++g) a[g] = (a[g] + v) * y[g] % kField;
            }
            const uint32_t last = codewords[count - 1] % kField;
            for (int32_t g = 0; g < batch; ++g) a[g] = (a[g] + last) % kField;
        }
        for (int32_t g = 0; g < batch; ++g) out[done + g] = static_cast<int32_t>(a[g]);
    }
}

}  // namespace bz
