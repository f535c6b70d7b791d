// Lookup of a pattern number in one cluster table.
//
// A linear scan costs up to 929 comparisons per pattern, and a decode looks
// up every codeword of the symbol. Instead each cluster table is copied
// once into an array of (pattern, codeword) pairs sorted by pattern and
// then by codeword, and searched by bisection. Taking the lowest codeword
// among equal patterns keeps the answer the one a scan from entry 0 would
// give, even for a table that held a pattern twice. The copy is a
// function-local static: built on first use, thread-safely, in static
// storage (no heap), and constant afterwards.
#include "sampling/codeword_table.h"

#include <algorithm>

namespace bz {
namespace {

struct IndexEntry {
    int32_t pattern;
    int32_t codeword;
};

bool EntryBefore(const IndexEntry& a, const IndexEntry& b) {
    if (a.pattern != b.pattern) return a.pattern < b.pattern;
    return a.codeword < b.codeword;
}

struct ClusterIndex {
    IndexEntry tables[3][kClusterSize];
};

ClusterIndex BuildClusterIndex() {
    ClusterIndex index{};
    for (int32_t t = 0; t < 3; ++t) {
        IndexEntry* entries = index.tables[t];
        for (int32_t k = 0; k < kClusterSize; ++k)
            entries[k] = IndexEntry{kCodewordPatternTable[t * kClusterSize + k], k};
        std::sort(entries, entries + kClusterSize, EntryBefore);
    }
    return index;
}

const ClusterIndex& SortedClusterTables() {
    static const ClusterIndex index = BuildClusterIndex();
    return index;
}

}  // namespace

int32_t FindCodeword(int32_t clusterTable, int32_t patternNumber) {
    if (clusterTable < 0 || clusterTable > 2) return kUnreadableCodeword;
    const IndexEntry* begin = SortedClusterTables().tables[clusterTable];
    const IndexEntry* end = begin + kClusterSize;
    const IndexEntry* found =
        std::lower_bound(begin, end, patternNumber,
                         [](const IndexEntry& e, int32_t p) { return e.pattern < p; });
    if (found == end || found->pattern != patternNumber) return kUnreadableCodeword;
    return found->codeword;
}

}  // namespace bz
