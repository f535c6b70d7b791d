#ifndef BZDECODE_ECC_GF929_H
#define BZDECODE_ECC_GF929_H

#include <cstdint>

namespace bz {

constexpr int32_t kFieldSize = 929;

struct GfTableSet {
    int32_t gfPow[kFieldSize];      // 3^i mod 929, i = 0 ... 928
    int32_t gfInverse[kFieldSize];  // inverse of v; entry 0 is -1
};

// The field tables, built on first use (safely when several threads make
// the first call together) and constant afterwards.
const GfTableSet& GfTables();
// Builds the tables if they are not built yet. Cheap after the first call.
void BuildGfTables();

// a x b mod 929. a and b are field elements, possibly unreduced (up to
// 2 x 929, such as the mark 929, which acts as 0); the product is 32-bit.
// Inline because the eliminations call it in their inner loops.
inline int32_t GfMultiply(int32_t a, int32_t b) {
    if (a == 0 || b == 0) return 0;
    return (a * b) % kFieldSize;
}

// a / b; b must be 0 ... 928, a may be unreduced (up to 2 x 929). Division
// by 0 writes "\ndivide by 0\n" to stderr and gives 0.
int32_t GfDivide(int32_t a, int32_t b);

}  // namespace bz

#endif
