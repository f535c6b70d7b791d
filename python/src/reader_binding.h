// The reader engine as the Python module's core shows it.
#ifndef BZDECODE_PYTHON_READER_BINDING_H
#define BZDECODE_PYTHON_READER_BINDING_H

#include <pybind11/pybind11.h>

namespace bzpy {

// Adds read_all and default_time_budget_ms to module:
//   read_all(pixels: C-contiguous 2-D uint8 array, effort: 0 fast, 1 normal,
//            2 thorough, time_budget_ms: float, max_symbols: int, 0 for
//            every symbol)
//       -> (status: int, list of bzdecode.Symbol)
// status is bzreader::Status's value (0 Ok, 1 NotFound, 2 InvalidArgument,
// 3 OutOfMemory, 4 TimedOut, 5 InvalidOption); one Symbol per symbol read
// (none when nothing was read), made straight from the engine's result.
// The GIL is released while the engine reads.
//   default_time_budget_ms(width, height) -> float: the budget read gives a
//       picture when not told otherwise.
void AddReaderFunctions(pybind11::module_& module);

}  // namespace bzpy

#endif
