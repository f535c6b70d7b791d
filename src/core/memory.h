// Every allocation of the library goes through these functions, so that a
// picture the loader made is released with the same allocator, and so that
// the test build can make the n-th allocation of a thread fail.
#ifndef BZDECODE_CORE_MEMORY_H
#define BZDECODE_CORE_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <limits>

namespace bz {

// Returns null when no memory is left. A request of 0 bytes still yields a
// distinct non-null block (a picture of height 0 is a valid empty picture).
void* AllocateBytes(std::size_t size);
void ReleaseBytes(void* block);

// count elements of T, or null when count * sizeof(T) does not fit size_t
// or no memory is left.
template <typename T>
T* AllocateArray(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) return nullptr;
    return static_cast<T*>(AllocateBytes(count * sizeof(T)));
}

// Owns one AllocateArray block for the length of a scope; test get() or
// the bool conversion for failure.
template <typename T>
class ScratchArray {
public:
    explicit ScratchArray(std::size_t count) : block_(AllocateArray<T>(count)) {}
    ~ScratchArray() { ReleaseBytes(block_); }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    T* get() const { return block_; }
    explicit operator bool() const { return block_ != nullptr; }
    T& operator[](std::size_t i) const { return block_[i]; }

private:
    T* block_;
};

#ifdef BZDECODE_TESTING
namespace testing {
// Makes the allocation that comes after `successes` more successful ones
// on the calling thread fail, and every one after it; a negative value
// turns failures off again. Thread-local, so parallel tests do not meet.
void FailAllocationsAfter(int successes);
// Number of AllocateBytes calls on this thread since the last reset.
int AllocationCount();
void ResetAllocationCount();
// Blocks handed out and not yet released on this thread.
long OutstandingBlocks();
// Largest number of bytes held at once on this thread since the last reset.
std::size_t PeakBytes();
void ResetPeakBytes();
}  // namespace testing
#endif

}  // namespace bz

#endif
