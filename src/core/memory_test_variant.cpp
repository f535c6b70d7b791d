// The allocator of the test build, linked in place of memory.cpp: every
// block carries its size, so that a thread's outstanding blocks and peak
// bytes can be counted, and the n-th allocation of a thread can be made to
// fail. All counters are thread-local, so parallel tests do not meet.
#ifndef BZDECODE_TESTING
#error "the test variant of the allocator is for the test build only"
#endif

#include "core/memory.h"

#include <cstdlib>

namespace bz {

namespace {
thread_local int successesLeft = -1;
thread_local int allocationCount = 0;
thread_local long outstandingBlocks = 0;
thread_local std::size_t outstandingBytes = 0;
thread_local std::size_t peakBytes = 0;
// The test build keeps each block's size in front of it, so that peak
// use can be measured; the header keeps the block's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

namespace testing {
void FailAllocationsAfter(int successes) { successesLeft = successes; }
int AllocationCount() { return allocationCount; }
void ResetAllocationCount() { allocationCount = 0; }
long OutstandingBlocks() { return outstandingBlocks; }
std::size_t PeakBytes() { return peakBytes; }
void ResetPeakBytes() { peakBytes = outstandingBytes; }
}  // namespace testing

void* AllocateBytes(std::size_t size) {
    ++allocationCount;
    if (successesLeft == 0) return nullptr;
    if (successesLeft > 0) --successesLeft;
    if (size > static_cast<std::size_t>(-1) - kHeader) return nullptr;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    ++outstandingBlocks;
    outstandingBytes += size;
    if (outstandingBytes > peakBytes) peakBytes = outstandingBytes;
    return block + kHeader;
}

void ReleaseBytes(void* block) {
    if (block == nullptr) return;
    unsigned char* start = static_cast<unsigned char*>(block) - kHeader;
    --outstandingBlocks;
    outstandingBytes -= *reinterpret_cast<std::size_t*>(start);
    std::free(start);
}


}  // namespace bz
