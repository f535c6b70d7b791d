#include <cstdint>

#include "ecc/gf929.h"
#include "ecc/reed_solomon.h"

namespace bz {

int32_t Syndrome(const uint32_t* codewords, int32_t count, int32_t j) {
    if (count <= 0) return 0;
    // 3 has order 928, so any exponent can be taken modulo 928.
    int32_t exponent = j % (kFieldSize - 1);
    if (exponent < 0) exponent += kFieldSize - 1;
    const int32_t y = GfTables().gfPow[exponent];
    // Horner's rule, the length descriptor being the highest coefficient.
    // Each step reduces modulo 929, so the mark 929 counts as 0.
    const uint32_t field = static_cast<uint32_t>(kFieldSize);
    int32_t a = 0;
    for (int32_t k = 0; k < count - 1; ++k)
        a = GfMultiply(static_cast<int32_t>((static_cast<uint32_t>(a) + codewords[k]) % field), y);
    return static_cast<int32_t>((static_cast<uint32_t>(a) + codewords[count - 1]) % field);
}

}  // namespace bz
