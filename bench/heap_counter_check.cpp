// Checks the heap counter (heap_counter.c) that bzdecode_peer_bench's heap
// figures rest on. Run by ctest with the counter preloaded, it holds blocks
// of known sizes from every counted entry point and operator new at once,
// and fails unless the peak rose by their sum (within the allocator's
// rounding) and the live count came back to where it was; then threads
// allocate and free at the same time, and the count must come back again.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Count = long long (*)();

// The blocks stay reachable through here, so that the compiler cannot
// leave out an allocation whose block is never used.
void* volatile held[8];

bool Check(bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "heap counter: %s\n", what);
    return ok;
}

// Four threads that allocate and free at the same time.
void AllocateOnThreads() {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int k = 0; k < 20000; ++k) {
                void* volatile block = std::malloc(static_cast<size_t>(16 + k % 4000));
                std::free(block);
            }
        });
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

int main() {
    const Count live = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "BzHeapCounterLive"));
    const Count peak = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "BzHeapCounterPeak"));
    const auto resetPeak = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "BzHeapCounterResetPeak"));
    if (!live || !peak || !resetPeak) {
        std::fprintf(stderr, "heap counter: not preloaded\n");
        return 1;
    }
    const long long before = live();
    resetPeak();
    held[0] = std::malloc(3000000);
    held[0] = std::realloc(held[0], 6000000);
    held[1] = std::calloc(1000, 1000);
    void* aligned = nullptr;
    const int rc = posix_memalign(&aligned, 64, 2000000);
    held[2] = aligned;
    held[3] = aligned_alloc(4096, 1000000);
    unsigned char* array = new unsigned char[2000000];
    held[4] = array;
    for (int k = 0; k < 5; ++k) std::memset(held[k], 1, 1000);
    const long long expected = 6000000 + 1000000 + 2000000 + 1000000 + 2000000;
    const long long rose = peak() - before;
    for (int k = 0; k < 4; ++k) std::free(held[k]);
    delete[] array;
    bool ok = Check(rc == 0, "posix_memalign failed");
    // Large blocks are mapped whole pages each: a few KB over the sum.
    ok = Check(rose >= expected && rose <= expected + 64 * 1024, "peak is not the sum of the blocks") && ok;
    ok = Check(live() == before, "live count did not return after the frees") && ok;

    // A first round leaves what the C library keeps for each new thread
    // (its slot table of thread-local storage, with the cached stack);
    // the second reuses it, so only the blocks of the round count.
    AllocateOnThreads();
    const long long beforeThreads = live();
    AllocateOnThreads();
    ok = Check(live() == beforeThreads, "live count drifted under threads") && ok;
    return ok ? 0 : 1;
}
