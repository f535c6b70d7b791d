/*
 * A malloc-counting interposer for bzdecode_peer_bench, loaded with
 * LD_PRELOAD into a process of its own: it counts the bytes held in every
 * block of the process, by whichever library, and the peak of that count.
 *
 * Every allocation entry point of the C library is replaced by one that
 * calls glibc's own (__libc_malloc and its siblings, so no dlsym is needed
 * before the first allocation) and adds or takes off the block's usable
 * size. C++ operator new and delete reach these through malloc and free.
 * The counters are atomics, so threads may allocate at the same time.
 *
 * Written in C: the preloaded library pulls in no C++ runtime, and its
 * definitions match the C library's declarations with no noexcept to
 * agree on.
 */
#include <errno.h>
#include <stdatomic.h>
#include <stddef.h>
#include <unistd.h>

void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
size_t malloc_usable_size(void *block);

static _Atomic long long liveBytes;
static _Atomic long long peakBytes;

static void Count(long long change) {
    const long long now = atomic_fetch_add_explicit(&liveBytes, change, memory_order_relaxed) + change;
    long long peak = atomic_load_explicit(&peakBytes, memory_order_relaxed);
    while (now > peak && !atomic_compare_exchange_weak_explicit(&peakBytes, &peak, now,
                                                                memory_order_relaxed,
                                                                memory_order_relaxed)) {
    }
}

static void *Counted(void *block) {
    if (block != NULL) Count((long long)malloc_usable_size(block));
    return block;
}

/* What the benchmark asks, found with dlsym. */
long long BzHeapCounterLive(void) { return atomic_load(&liveBytes); }
long long BzHeapCounterPeak(void) { return atomic_load(&peakBytes); }
void BzHeapCounterResetPeak(void) { atomic_store(&peakBytes, atomic_load(&liveBytes)); }

void *malloc(size_t size) { return Counted(__libc_malloc(size)); }

void *calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }

void free(void *block) {
    if (block == NULL) return;
    Count(-(long long)malloc_usable_size(block));
    __libc_free(block);
}

void *realloc(void *block, size_t size) {
    const long long before = block != NULL ? (long long)malloc_usable_size(block) : 0;
    void *moved = __libc_realloc(block, size);
    if (moved != NULL) Count((long long)malloc_usable_size(moved) - before);
    else if (size == 0 && block != NULL) Count(-before); /* glibc freed it */
    return moved;
}

void *memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }

void *aligned_alloc(size_t alignment, size_t size) {
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void **out, size_t alignment, size_t size) {
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void *block = Counted(__libc_memalign(alignment, size));
    if (block == NULL) return ENOMEM;
    *out = block;
    return 0;
}

void *valloc(size_t size) { return Counted(__libc_memalign((size_t)sysconf(_SC_PAGESIZE), size)); }

void *pvalloc(size_t size) {
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return Counted(__libc_memalign(page, (size + page - 1) / page * page));
}
