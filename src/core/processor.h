// The instruction sets the stages' vector kernels are written for, and
// which of them the processor running this process has.
#ifndef BZDECODE_CORE_PROCESSOR_H
#define BZDECODE_CORE_PROCESSOR_H

namespace bz {

// One element at a time; SSE2, the baseline on x86-64 and of the 32-bit x86
// build; AVX2, where the processor has it and the compiler can build a
// function for it alone (GCC and Clang on x86). A stage's kernels all give
// the same results: the choice only decides the speed.
enum class VectorKernel { Scalar, Sse2, Avx2 };

// Whether this build and this processor can run kernel; the processor is
// asked once, on first use, thread-safely.
bool CanRun(VectorKernel kernel);

// The fastest kernel CanRun allows.
VectorKernel FastestKernel();

}  // namespace bz

#endif
