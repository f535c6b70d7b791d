// The shipped allocator: the C library's, with a request of 0 bytes made
// 1 so that it still yields a distinct block. The test build links
// memory_test_variant.cpp in its place.
#include "core/memory.h"

#include <cstdlib>

namespace bz {

void* AllocateBytes(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void ReleaseBytes(void* block) { std::free(block); }

}  // namespace bz
