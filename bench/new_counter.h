// The bytes held through operator new in this process, and their peak: a
// benchmark program that links new_counter.cpp counts every block the
// engine's containers take.
#ifndef BZDECODE_BENCH_NEW_COUNTER_H
#define BZDECODE_BENCH_NEW_COUNTER_H

#include <cstdint>

namespace bzbench {

int64_t LiveBytes();
// The peak since the last ResetPeak (which sets it to what is live now).
int64_t PeakBytes();
void ResetPeak();

}  // namespace bzbench

#endif
