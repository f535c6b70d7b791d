#include "ecc/gf929.h"

#include <cstdio>

namespace bz {
namespace {

// Powers of 3 by repeated multiplication, then each inverse as 3^(-j),
// with j the logarithm of v. 3 generates the group, so 3^0 ... 3^927 are
// the 928 non-zero elements, each once: one pass over them gives every
// logarithm (a search of the powers for each v took a million steps, paid
// by the first decode of every process).
GfTableSet MakeGfTables() {
    GfTableSet tables{};
    tables.gfPow[0] = 1;
    for (int32_t i = 1; i < kFieldSize; ++i)
        tables.gfPow[i] = GfMultiply(tables.gfPow[i - 1], 3);
    int32_t logarithm[kFieldSize] = {};
    for (int32_t j = kFieldSize - 2; j >= 0; --j) logarithm[tables.gfPow[j]] = j;
    tables.gfInverse[0] = -1;
    for (int32_t v = 1; v < kFieldSize; ++v)
        tables.gfInverse[v] = tables.gfPow[kFieldSize - 1 - logarithm[v]];
    return tables;
}

}  // namespace

const GfTableSet& GfTables() {
    // A function-local static is initialised exactly once, even when
    // several threads arrive together.
    static const GfTableSet tables = MakeGfTables();
    return tables;
}

void BuildGfTables() { static_cast<void>(GfTables()); }

int32_t GfDivide(int32_t a, int32_t b) {
    // A divisor outside 0 ... 928 is reduced first so that the table index
    // stays inside the table; 929 then divides by 0, as the mark should.
    int32_t divisor = b % kFieldSize;
    if (divisor < 0) divisor += kFieldSize;
    if (divisor == 0) {
        std::fputs("\ndivide by 0\n", stderr);
        return 0;
    }
    if (a == 0) return 0;
    // 64-bit so that no dividend, however unreduced, overflows.
    int64_t quotient = static_cast<int64_t>(GfTables().gfInverse[divisor]) * a % kFieldSize;
    if (quotient < 0) quotient += kFieldSize;
    return static_cast<int32_t>(quotient);
}

}  // namespace bz
