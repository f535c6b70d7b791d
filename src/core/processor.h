// What the processor running this process can do beyond the instruction
// set the library is built for.
#ifndef BZDECODE_CORE_PROCESSOR_H
#define BZDECODE_CORE_PROCESSOR_H

namespace bz {

// Whether the processor runs AVX2 and the compiler can build a function
// for it alone (GCC and Clang on x86); asked of the processor once, on
// first use, thread-safely.
bool ProcessorHasAvx2();

}  // namespace bz

#endif
