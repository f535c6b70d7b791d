#include "api/memory.h"

#include <cstdlib>

namespace bz {

#ifdef BZDECODE_TESTING
namespace {
thread_local int successesLeft = -1;
thread_local int allocationCount = 0;
thread_local long outstandingBlocks = 0;
}  // namespace

namespace testing {
void FailAllocationsAfter(int successes) { successesLeft = successes; }
int AllocationCount() { return allocationCount; }
void ResetAllocationCount() { allocationCount = 0; }
long OutstandingBlocks() { return outstandingBlocks; }
}  // namespace testing
#endif

void* AllocateBytes(std::size_t size) {
#ifdef BZDECODE_TESTING
    ++allocationCount;
    if (successesLeft == 0) return nullptr;
    if (successesLeft > 0) --successesLeft;
#endif
    void* block = std::malloc(size == 0 ? 1 : size);
#ifdef BZDECODE_TESTING
    if (block != nullptr) ++outstandingBlocks;
#endif
    return block;
}

void ReleaseBytes(void* block) {
#ifdef BZDECODE_TESTING
    if (block != nullptr) --outstandingBlocks;
#endif
    std::free(block);
}

}  // namespace bz
