#include "api/memory.h"

#include <cstdlib>

namespace bz {

#ifdef BZDECODE_TESTING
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

#else

void* AllocateBytes(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void ReleaseBytes(void* block) { std::free(block); }

#endif

}  // namespace bz
