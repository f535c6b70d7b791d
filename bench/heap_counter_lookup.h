// The heap counter's functions (bench/heap_counter.c, preloaded into the
// process) when this process runs under it; all null otherwise.
#ifndef BZDECODE_BENCH_HEAP_COUNTER_LOOKUP_H
#define BZDECODE_BENCH_HEAP_COUNTER_LOOKUP_H

#include <dlfcn.h>

namespace bzbench {

struct HeapCounter {
    long long (*live)() = nullptr;
    long long (*peak)() = nullptr;
    void (*resetPeak)() = nullptr;
};

inline HeapCounter FindHeapCounter() {
    HeapCounter counter;
    counter.live = reinterpret_cast<long long (*)()>(dlsym(RTLD_DEFAULT, "BzHeapCounterLive"));
    counter.peak = reinterpret_cast<long long (*)()>(dlsym(RTLD_DEFAULT, "BzHeapCounterPeak"));
    counter.resetPeak = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "BzHeapCounterResetPeak"));
    if (!counter.live || !counter.peak || !counter.resetPeak) return HeapCounter();
    return counter;
}

}  // namespace bzbench

#endif
