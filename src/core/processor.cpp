#include "core/processor.h"

namespace bz {

bool ProcessorHasAvx2() {
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // The answer cannot change while the process runs. __builtin_cpu_init
    // is needed where this runs before the runtime's own constructors have
    // filled in the processor's features.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

}  // namespace bz
