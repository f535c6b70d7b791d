// Lookup of a pattern number in one cluster table.
//
// A linear scan costs up to 929 comparisons per pattern, and a decode looks
// up every codeword of the symbol; a bisection of a sorted copy still
// takes ten steps whose branches the processor cannot foresee. Instead each
// cluster table is copied once into an open-addressing hash table of
// (pattern, codeword) pairs, twice as many slots as entries and more, so
// that a lookup mostly reads one slot. The codewords go in from 0 up and a
// pattern already present is not entered again, so the answer is the one a
// scan from entry 0 would give, even for a table that held a pattern
// twice. The copy is a function-local static: built on first use,
// thread-safely, in static storage (no heap), and constant afterwards.
#include "sampling/codeword_table.h"

#include <cstddef>

namespace bz {
namespace {

constexpr int32_t kSlotBits = 11;
constexpr std::size_t kSlotCount = std::size_t{1} << kSlotBits;  // 2048 > 2 x 929
static_assert(kSlotCount > 2 * kClusterSize, "the hash table keeps at least half its slots free");

struct Slot {
    int32_t pattern;
    int32_t codeword;  // -1: empty
};

struct ClusterIndex {
    Slot tables[3][kSlotCount];
};

// Multiplicative hashing: the top bits of the pattern times an odd
// constant near 2^32 / golden ratio.
std::size_t FirstSlot(int32_t pattern) {
    return static_cast<std::size_t>((static_cast<uint32_t>(pattern) * 2654435761u) >>
                                    (32 - kSlotBits));
}

std::size_t NextSlot(std::size_t slot) { return (slot + 1) & (kSlotCount - 1); }

ClusterIndex BuildClusterIndex() {
    ClusterIndex index{};
    for (int32_t t = 0; t < 3; ++t) {
        Slot* slots = index.tables[t];
        for (std::size_t i = 0; i < kSlotCount; ++i) slots[i] = Slot{0, -1};
        for (int32_t k = 0; k < kClusterSize; ++k) {
            const int32_t pattern = kCodewordPatternTable[t * kClusterSize + k];
            std::size_t slot = FirstSlot(pattern);
            while (slots[slot].codeword >= 0 && slots[slot].pattern != pattern) slot = NextSlot(slot);
            if (slots[slot].codeword < 0) slots[slot] = Slot{pattern, k};
        }
    }
    return index;
}

const ClusterIndex& ClusterTables() {
    static const ClusterIndex index = BuildClusterIndex();
    return index;
}

}  // namespace

int32_t FindCodeword(int32_t clusterTable, int32_t patternNumber) {
    if (clusterTable < 0 || clusterTable > 2) return kUnreadableCodeword;
    const Slot* slots = ClusterTables().tables[clusterTable];
    // At most 929 slots are taken, so the probe meets an empty one.
    for (std::size_t slot = FirstSlot(patternNumber);; slot = NextSlot(slot)) {
        if (slots[slot].codeword < 0) return kUnreadableCodeword;
        if (slots[slot].pattern == patternNumber) return slots[slot].codeword;
    }
}

}  // namespace bz
