/*
 * Cuts the caller's int32 block into consecutive, non-overlapping views with one advancing
 * pointer; nothing is allocated or cleared.
 */
#include "ecc/rs_workspace.h"

namespace bz {

RsWorkspace CarveRsWorkspace(int32_t* block, int32_t capacity) {
    const std::size_t square = static_cast<std::size_t>(capacity) * capacity;
    const std::size_t single = static_cast<std::size_t>(capacity);
    RsWorkspace w;
    w.capacity = capacity;
    int32_t* next = block;
    w.syndromes = next;        next += 2 * single;
    w.trialMatrix = next;      next += square;
    w.trialRightSide = next;   next += single;
    w.locator = next;          next += single + 1;
    w.errorPositions = next;   next += single;
    w.evaluator = next;        next += single;
    // Ends the block exactly at RsWorkspaceSize, 4411 entries for capacity 63, so any changed
    // length must change there too.
    w.errorValues = next;
    return w;
}

}  // namespace bz
