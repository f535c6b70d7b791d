#include "core/processor.h"

namespace bz {

bool CanRun(VectorKernel kernel) {
    switch (kernel) {
        case VectorKernel::Scalar:
            return true;
        case VectorKernel::Sse2:
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
            return true;
#else
            return false;
#endif
        case VectorKernel::Avx2: {
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
            // The answer cannot change while the process runs.
            // __builtin_cpu_init is needed where this runs before the
            // runtime's own constructors have filled in the features.
            static const bool avx2 = [] {
                __builtin_cpu_init();
                return __builtin_cpu_supports("avx2") != 0;
            }();
            return avx2;
#else
            return false;
#endif
        }
    }
    return false;
}

VectorKernel FastestKernel() {
    if (CanRun(VectorKernel::Avx2)) return VectorKernel::Avx2;
    if (CanRun(VectorKernel::Sse2)) return VectorKernel::Sse2;
    return VectorKernel::Scalar;
}

}  // namespace bz
