// The reader engine as the Python module's core shows it.
#ifndef BZDECODE_PYTHON_READER_BINDING_H
#define BZDECODE_PYTHON_READER_BINDING_H

#include <cstdint>
#include <string>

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

// A text field of the macro control block as a str (never fails: the
// bytes as ISO 8859-1); TextOrNone gives None for an empty one, the
// block's way of saying it holds none.
pybind11::str MacroText(const std::string& text);
pybind11::object TextOrNone(const std::string& text);

// An optional number of the control block: None where it is negative.
pybind11::object NumberOrNone(int64_t value);

}  // namespace bzpy

#endif
